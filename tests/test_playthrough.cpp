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
// at the nearest living squirrel on open ground in line, if any.
class Player {
 public:
  explicit Player(unsigned seed) : gen_(seed) {}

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
    // Now and then change the side the train takes at junctions.
    if (gen_() % 150 == 0) type(gen_() % 2 ? KEY_LEFT : KEY_RIGHT);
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

TEST_F(Playthrough, ALevelOfShippedSegmentsIsWonWithKeysAlone) {
  fs::path data = fs::path(source_dir()) / "data";
  int segments = 0;
  while (fs::exists(data / ("Seg-" + std::to_string(segments + 1)))) segments++;
  if (segments == 0) GTEST_SKIP() << "no segment files in " << data;
  for (uint64_t seed : {3ull, 4ull, 5ull}) {
    TempDir dir;
    for (int i = 1; i <= segments; i++) {
      std::string name = "Seg-" + std::to_string(i);
      std::ifstream in(data / name, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      dir.write("data/" + name, ss.str());
    }
    dir.enter();
    ASSERT_NO_FATAL_FAILURE(play_one_level(seed)) << "clock " << seed;
  }
}

}  // namespace
