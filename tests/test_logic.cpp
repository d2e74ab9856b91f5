// The logic step: the title-screen step, phases and redraw signal, the level
// clock with its ticks and time-out, TIME OVER and replay, crash recovery,
// key timing around a crash, and what a run leaves in log.txt.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "colors.h"
#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "main.h"
#include "sound.h"
#include "support.h"

namespace {

void type(std::initializer_list<int> scancodes) {
  for (int s : scancodes) key_queue.push_back(s << 8);
}

// Every effect asked for, with the clock as it stood at that moment.
std::vector<std::pair<int, int>> heard;
void record_sound(int index) { heard.push_back({index, timetics}); }
std::vector<int> clock_when(int index) {
  std::vector<int> out;
  for (auto [i, t] : heard)
    if (i == index) out.push_back(t);
  return out;
}

std::string segment_of(const std::vector<std::string> &rows) {
  std::string s;
  for (const std::string &r : rows) s += r + "\n";
  return s;
}

// Start marker in the corner and a diagonal track: the train runs down it,
// bounces off the reflectors that the other corners' markers become, and
// never crashes.
std::vector<std::string> diagonal_rows() {
  std::vector<std::string> rows = {"$..............."};
  for (int r = 1; r < 16; r++) rows.push_back(std::string(r, '.') + "\\" + std::string(15 - r, '.'));
  return rows;
}

// Start marker at (2, 2) with open ground all around: the train, heading
// south-east from it, is wrecked on (3, 3) at its first tile move.
std::vector<std::string> crash_rows() {
  std::vector<std::string> rows(16, std::string(16, '.'));
  rows[1][1] = '$';
  return rows;
}

// The log record of one assembly when every quarter is the one segment.
std::string assembly_record(const std::vector<std::string> &rows) {
  std::string s = "Making a new level with the following segments:\n1\n1\n1\n1\n";
  for (int half = 0; half < 2; half++)
    for (const std::string &r : rows) s += r + r + "\n";
  return s;
}

std::vector<int> field_copy() { return std::vector<int>(field, field + FIELD_WIDTH * FIELD_HEIGHT); }

class Logic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_headless_allegro();
    use_key_queue();
  }

  void SetUp() override {
    key_queue.clear();
    key_shifts = 0;
    sounddisabled = 1;
    sound_play_hook = record_sound;
    heard.clear();
    fix_clock(7654321);
    titlescreen = 1;
    gameover = 0;
    paused = 0;
    reset_colors();
    train = {};
    nummonsters = numlivingmonsters = numbullets = 0;
    timetics = 0;
    game_set_tics(0);
    dir.enter();
  }
  void TearDown() override {
    sound_play_hook = nullptr;
    ctimer_set_clock(nullptr);
    paused = 0;
  }

  void use_segment(const std::vector<std::string> &rows) { dir.write("data/Seg-1", segment_of(rows)); }

  // SPACE on the title screen, in one step.
  static void start_from_title() {
    type({KEY_SPACE});
    ASSERT_EQ(game_run_logic_frame(), 0);
    ASSERT_EQ(titlescreen, 0);
  }

  // Steps until the condition holds, at most `limit` of them.
  template <class F>
  static int step_until(F done, int limit) {
    for (int n = 1; n <= limit; n++) {
      game_run_logic_frame();
      if (done()) return n;
    }
    ADD_FAILURE() << "condition not reached in " << limit << " steps";
    return -1;
  }

  std::string log() const { return dir.read("log.txt"); }

  TempDir dir;
};

TEST_F(Logic, TitleStepReturnsZeroAndTheFirstChangeComesOnTheThirdStep) {
  use_segment(diagonal_rows());
  EXPECT_EQ(game_run_logic_frame(), 0) << "title screen without keys";
  start_from_title();  // returns 0 although the level has started
  EXPECT_EQ(timetics, LEVEL_TIME) << "no clock on the title step";
  EXPECT_EQ(game_tics(), 0);
  EXPECT_EQ(game_run_logic_frame(), 0);
  EXPECT_EQ(game_run_logic_frame(), 0);
  EXPECT_EQ(game_run_logic_frame(), 1);
  EXPECT_EQ(train.steps, 1);
  // From then on every third step, and only those.
  for (int n = 4; n <= 120; n++) EXPECT_EQ(game_run_logic_frame(), n % 3 == 0 ? 1 : 0) << n;
}

