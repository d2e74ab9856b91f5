// The gamepad: which key each control stands for, a press acting once and a
// held control not repeating, the D-pad's threshold, the sticks and triggers
// that must never turn the train, and the keys meeting the game's own rules.
// The joystick state is made here as the library's Linux driver fills it
// for an Xbox-style pad: 8 axes paired into 4 sticks, 11 buttons.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "main.h"
#include "pad.h"
#include "sound.h"
#include "support.h"

namespace {

// Kernel button numbers of an Xbox-style pad.
enum { A, B, X, Y, LB, RB, BACK, START, GUIDE, LEFT_THUMB, RIGHT_THUMB, NUM_BUTTONS };
constexpr int FULL = 127;  // the library's position at the end of an axis

struct Pad {
  std::vector<int> buttons = {};
  int dpad_x = 0;
  // The rest of the axes: left stick, triggers (at rest at full negative),
  // right stick.
  int left_x = 0, left_y = 0, left_trigger = -FULL, right_x = 0, right_y = 0,
      right_trigger = -FULL;
};

void set_axis(JOYSTICK_INFO &j, int stick, int axis, int pos) {
  JOYSTICK_AXIS_INFO &a = j.stick[stick].axis[axis];
  a.pos = pos;
  // As the driver sets them: a quarter of the travel.
  a.d1 = pos < -FULL / 4;
  a.d2 = pos > FULL / 4;
}

JOYSTICK_INFO joystick(const Pad &p) {
  JOYSTICK_INFO j{};
  j.num_sticks = 4;
  for (int s = 0; s < 4; s++) j.stick[s].num_axis = 2;
  set_axis(j, 0, 0, p.left_x);
  set_axis(j, 0, 1, p.left_y);
  set_axis(j, 1, 0, p.left_trigger);
  set_axis(j, 1, 1, p.right_x);
  set_axis(j, 2, 0, p.right_y);
  set_axis(j, 2, 1, p.right_trigger);
  set_axis(j, 3, 0, p.dpad_x);
  j.num_buttons = NUM_BUTTONS;
  for (int b : p.buttons) j.button[b].b = 1;
  return j;
}

// The scancodes waiting in the library's key buffer, taken out of it.
std::vector<int> queued() {
  std::vector<int> keys;
  for (int bound = 0; bound < 100 && keypressed(); bound++) keys.push_back(readkey() >> 8);
  return keys;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class PadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_headless_allegro();
    use_key_queue();
  }
  void SetUp() override {
    key_queue.clear();
    clear_keybuf();
    pad_start(joystick({}));
  }
  void TearDown() override {
    clear_keybuf();
    num_joysticks = 0;
    joy[0] = JOYSTICK_INFO{};
  }
};

// One read of the pad and the keys it must queue.
struct Read {
  Pad pad;
  std::vector<int> keys;
};

struct Case {
  const char *what;
  std::vector<Read> reads;
};

void run(const Case &c) {
  SCOPED_TRACE(c.what);
  pad_start(joystick({}));
  for (size_t i = 0; i < c.reads.size(); i++) {
    SCOPED_TRACE("read " + std::to_string(i + 1));
    pad_update(joystick(c.reads[i].pad));
    EXPECT_EQ(sorted(queued()), sorted(c.reads[i].keys));
  }
}

TEST_F(PadTest, EachButtonStandsForItsKey) {
  const Case cases[] = {
      {"A throws down", {{{{A}}, {KEY_S}}}},
      {"B throws right", {{{{B}}, {KEY_D}}}},
      {"X throws left", {{{{X}}, {KEY_A}}}},
      {"Y throws up", {{{{Y}}, {KEY_W}}}},
      {"LB turns left", {{{{LB}}, {KEY_LEFT}}}},
      {"RB turns right", {{{{RB}}, {KEY_RIGHT}}}},
      {"Start is Space", {{{{START}}, {KEY_SPACE}}}},
      {"Back is Esc", {{{{BACK}}, {KEY_ESC}}}},
      {"the guide and thumb buttons do nothing", {{{{GUIDE, LEFT_THUMB, RIGHT_THUMB}}, {}}}},
      {"two buttons in one read, a key each", {{{{Y, START}}, {KEY_W, KEY_SPACE}}}},
  };
  for (const Case &c : cases) run(c);
}

TEST_F(PadTest, APressActsOnceAndAHeldButtonDoesNotRepeat) {
  const Case cases[] = {
      {"held over several reads",
       {{{{Y}}, {KEY_W}}, {{{Y}}, {}}, {{{Y}}, {}}, {{}, {}}, {{{Y}}, {KEY_W}}}},
      {"another button pressed while one is held",
       {{{{START}}, {KEY_SPACE}}, {{{START, A}}, {KEY_S}}, {{{A}}, {}}, {{{A, START}}, {KEY_SPACE}}}},
      {"nothing held, nothing queued", {{{}, {}}, {{}, {}}}},
  };
  for (const Case &c : cases) run(c);
}

