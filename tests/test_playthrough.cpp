// A whole level played through the logic step with keys alone, by a simple
// scripted player that aims at squirrels in line with the train.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "sound.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

void type(int scancode) { key_queue.push_back(scancode << 8); }

// Fire keys by throw code (1 left, 2 right, 3 down, 4 up), one row per key group.
const int fire_keys[3][5] = {
    {0, KEY_A, KEY_D, KEY_S, KEY_W},
    {0, KEY_H, KEY_K, KEY_J, KEY_U},
    {0, KEY_4_PAD, KEY_6_PAD, KEY_2_PAD, KEY_8_PAD},
};
const int fire_v[5] = {0, 0, 0, 1, -1};
const int fire_h[5] = {0, -1, 1, 0, 0};

// Looks along each fire direction from where an acorn would start and fires
// at the nearest living squirrel on open ground in line, if any.  Changes the
// side the train turns to now and then, or, given a side, keeps to it.
class Player {
 public:
  static constexpr int CHANGES_SIDES = -1;
  explicit Player(unsigned seed, int side = CHANGES_SIDES) : gen_(seed), side_(side) {}

  void play() {
    if (titlescreen || train.crashed || !train.loaded) return;
    int best = 0, best_distance = 1 << 30;
    for (int code = 1; code <= 4; code++) {
      int d = distance_to_squirrel(code);
      if (d >= 0 && d < best_distance) {
        best = code;
        best_distance = d;
      }
    }
    if (best) type(fire_keys[shots_++ % 3][best]);
    if (side_ == CHANGES_SIDES) {
      // Now and then change the side the train takes at junctions.
      if (gen_() % 150 == 0) type(gen_() % 2 ? KEY_LEFT : KEY_RIGHT);
    } else if (train.turnpref != side_) {
      // At the start, and again after a level is replayed, which sets it to right.
      type(side_ ? KEY_RIGHT : KEY_LEFT);
    }
  }

  int shots() const { return shots_; }

 private:
  static int distance_to_squirrel(int code) {
    int ahead = train.steps > 3;
    int y = clipy(train.y + fire_v[code] + (ahead ? train.vdir : 0));
    int x = clipx(train.x + fire_h[code] + (ahead ? train.hdir : 0));
    for (int d = 0; d < 12 && field_get(y, x) == TILE_EMPTY; d++) {
      int m = monsterinspot(y, x, -1);
      if (m >= 0) return monsters[m].alive > 0 ? d : -1;
      y = clipy(y + fire_v[code]);
      x = clipx(x + fire_h[code]);
    }
    return -1;
  }

  std::mt19937 gen_;
  int side_;
  int shots_ = 0;
};

int level_records() {
  std::ifstream in("log.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return count_level_records(ss.str());
}

class Playthrough : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_headless_allegro();
    use_key_queue();
  }
  void SetUp() override {
    sounddisabled = 1;
    key_queue.clear();
  }
  void TearDown() override { ctimer_set_clock(nullptr); }

  // Starts the game from the title screen and plays until the next level
  // begins.  Fails when that does not happen within a bound of steps.
  void play_one_level(uint64_t seed) {
    fix_clock(seed);
    Player player((unsigned)seed);

    titlescreen = 1;
    type(KEY_SPACE);
    game_run_logic_frame();
    ASSERT_EQ(titlescreen, 0);
    ASSERT_EQ(level_records(), 1);
    ASSERT_EQ(numlivingmonsters, SQUIRRELS_PER_LEVEL);

    const long limit = 20L * 60 * 60;  // twenty minutes of play
    int kills = 0, restarts = 0;
    for (long step = 0; step < limit; step++) {
      player.play();
      int living = numlivingmonsters;
      game_run_logic_frame();
      ASSERT_TRUE(key_queue.empty());
      if (numlivingmonsters < living) kills += living - numlivingmonsters;
      if (numlivingmonsters <= living) continue;
      if (level_records() == 1) {  // TIME OVER ran out: the same field again
        restarts++;
        kills = 0;
        continue;
      }
      // A new level: the last squirrel of this one had been shot.
      EXPECT_EQ(level_records(), 2);
      EXPECT_EQ(living, 0);
      EXPECT_EQ(kills, SQUIRRELS_PER_LEVEL);
      EXPECT_EQ(numlivingmonsters, SQUIRRELS_PER_LEVEL);
      EXPECT_EQ(nummonsters, SQUIRRELS_PER_LEVEL);
      EXPECT_EQ(numbullets, 0);
      EXPECT_EQ(train.timeover, 0);
      EXPECT_EQ(titlescreen, 0);
      // The squirrel phase ended the level; the new clock already counted once.
      EXPECT_EQ(game_tics(), 0);
      EXPECT_EQ(timetics, LEVEL_TIME - 1);
      RecordProperty("steps", (int)step);
      RecordProperty("restarts", restarts);
      RecordProperty("shots", player.shots());
      return;
    }
    FAIL() << "no new level after " << limit << " steps: " << kills << " kills, " << restarts
           << " restarts, " << player.shots() << " shots";
  }
};

TEST_F(Playthrough, AFixtureLevelIsWonWithKeysAlone) {
  for (uint64_t seed : {1ull, 2ull, 3ull}) {
    TempDir dir;
    dir.write("data/Seg-1", diagonal_segment());
    dir.enter();
    ASSERT_NO_FATAL_FAILURE(play_one_level(seed)) << "clock " << seed;
  }
}

// A copy of the shipped segments in a fresh directory, entered.
void use_shipped_segments(TempDir &dir) {
  fs::path data = fs::path(source_dir()) / "data";
  for (int i = 1; fs::exists(data / ("Seg-" + std::to_string(i))); i++) {
    std::string name = "Seg-" + std::to_string(i);
    std::ifstream in(data / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    dir.write("data/" + name, ss.str());
  }
  dir.enter();
}

bool have_shipped_segments() { return fs::exists(fs::path(source_dir()) / "data" / "Seg-1"); }

TEST_F(Playthrough, ALevelOfShippedSegmentsIsWonWithKeysAlone) {
  if (!have_shipped_segments()) GTEST_SKIP() << "no segment files in " << source_dir();
  for (uint64_t seed : {3ull, 4ull, 5ull}) {
    TempDir dir;
    use_shipped_segments(dir);
    ASSERT_NO_FATAL_FAILURE(play_one_level(seed)) << "clock " << seed;
  }
}

// The shipped segments hide their wrecks behind a change of side: a player
// who keeps to one side, left or right, is never wrecked.  Each game is
// played for longer than the longest level lasts, replays after TIME OVER
// and new levels included.
TEST_F(Playthrough, ATrainThatKeepsItsSideIsNeverWrecked) {
  if (!have_shipped_segments()) GTEST_SKIP() << "no segment files in " << source_dir();
  const long steps = (LEVEL_TIME + SQUIRRELS_PER_LEVEL * KILL_BONUS) * 3 / 2;
  for (int side : {0, 1})
    for (uint64_t seed : {6ull, 7ull, 8ull}) {
      TempDir dir;
      use_shipped_segments(dir);
      fix_clock(seed);
      Player player((unsigned)seed, side);
      titlescreen = 1;
      type(KEY_SPACE);
      for (long step = 0; step < steps; step++) {
        player.play();
        game_run_logic_frame();
        ASSERT_EQ(titlescreen, 0);
      }
      std::string log = dir.read("log.txt");
      ASSERT_GE(count_level_records(log), 1);
      EXPECT_EQ(log.find("crashed at"), std::string::npos)
          << "turning always " << (side ? "right" : "left") << ", clock " << seed << ":\n" << log;
    }
}

}  // namespace