// A key that takes the game off its level ends the step there: nothing of
// the level it left moves, counts down or sounds in that step, and the step
// reports a change, so that the new screen is drawn at once.
TEST_F(Logic, AKeyThatLeavesTheLevelEndsTheStepThere) {
  struct Case {
    const char *what;
    void (*set_up)();
    std::vector<int> keys;
    bool to_title;  // left for the title screen; otherwise a level started afresh
  } cases[] = {
      {"Escape on a step without a phase", [] {}, {KEY_ESC}, true},
      {"Escape on a step with the train's and the acorns' phase", [] { game_set_tics(2); },
       {KEY_ESC}, true},
      // The time-out would sound, stop the title music and start TIME OVER
      // behind the title screen.
      {"Escape on the step in which the clock runs out", [] { timetics = 1; }, {KEY_ESC}, true},
      // The squirrel phase would start the next level and the Escape be lost.
      {"Escape on the step in which the level is won",
       [] {
         for (int i = 0; i < nummonsters; i++) monsters[i].alive = -1;
         numlivingmonsters = 0;
         game_set_tics(5);
       },
       {KEY_ESC}, true},
      {"Escape and Space: a new level", [] { game_set_tics(2); }, {KEY_ESC, KEY_SPACE}, false},
      {"Space during TIME OVER: the level replayed",
       [] {
         train.timeover = 200;
         train.crashed = 1;
         timetics = 0;
         game_set_tics(2);
       },
       {KEY_SPACE}, false},
  };
  use_segment(diagonal_rows());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    titlescreen = 1;
    start_from_title();
    for (int i = 0; i < 10; i++) game_run_logic_frame();  // on its way
    c.set_up();
    const train_rec train_before = train;
    const int tics_before = game_tics(), clock_before = timetics;
    const int levels_before = count_level_records(log());
    heard.clear();

    for (int k : c.keys) type({k});
    EXPECT_EQ(game_run_logic_frame(), 1);
    EXPECT_TRUE(heard.empty()) << "an effect sounded, the first of them " << heard[0].first;
    if (c.to_title) {
      EXPECT_EQ(titlescreen, 1);
      EXPECT_EQ(game_tics(), tics_before);
      EXPECT_EQ(timetics, clock_before);
      EXPECT_EQ(memcmp(&train, &train_before, sizeof train), 0) << "the train moved";
      EXPECT_EQ(count_level_records(log()), levels_before) << "a level was started";
    } else {
      EXPECT_EQ(titlescreen, 0);
      EXPECT_EQ(game_tics(), 0);
      EXPECT_EQ(timetics, LEVEL_TIME) << "the new level's clock counts from the next step";
      EXPECT_EQ(train.steps, 0) << "the train moved";
      EXPECT_EQ(train.timeover, 0);
      // The level after this step runs as any level does.
      EXPECT_EQ(game_run_logic_frame(), 0);
      EXPECT_EQ(timetics, LEVEL_TIME - 1);
      EXPECT_EQ(game_tics(), 1);
    }
  }
  // Back on the title screen nothing runs.
  type({KEY_ESC});
  game_run_logic_frame();
  ASSERT_EQ(titlescreen, 1);
  const int tics = game_tics(), clock = timetics;
  EXPECT_EQ(game_run_logic_frame(), 0);
  EXPECT_EQ(timetics, clock);
  EXPECT_EQ(game_tics(), tics);
}

// A level started from the title screen, or replayed by Space during TIME
// OVER, counts its first step in the step after; one that the squirrel phase
// started counts in the step that started it.
TEST_F(Logic, ClockStartsCountingInTheSameStepOnlyWhenTheSquirrelsStartedTheLevel) {
  use_segment(diagonal_rows());
  start_from_title();
  EXPECT_EQ(timetics, LEVEL_TIME);
  game_run_logic_frame();
  EXPECT_EQ(timetics, LEVEL_TIME - 1);

  // The squirrel phase ends the level: the new one counts in that step too.
  for (int i = 0; i < nummonsters; i++) monsters[i].alive = -1;
  numlivingmonsters = 0;
  game_set_tics(5);
  game_run_logic_frame();
  EXPECT_EQ(game_tics(), 0);
  EXPECT_EQ(timetics, LEVEL_TIME - 1);
  EXPECT_EQ(numlivingmonsters, SQUIRRELS_PER_LEVEL);
  EXPECT_EQ(train.y, 1);
  EXPECT_EQ(train.x, 1);
}