TEST_F(PadTest, TheDpadTurnsPastHalfItsTravel) {
  const Case cases[] = {
      {"left, short of half, then past it",
       {{{.dpad_x = -63}, {}}, {{.dpad_x = -64}, {KEY_LEFT}}, {{.dpad_x = -FULL}, {}}}},
      {"right, short of half, then past it",
       {{{.dpad_x = 63}, {}}, {{.dpad_x = 64}, {KEY_RIGHT}}, {{.dpad_x = FULL}, {}}}},
      {"back under half and out again is a new press",
       {{{.dpad_x = -FULL}, {KEY_LEFT}}, {{.dpad_x = -63}, {}}, {{.dpad_x = -FULL}, {KEY_LEFT}}}},
      {"from one side straight to the other",
       {{{.dpad_x = -FULL}, {KEY_LEFT}}, {{.dpad_x = FULL}, {KEY_RIGHT}}}},
      {"the D-pad and the bumper are two controls",
       {{{{LB}}, {KEY_LEFT}}, {{{LB}, -FULL}, {KEY_LEFT}}, {{{}, -FULL}, {}}}},
  };
  for (const Case &c : cases) run(c);
}

TEST_F(PadTest, SticksAndTriggersNeverTurnOrThrow) {
  const Case cases[] = {
      {"both sticks full left and up",
       {{{.left_x = -FULL, .left_y = -FULL, .right_x = -FULL, .right_y = -FULL}, {}}}},
      {"both sticks full right and down",
       {{{.left_x = FULL, .left_y = FULL, .right_x = FULL, .right_y = FULL}, {}}}},
      // Back at rest a trigger reads full negative again: "pushed left".
      {"both triggers pulled and let go",
       {{{.left_trigger = FULL, .right_trigger = FULL}, {}},
        {{.left_trigger = -FULL, .right_trigger = -FULL}, {}}}},
  };
  for (const Case &c : cases) run(c);
}

TEST_F(PadTest, ControlsThePadDoesNotHaveAreNeverHeld) {
  // A pad with 6 axes (3 sticks) and 6 buttons: no D-pad, no Back or Start,
  // whatever the library's unused slots hold.
  JOYSTICK_INFO small = joystick({{A, B, X, Y, LB, RB, BACK, START}, -FULL});
  small.num_sticks = 3;
  small.num_buttons = 6;
  pad_update(small);
  EXPECT_EQ(sorted(queued()), sorted({KEY_S, KEY_D, KEY_A, KEY_W, KEY_LEFT, KEY_RIGHT}));
}

TEST_F(PadTest, ButtonsHeldWhenThePadIsFoundActOnlyWhenPressedAgain) {
  pad_start(joystick({{START, Y}}));
  pad_update(joystick({{START, Y}}));
  EXPECT_TRUE(queued().empty());
  pad_update(joystick({{START}}));
  pad_update(joystick({{START, Y}}));
  EXPECT_EQ(queued(), std::vector<int>{KEY_W});
}

TEST_F(PadTest, NoPadNoKeys) {
  num_joysticks = 0;
  joy[0] = joystick({{START, A}, -FULL});
  pad_poll();
  EXPECT_TRUE(queued().empty());

  // With a pad, the same state is read (the library keeps it: no driver
  // here to poll).
  num_joysticks = 1;
  pad_poll();
  EXPECT_EQ(sorted(queued()), sorted({KEY_SPACE, KEY_S, KEY_LEFT}));
}

// The pad's keys meet the same rules as the keyboard's.
class PadInTheGame : public PadTest {
 protected:
  void SetUp() override {
    PadTest::SetUp();
    sounddisabled = 1;
    fix_clock(424242);
    titlescreen = 1;
    gameover = 0;
    paused = 0;
    dir.write("data/Seg-1", diagonal_segment());
    dir.enter();
  }
  void TearDown() override {
    ctimer_set_clock(nullptr);
    paused = 0;
    PadTest::TearDown();
  }

  // A press and its release, a read each, then a logic step's key reading.
  static void press(const Pad &p) {
    pad_update(joystick(p));
    pad_update(joystick({}));
    readkeys();
  }

  // The train on open ground, loaded, heading east.
  static void on_open_ground() {
    fill_field(TILE_EMPTY);
    train = {};
    train.y = train.x = train.starty = train.startx = 10;
    train.hdir = 1;
    train.loaded = 1;
    timetics = 1000;
    numbullets = 0;
  }

  TempDir dir;
};

TEST_F(PadInTheGame, StartPlaysBackLeaves) {
  press({{START}});
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(timetics, LEVEL_TIME);

  press({{START}});
  EXPECT_EQ(paused, 1);
  paused = 0;

  press({{BACK}});
  EXPECT_EQ(titlescreen, 1);
  EXPECT_EQ(gameover, 0);
  press({{BACK}});
  EXPECT_EQ(gameover, 1);
}

TEST_F(PadInTheGame, ThrowsAndTurnsFollowTheKeyRules) {
  titlescreen = 0;
  on_open_ground();
  press({{Y}});
  ASSERT_EQ(numbullets, 1);
  EXPECT_EQ(bullets[0].vdir, -1);
  EXPECT_EQ(bullets[0].hdir, 0);
  EXPECT_EQ(bullets[0].y, 9);

  // One acorn per load, as with the keys.
  press({{A}});
  EXPECT_EQ(numbullets, 1);

  train.turnpref = 1;
  press({{LB}});
  EXPECT_EQ(train.turnpref, 0);
  press({{RB}});
  EXPECT_EQ(train.turnpref, 1);
  press({.dpad_x = -FULL});
  EXPECT_EQ(train.turnpref, 0);
  press({.dpad_x = FULL});
  EXPECT_EQ(train.turnpref, 1);

  // The wreck refuses turns and throws, and keeps none for later.
  on_open_ground();
  train.crashed = 1;
  train.turnpref = 1;
  press({{LB, X}});
  train.crashed = 0;
  readkeys();
  EXPECT_EQ(train.turnpref, 1);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(train.loaded, 1);
}

}  // namespace
