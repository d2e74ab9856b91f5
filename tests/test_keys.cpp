// Key commands: the title-screen and game-screen tables, refused keys, and
// several key presses handled in one call, in order.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colors.h"
#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "main.h"
#include "sound.h"
#include "support.h"

namespace {

// Each key goes into the queue as scancode << 8 | character; the character is always 'a', so
// readkeys must act on the scancode alone.
void type(std::initializer_list<int> scancodes) {
  for (int s : scancodes) key_queue.push_back(s << 8 | 'a');  // the character must not matter
}

// A throw makes one of these three sounds, so counting all of them checks for exactly one throw
// whichever sound it made.
int shot_sounds() {
  int n = 0;
  for (int s : sounds) n += s == SND_SHOOT || s == SND_KILL || s == SND_VANISH;
  return n;
}

class Keys : public ::testing::Test {
 protected:
  // Allegro starts once for the whole suite without a display, and readkeys then takes its keys
  // from key_queue instead of the keyboard.
  static void SetUpTestSuite() {
    start_headless_allegro();
    use_key_queue();
  }

  // Every game global that a key can change is put back here, because each test reads them after
  // readkeys. Sounds are recorded but not played.
  void SetUp() override {
    key_queue.clear();
    key_shifts = 0;
    sounddisabled = 1;
    record_sounds();
    fix_clock(1234567);
    titlescreen = 1;
    gameover = 0;
    paused = 0;
    reset_colors();
    train = {};
    nummonsters = numlivingmonsters = numbullets = 0;
    timetics = 0;
    // Space on the title screen loads a level, so a Seg-1 file must be there for field_load to
    // find.
    dir.write("data/Seg-1", diagonal_segment());
    dir.enter();
  }
  void TearDown() override {
    stop_recording_sounds();
    ctimer_set_clock(nullptr);
    paused = 0;
  }

  // A game in progress on open ground: train at (10, 10) heading east,
  // loaded, no squirrels, so a thrown acorn simply flies.
  static void play_on_open_ground() {
    for (int y = 1; y <= FIELD_HEIGHT; y++)
      for (int x = 1; x <= FIELD_WIDTH; x++) field_set(y, x, TILE_EMPTY);
    titlescreen = 0;
    train = {};
    // The start position is set to the same tile as the train, so nothing differs between where
    // the train is and where a replay would put it.
    train.y = train.x = train.starty = train.startx = 10;
    train.hdir = 1;
    train.loaded = 1;
    train.turnpref = 1;
    timetics = 1000;
  }

  std::string log() const { return dir.read("log.txt"); }