TEST_F(Logic, ClockTicksInTheLastTenSecondsAndSoundsTheTimeOut) {
  use_segment(diagonal_rows());
  start_from_title();
  step_until([] { return timetics == 590; }, LEVEL_TIME);

  // A kill now lifts the clock above 600 again.
  ASSERT_GT(numlivingmonsters, 0);
  int m = 0;
  while (monsters[m].alive != 1) m++;
  bullets[0] = {monsters[m].y, monsters[m].x, 1, 0, 1, 0};
  numbullets = 1;
  ASSERT_EQ(possiblyremovebullet(0), 1);
  ASSERT_EQ(timetics, 590 + KILL_BONUS);

  step_until([] { return train.timeover != 0; }, 2000);
  std::vector<int> ticks = {600};
  for (int t = 600; t >= 60; t -= 60) ticks.push_back(t);
  EXPECT_EQ(clock_when(SND_TICK), ticks);
  EXPECT_EQ(clock_when(SND_TIMEOUT), std::vector<int>{0});
  EXPECT_EQ(timetics, 0);
  EXPECT_EQ(train.timeover, TIMEOVER_STEPS);
  EXPECT_EQ(train.crashed, 1);
  EXPECT_EQ(train.vdir, 0) << "the train stops at once";
  EXPECT_EQ(train.hdir, 0);
}

TEST_F(Logic, TimeOverLastsSixHundredStepsThenReplaysTheLevel) {
  use_segment(diagonal_rows());
  start_from_title();
  for (int i = 0; i < 40; i++) game_run_logic_frame();  // on its way down the track
  ASSERT_EQ(train.crashed, 0);
  timetics = 1;
  game_run_logic_frame();
  ASSERT_EQ(train.timeover, TIMEOVER_STEPS);
  const std::vector<int> before = field_copy();
  const int y = train.y, x = train.x;

  for (int n = 1; n < TIMEOVER_STEPS; n++) {
    game_run_logic_frame();
    ASSERT_EQ(train.timeover, TIMEOVER_STEPS - n);
  }
  EXPECT_EQ(train.crashed, 1);
  EXPECT_EQ(train.y, y) << "the train stands still";
  EXPECT_EQ(train.x, x);
  EXPECT_EQ(train.turnpref, 1) << "second wreck frame";
  EXPECT_EQ(timetics, 0);

  numbullets = 3;
  game_run_logic_frame();
  EXPECT_EQ(train.timeover, 0);
  EXPECT_EQ(train.crashed, 0);
  EXPECT_EQ(train.y, 1);
  EXPECT_EQ(train.x, 1);
  EXPECT_EQ(train.vdir, 1);
  EXPECT_EQ(train.hdir, 1);
  EXPECT_EQ(train.turnpref, 1);
  EXPECT_EQ(train.loaded, 1);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(numlivingmonsters, SQUIRRELS_PER_LEVEL);
  EXPECT_EQ(game_tics(), 0);
  EXPECT_EQ(timetics, LEVEL_TIME) << "counted from the next step";
  EXPECT_EQ(field_copy(), before);
  EXPECT_EQ(field_get(1, 1), TILE_REFLECTOR);
  game_run_logic_frame();
  EXPECT_EQ(timetics, LEVEL_TIME - 1);
}

TEST_F(Logic, CrashIsLoggedAndTheTrainPutBackLoaded) {
  use_segment(crash_rows());
  start_from_title();
  ASSERT_EQ(train.y, 2);
  ASSERT_EQ(train.x, 2);
  step_until([] { return train.crashed != 0; }, 100);
  EXPECT_EQ(train.y, 3);
  EXPECT_EQ(train.x, 3);
  const std::string one_level = assembly_record(crash_rows());
  EXPECT_EQ(log(), one_level) << "no line until the train is put back";

  train.loaded = 0;
  int steps_to_recovery = step_until([] { return train.crashed == 0; }, 3);
  EXPECT_EQ(steps_to_recovery, 3) << "the next train phase";
  EXPECT_EQ(log(), one_level + "crashed at y: 3, x: 3, vdir: 0, hdir: 0\n");
  EXPECT_EQ(train.y, 2);
  EXPECT_EQ(train.x, 2);
  EXPECT_EQ(train.vdir, 1);
  EXPECT_EQ(train.hdir, 1);
  EXPECT_EQ(train.steps, 1);
  EXPECT_EQ(train.loaded, 1);
  EXPECT_EQ(train.turnpref, 0) << "as the wreck left it";
}