  TempDir dir;
};

// Fire, turn, Enter and keypad keys fall through the title-screen table. All of them are still
// taken from the queue, and no level is made.
TEST_F(Keys, TitleScreenEscapeQuitsSpaceStartsOtherKeysDoNothing) {
  type({KEY_A, KEY_W, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_UP, KEY_Q, KEY_5_PAD});
  readkeys();
  EXPECT_TRUE(key_queue.empty());
  EXPECT_EQ(titlescreen, 1);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(paused, 0);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(count_level_records(log()), 0);

  type({KEY_SPACE});
  readkeys();
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(timetics, LEVEL_TIME);
  EXPECT_EQ(count_level_records(log()), 1);

  // The title screen is set back by hand so that Esc meets the title-screen table, where it ends
  // the game.
  titlescreen = 1;
  type({KEY_ESC});
  readkeys();
  EXPECT_EQ(gameover, 1);
}

TEST_F(Keys, FireKeysThrowInTheirDirections) {
  struct Case {
    int scancode;
    int hdir, vdir;
  };
  // Three keys serve each direction, and 5 on the keypad throws down as well. The acorn starts one
  // tile ahead of the train at (10, 10), so A gives x 9, y 10.
  const Case cases[] = {
      {KEY_A, -1, 0}, {KEY_H, -1, 0}, {KEY_4_PAD, -1, 0},                 // left
      {KEY_D, 1, 0},  {KEY_K, 1, 0},  {KEY_6_PAD, 1, 0},                  // right
      {KEY_S, 0, 1},  {KEY_J, 0, 1},  {KEY_2_PAD, 0, 1}, {KEY_5_PAD, 0, 1},  // down
      {KEY_W, 0, -1}, {KEY_U, 0, -1}, {KEY_8_PAD, 0, -1},                 // up
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("scancode " + std::to_string(c.scancode));
    play_on_open_ground();
    numbullets = 0;
    sounds.clear();
    type({c.scancode});
    readkeys();
    ASSERT_EQ(numbullets, 1);
    EXPECT_EQ(bullets[0].alive, 1);
    EXPECT_EQ(bullets[0].hdir, c.hdir);
    EXPECT_EQ(bullets[0].vdir, c.vdir);
    EXPECT_EQ(bullets[0].y, 10 + c.vdir);
    EXPECT_EQ(bullets[0].x, 10 + c.hdir);
    EXPECT_EQ(train.loaded, 0);
    EXPECT_EQ(sounds, std::vector<int>{SND_SHOOT});
  }
}

TEST_F(Keys, TurnKeysSetThePreferenceOtherGameKeysDoNothing) {
  play_on_open_ground();
  type({KEY_LEFT});
  readkeys();
  EXPECT_EQ(train.turnpref, 0);
  type({KEY_RIGHT});
  readkeys();
  EXPECT_EQ(train.turnpref, 1);

  // The memcmp compares the whole record, so any field that a key touched shows up.
  train_rec before = train;
  type({KEY_UP, KEY_DOWN, KEY_Q, KEY_ENTER, KEY_TAB, KEY_7_PAD});
  readkeys();
  EXPECT_TRUE(key_queue.empty());
  EXPECT_EQ(memcmp(&before, &train, sizeof train), 0);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(paused, 0);
  EXPECT_TRUE(sounds.empty());
}

// While the train is wrecked, fire and turn keys are read and thrown away. A second readkeys after
// the wreck is cleared finds nothing left to act on.
TEST_F(Keys, FireAndTurnKeysAreDroppedWhileWrecked) {
  play_on_open_ground();
  train.crashed = 1;
  train.turnpref = 0;
  type({KEY_RIGHT, KEY_A, KEY_D, KEY_S, KEY_W, KEY_H, KEY_K, KEY_J, KEY_U, KEY_4_PAD, KEY_6_PAD,
        KEY_2_PAD, KEY_5_PAD, KEY_8_PAD});
  readkeys();
  EXPECT_EQ(train.turnpref, 0);
  EXPECT_EQ(train.loaded, 1);
  EXPECT_EQ(numbullets, 0);
  EXPECT_TRUE(sounds.empty());
  // Dropped, not kept for when the train runs again.
  EXPECT_TRUE(key_queue.empty());
  train.crashed = 0;
  readkeys();
  EXPECT_EQ(train.turnpref, 0);
  EXPECT_EQ(numbullets, 0);

  // Leaving for the title screen still works.
  train.crashed = 1;
  type({KEY_ESC});
  readkeys();
  EXPECT_EQ(titlescreen, 1);
}

// The first key unloads the train, so the second finds no acorn; the acorn flies west, following
// A.
TEST_F(Keys, TwoFireKeysInOneCallThrowOneAcorn) {
  play_on_open_ground();
  type({KEY_A, KEY_D});
  readkeys();
  EXPECT_EQ(numbullets, 1);
  EXPECT_EQ(bullets[0].hdir, -1);
  EXPECT_EQ(shot_sounds(), 1);
  EXPECT_EQ(train.loaded, 0);
}

// Space switches to the game table partway through the call, so W, the next key, is handled as a
// game key.
TEST_F(Keys, SpaceThenFireOnTheTitleScreenStartsALevelAndFires) {
  type({KEY_SPACE, KEY_W});
  readkeys();
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(count_level_records(log()), 1);
  // The fire key met the game table: the new train has thrown its acorn.
  EXPECT_EQ(train.loaded, 0);
  EXPECT_EQ(shot_sounds(), 1);
}

// Esc leads back to the title screen and Space starts from there, which writes a second level
// record and sets the clock to LEVEL_TIME.
TEST_F(Keys, EscapeThenSpaceInTheGameStartsANewLevelAtOnce) {
  type({KEY_SPACE});
  readkeys();
  ASSERT_EQ(titlescreen, 0);
  ASSERT_EQ(lasttheme, 0);
  timetics = 100;

  type({KEY_ESC, KEY_SPACE});
  readkeys();
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(count_level_records(log()), 2);
  EXPECT_EQ(timetics, LEVEL_TIME);
  // The theme was reset on the way through the title screen, so the new
  // level shows the first theme again instead of the next one.
  EXPECT_EQ(lasttheme, 0);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(paused, 0);
}

// Pausing does not stop the call: Left and S, which come after Space, still turn the train and
// throw an acorn down.
TEST_F(Keys, SpaceInTheGamePausesAndLaterKeysAreStillHandled) {
  play_on_open_ground();
  type({KEY_SPACE, KEY_LEFT, KEY_S});
  readkeys();
  EXPECT_EQ(paused, 1);
  EXPECT_EQ(train.turnpref, 0);
  EXPECT_EQ(numbullets, 1);
  EXPECT_EQ(bullets[0].vdir, 1);
  EXPECT_TRUE(key_queue.empty());
}

// A nonzero timeover makes Space restart the same level. The train goes back to its start at (1,
// 1) with turnpref 1, and no new record is logged.
TEST_F(Keys, SpaceDuringTimeOverReplaysTheLevelInsteadOfPausing) {
  type({KEY_SPACE});
  readkeys();
  train.crashed = 1;
  train.timeover = 300;
  train.turnpref = 0;
  timetics = 0;

  type({KEY_SPACE});
  readkeys();
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(train.timeover, 0);
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(train.turnpref, 1);
  EXPECT_EQ(train.y, 1);
  EXPECT_EQ(train.x, 1);
  EXPECT_EQ(timetics, LEVEL_TIME);
  EXPECT_EQ(count_level_records(log()), 1) << "the same field, not a new one";
}

// Shift and Ctrl are held but Alt is not, so Enter must neither change the screen nor set up a
// draw method.
TEST_F(Keys, EnterWithoutAltDoesNothingOnEitherScreen) {
  // With Alt it would switch the display, which needs a real one.
  key_shifts = KB_SHIFT_FLAG | KB_CTRL_FLAG;
  type({KEY_ENTER});
  readkeys();
  EXPECT_EQ(titlescreen, 1);
  EXPECT_EQ(draw_method, NOT_ESTABLISHED);

  play_on_open_ground();
  train_rec before = train;
  type({KEY_ENTER});
  readkeys();
  EXPECT_EQ(titlescreen, 0);
  EXPECT_EQ(memcmp(&before, &train, sizeof train), 0);
  EXPECT_EQ(draw_method, NOT_ESTABLISHED);
}

}  // namespace