// A wreck made by the steering has a sound of its own; the time-out, which
// also leaves a wrecked train, has only its own, and the frames of TIME OVER
// add nothing.
TEST_F(Logic, TheSteeringsWreckAndTheTimeOutEachSoundTheirOwnEffect) {
  struct Case {
    const char *what;
    std::vector<std::string> rows;
    int wreck_at;   // the clock when the steering wrecks the train, or 0: no wreck
    int time_left;  // the clock set after the level starts
  } cases[] = {
      // The train leaves its start tile on the 24th step and is wrecked on the
      // next one: the sound comes in the train phase, before that step's count.
      {"the steering wrecks the train", crash_rows(), LEVEL_TIME - 23, LEVEL_TIME},
      {"time runs out while the train runs", diagonal_rows(), 0, 30},
      // Wrecked on the 24th step, time out on the 25th, before the wreck is
      // cleared on the 27th.
      {"time runs out on a wreck standing there", crash_rows(), 25 - 23, 25},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    use_segment(c.rows);
    titlescreen = 1;
    train = {};
    start_from_title();
    timetics = c.time_left;
    heard.clear();
    // Through TIME OVER and into the replay, or well past the wreck.
    int steps = c.time_left < LEVEL_TIME ? c.time_left + TIMEOVER_STEPS + 2 : 40;
    for (int n = 0; n < steps; n++) game_run_logic_frame();
    EXPECT_EQ(clock_when(SND_WRECK), c.wreck_at ? std::vector<int>{c.wreck_at} : std::vector<int>{});
    EXPECT_EQ(clock_when(SND_TIMEOUT), c.time_left < LEVEL_TIME ? std::vector<int>{0} : std::vector<int>{});
  }
}

TEST_F(Logic, FireAndTurnKeysWorkAgainFromTheStepAfterRecovery) {
  use_segment(crash_rows());
  start_from_title();
  step_until([] { return train.crashed != 0; }, 100);
  ASSERT_EQ(train.loaded, 1);
  ASSERT_EQ(train.turnpref, 0);

  // Keys are read before the train phase puts the train back.
  for (int n = 0; n < 3; n++) {
    type({KEY_RIGHT, KEY_W, KEY_A, KEY_S, KEY_D});
    game_run_logic_frame();
    EXPECT_EQ(train.turnpref, 0);
    EXPECT_EQ(train.loaded, 1);
    EXPECT_TRUE(clock_when(SND_SHOOT).empty() && clock_when(SND_KILL).empty() &&
                clock_when(SND_VANISH).empty());
  }
  ASSERT_EQ(train.crashed, 0);

  type({KEY_RIGHT, KEY_W});
  game_run_logic_frame();
  EXPECT_EQ(train.turnpref, 1);
  EXPECT_EQ(train.loaded, 0);
  EXPECT_EQ(clock_when(SND_SHOOT).size() + clock_when(SND_KILL).size() +
                clock_when(SND_VANISH).size(),
            1u);
}

TEST_F(Logic, LogHoldsOneRecordPerNewLevelAndOneLinePerCrash) {
  use_segment(crash_rows());
  start_from_title();
  // Two crashes: each wreck stands on (3, 3).
  for (int crash = 0; crash < 2; crash++) {
    step_until([] { return train.crashed != 0; }, 100);
    step_until([] { return train.crashed == 0; }, 3);
  }
  // A new level through the title screen.
  type({KEY_ESC, KEY_SPACE});
  game_run_logic_frame();
  ASSERT_EQ(titlescreen, 0);
  // Time runs out before the train reaches its first tile; replay at once.
  timetics = 2;
  game_run_logic_frame();
  game_run_logic_frame();
  ASSERT_NE(train.timeover, 0);
  type({KEY_SPACE});
  game_run_logic_frame();
  ASSERT_EQ(train.timeover, 0);
  // A wreck that the time-out catches is never put back by the train phase.
  step_until([] { return train.crashed != 0; }, 100);
  timetics = 1;
  game_run_logic_frame();
  ASSERT_NE(train.timeover, 0);
  for (int i = 0; i < 30; i++) game_run_logic_frame();

  const std::string record = assembly_record(crash_rows());
  const std::string crash = "crashed at y: 3, x: 3, vdir: 0, hdir: 0\n";
  EXPECT_EQ(log(), record + crash + crash + record);
}

}  // namespace
