// Acorns: throwing, the hit test, freeing slots and the acorn phase.
#include <allegro.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "field.h"
#include "game.h"
#include "sound.h"
#include "support.h"

namespace {

// Serves as both hooks: no key is ever waiting, and a read returns 0.
int no_key() { return 0; }

// The fire codes index the direction tables in the start-tile test: 1 left, 2 right, 3 down (vdir
// +1), 4 up (vdir -1).
constexpr int LEFT = 1, RIGHT = 2, DOWN = 3, UP = 4;

bullet_rec acorn(int y, int x, int vdir, int hdir, int steps = 0) {
  // The record's order is y, x, hdir, vdir, alive, steps, so the two directions are swapped from
  // the parameter order.
  return {y, x, hdir, vdir, 1, steps};
}

class Acorns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_headless_allegro();
    install_keyboard_hooks(no_key, no_key);
  }
  // Sound stays disabled, yet the hook still records each request. timetics starts at 1000 so a
  // kill's bonus shows as +720. The train stands loaded at (16, 16), heading right.
  void SetUp() override {
    sounddisabled = 1;
    record_sounds();
    fill_field(TILE_EMPTY);
    set_squirrels({});
    numbullets = 0;
    for (bullet_rec &b : bullets) b = {};
    timetics = 1000;
    put_train(16, 16, 0, 1, 0);
  }
  void TearDown() override { stop_recording_sounds(); }

  static void put_train(int y, int x, int vdir, int hdir, int steps) {
    train = {};
    train.y = y;
    train.x = x;
    train.vdir = vdir;
    train.hdir = hdir;
    train.steps = steps;
    train.loaded = 1;
    train.starty = y;
    train.startx = x;
  }
};

TEST_F(Acorns, AThrowWhileUnloadedChangesNothing) {
  bullets[2] = acorn(3, 3, 0, 1, 5);
  numbullets = 3;
  set_squirrels({squirrel(16, 17, 0, 1, -1)});  // right beside the train
  train.loaded = 0;
  // Every one of the four codes is tried, even with a squirrel on the tile a right throw would
  // start on.
  for (int code : {LEFT, RIGHT, DOWN, UP}) throwbullet(code);
  EXPECT_EQ(numbullets, 3);
  EXPECT_EQ(bullets[3].alive, 0);
  EXPECT_EQ(monsters[0].alive, 1);
  EXPECT_EQ(timetics, 1000);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(train.loaded, 0);
}

TEST_F(Acorns, AThrowOntoAnythingButOpenGroundVanishesAtOnce) {
  for (int tile = 0; tile < NUM_TILE_CODES; tile++) {
    if (tile == TILE_EMPTY) continue;
    for (int below : {0, 2}) {  // acorns already in flight below the new slot
      // SetUp is re-run by hand for each case, because the fixture runs it only once per test.
      // Tile (15, 16) is where an up throw starts. Using 0 and 2 acorns already in flight checks
      // that the refused slot is the one at numbullets.
      SetUp();
      for (int i = 0; i < below; i++) bullets[i] = acorn(1, 1 + i, 0, 1);
      numbullets = below;
      field_set(15, 16, tile);
      throwbullet(UP);
      EXPECT_EQ(sounds, std::vector<int>{SND_VANISH}) << "tile " << tile;
      EXPECT_EQ(numbullets, below) << "tile " << tile;
      EXPECT_EQ(bullets[below].alive, 0) << "tile " << tile;
      EXPECT_EQ(train.loaded, 0) << "tile " << tile;
    }
  }
}

TEST_F(Acorns, AThrowOntoASquirrelKillsItAtOnce) {
  struct Case {
    const char *what;
    monster_rec target;
  };
  // The start tile is (16, 17), right of the train.
  const Case cases[] = {
      {"just placed there", squirrel(16, 17, 1, 0, -1)},
      {"pausing there", squirrel(16, 17, 0, -1, -4)},
      {"leaving it", squirrel(16, 17, 0, 1, 6)},
      {"moving in from above", squirrel(15, 17, 1, 0, 0)},
      {"moving in from the right", squirrel(16, 18, 0, -1, 7)},
  };
  for (const Case &c : cases) {
    SetUp();
    // The first and third squirrels flank the target, and the third sits further along the throw's
    // path. Only slot 1 dies (alive -3), and the living count falls from 3 to 2.
    set_squirrels({squirrel(5, 5, 0, 1, -1), c.target, squirrel(16, 19, 0, 1, -1)});
    throwbullet(RIGHT);
    EXPECT_EQ(sounds, std::vector<int>{SND_KILL}) << c.what;
    EXPECT_EQ(monsters[1].alive, -3) << c.what;
    EXPECT_EQ(monsters[0].alive, 1) << c.what;
    EXPECT_EQ(monsters[2].alive, 1) << c.what;
    EXPECT_EQ(numlivingmonsters, 2) << c.what;
    EXPECT_EQ(timetics, 1000 + 720) << c.what;
    EXPECT_EQ(numbullets, 0) << c.what;
    EXPECT_EQ(bullets[0].alive, 0) << c.what;
    EXPECT_EQ(train.loaded, 0) << c.what;
  }
}

TEST_F(Acorns, ASquirrelOnlyNearTheStartTileIsNotHit) {
  struct Case {
    const char *what;
    monster_rec near;
  };
  // The start tile is (16, 17), right of the train.
  const Case cases[] = {
      {"one tile on, facing away", squirrel(16, 18, 0, 1, 3)},
      {"above it, facing it but pausing", squirrel(15, 17, 1, 0, -2)},
      {"above it, just placed facing it", squirrel(15, 17, 1, 0, -1)},
      {"leaving it for the tile below", squirrel(17, 17, 1, 0, 4)},
  };
  // Each of these cases is an ordinary throw: one acorn, the shoot sound, and the squirrel
  // unharmed.
  for (const Case &c : cases) {
    SetUp();
    set_squirrels({c.near});
    throwbullet(RIGHT);
    EXPECT_EQ(sounds, std::vector<int>{SND_SHOOT}) << c.what;
    EXPECT_EQ(numbullets, 1) << c.what;
    EXPECT_EQ(numlivingmonsters, 1) << c.what;
    EXPECT_EQ(monsters[0].alive, 1) << c.what;
  }
}

TEST_F(Acorns, AThrowStartsBesideTheTileTheTrainOccupiesOrEnters) {
  struct Case {
    int y, x, vdir, hdir, steps, code;
    int start_y, start_x;
  };
  // Before sub-step 4, the acorn starts one tile from the train's own tile in the fire direction.
  // From sub-step 4, it starts from the tile the train enters instead. For example, train (10, 10)
  // heading (1, 1) at step 4 enters (11, 11), and up gives (10, 11). At the edge, (32, 32) heading
  // (1, 1) enters (33, 33), which wraps to (1, 1), and right gives (1, 2).
  const Case cases[] = {
      // Up to sub-step 3: beside the train's own tile.
      {10, 10, 0, 1, 0, UP, 9, 10},
      {10, 10, 0, 1, 3, UP, 9, 10},
      {10, 10, 1, 1, 3, LEFT, 10, 9},
      {10, 10, -1, 0, 2, DOWN, 11, 10},
      {10, 10, 0, -1, 1, RIGHT, 10, 11},
      // From sub-step 4: beside the tile it is entering.
      {10, 10, 0, 1, 4, UP, 9, 11},
      {10, 10, 0, 1, 7, DOWN, 11, 11},
      {10, 10, -1, 0, 4, LEFT, 9, 9},
      {10, 10, 1, 1, 4, UP, 10, 11},  // heading south-east: up lands beside the train
      {10, 10, 1, 1, 5, RIGHT, 11, 12},
      {10, 10, -1, -1, 6, DOWN, 10, 9},
      {10, 10, -1, 1, 4, LEFT, 9, 10},
      // Across the edges.
      {32, 32, 1, 1, 5, RIGHT, 1, 2},
      {1, 1, -1, -1, 4, UP, 31, 32},
      {1, 16, 0, 1, 2, UP, 32, 16},
      {16, 32, 0, 1, 0, RIGHT, 16, 1},
  };
  for (const Case &c : cases) {
    SetUp();
    put_train(c.y, c.x, c.vdir, c.hdir, c.steps);
    throwbullet(c.code);
    ASSERT_EQ(numbullets, 1);
    const bullet_rec &b = bullets[0];
    EXPECT_EQ(b.y, c.start_y) << "train " << c.y << "," << c.x << " steps " << c.steps;
    EXPECT_EQ(b.x, c.start_x) << "train " << c.y << "," << c.x << " steps " << c.steps;
    // Index 0 is a placeholder, so a code indexes its row directly.
    const int fire_v[5] = {0, 0, 0, 1, -1}, fire_h[5] = {0, -1, 1, 0, 0};
    EXPECT_EQ(b.vdir, fire_v[c.code]);
    EXPECT_EQ(b.hdir, fire_h[c.code]);
    EXPECT_EQ(b.steps, 0);
    EXPECT_EQ(b.alive, 1);
    EXPECT_EQ(sounds, std::vector<int>{SND_SHOOT});
    EXPECT_EQ(train.loaded, 0);
  }
}

TEST_F(Acorns, ADyingSquirrelStopsAnAcornSilently) {
  // At the throw, and when a flying acorn arrives.
  set_squirrels({squirrel(16, 17, 0, 1, -2, -2), squirrel(11, 11, 0, -1, 2, -1),
                 squirrel(3, 3, 0, 1, -1)});
  // The first squirrel is dying (alive -2) on the start tile. The throw uses up the acorn without
  // flying or sounding.
  throwbullet(RIGHT);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(train.loaded, 0);
  // The second squirrel is dying and heading left from (11, 11) toward (11, 10), exactly where
  // this acorn arrives.
  bullets[0] = acorn(10, 10, 1, 0, 7);  // arrives on (11, 10), where the second is heading
  numbullets = 1;
  movebullets();
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(bullets[0].alive, 0);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(monsters[0].alive, -2);
  EXPECT_EQ(monsters[1].alive, -1);
  EXPECT_EQ(numlivingmonsters, 1);
  EXPECT_EQ(timetics, 1000);
}

TEST_F(Acorns, AFlyingAcornIsTestedOnlyWhenItArrives) {
  bullets[0] = acorn(10, 10, 0, 1, 2);
  numbullets = 1;
  set_squirrels({squirrel(10, 10, 1, 0, -3)});  // on the tile it is leaving
  // Mid-flight, the acorn stays on x 10, so the squirrel sitting there is never tested against it.
  for (int phase = 3; phase < STEPS_PER_MOVE; phase++) {
    movebullets();
    ASSERT_EQ(bullets[0].steps, phase);
    ASSERT_EQ(bullets[0].x, 10);
  }
  set_squirrels({squirrel(10, 12, 0, 1, -3)});  // two tiles on
  // On arrival, steps wrap to 0 and x moves on. The squirrel two tiles on is not yet reached.
  movebullets();  // arrives on (10, 11)
  EXPECT_EQ(bullets[0].alive, 1);
  EXPECT_EQ(bullets[0].steps, 0);
  EXPECT_EQ(bullets[0].x, 11);
  for (int phase = 1; phase < STEPS_PER_MOVE; phase++) movebullets();
  EXPECT_EQ(bullets[0].alive, 1);
  EXPECT_TRUE(sounds.empty());
  movebullets();  // arrives on (10, 12)
  EXPECT_EQ(bullets[0].alive, 0);
  EXPECT_EQ(monsters[0].alive, -3);
  EXPECT_EQ(numlivingmonsters, 0);
  EXPECT_EQ(timetics, 1000 + 720);
  EXPECT_EQ(sounds, std::vector<int>{SND_KILL});
}

TEST_F(Acorns, AFlyingAcornVanishesOnTheFirstTileThatIsNotOpenGround) {
  field_set(10, 12, TILE_TELEPORTER);
  bullets[0] = acorn(10, 10, 0, 1);
  numbullets = 1;
  // Starting at step 0, these 2 * STEPS_PER_MOVE - 1 moves reach (10, 11) and stop one move short
  // of the teleporter.
  for (int phase = 1; phase < 2 * STEPS_PER_MOVE; phase++) movebullets();
  EXPECT_EQ(bullets[0].alive, 1);
  EXPECT_EQ(bullets[0].x, 11);
  EXPECT_TRUE(sounds.empty());
  movebullets();
  EXPECT_EQ(bullets[0].alive, 0);
  // The acorn dies on the teleporter's tile, and x records that tile.
  EXPECT_EQ(bullets[0].x, 12);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(sounds, std::vector<int>{SND_VANISH});
}

TEST_F(Acorns, NumbulletsFallsOnlyPastFreeSlotsAtTheTop) {
  struct Case {
    std::vector<int> in_flight;  // slots
    int freed;
    int expected;
  };
  const Case cases[] = {
      {{0}, 0, 0},
      {{0, 1, 2}, 2, 2},
      {{0, 1, 2}, 1, 3},
      {{0, 1, 2}, 0, 3},
      {{0, 2}, 2, 1},
      {{2}, 2, 0},
      {{0, 4, 5}, 5, 5},
      {{1, 5}, 5, 2},
  };
  for (const Case &c : cases) {
    SetUp();
    for (int s : c.in_flight) bullets[s] = acorn(3, 3, 0, 1);
    numbullets = c.in_flight.back() + 1;
    // numbullets drops past every free slot at the top. Freeing 2 of {0, 2} gives 1, because slot
    // 1 is empty too. Freeing 1 of {0, 1, 2} leaves 3.
    remove_bullet(c.freed);
    EXPECT_EQ(bullets[c.freed].alive, 0);
    EXPECT_EQ(numbullets, c.expected) << "freed slot " << c.freed;
  }
  // A new acorn goes above the highest one in flight, not into a hole.
  SetUp();
  bullets[0] = acorn(3, 3, 0, 1);
  bullets[2] = acorn(3, 5, 0, 1);
  numbullets = 3;
  // Slot 1 stays a hole, and the new acorn takes slot numbullets, which is 3.
  throwbullet(UP);
  EXPECT_EQ(numbullets, 4);
  EXPECT_EQ(bullets[1].alive, 0);
  EXPECT_EQ(bullets[3].alive, 1);
}

TEST_F(Acorns, AnAcornOnARingOfOpenGroundFliesForEver) {
  struct Case {
    int code;
    int train_y, train_x;  // a ring runs along row 7 or column 7
  };
  for (const Case &c : {Case{RIGHT, 7, 3}, Case{LEFT, 7, 30}, Case{DOWN, 3, 7}, Case{UP, 30, 7}}) {
    SetUp();
    // Bars everywhere except one row or column, which joins itself across the edge into a ring.
    fill_field(TILE_BAR);
    bool along_row = c.code == LEFT || c.code == RIGHT;
    for (int i = 1; i <= 32; i++) field_set(along_row ? 7 : i, along_row ? i : 7, TILE_EMPTY);
    put_train(c.train_y, c.train_x, 1, 1, 0);
    throwbullet(c.code);
    ASSERT_EQ(numbullets, 1);
    bullet_rec start = bullets[0];
    // Three full laps of 32 tiles, with the position checked through the wrap after every tile.
    for (int tile = 1; tile <= 3 * 32; tile++) {
      for (int phase = 0; phase < STEPS_PER_MOVE; phase++) movebullets();
      ASSERT_EQ(bullets[0].alive, 1) << "code " << c.code << ", tile " << tile;
      ASSERT_EQ(bullets[0].y, clipy(start.y + tile * start.vdir));
      ASSERT_EQ(bullets[0].x, clipx(start.x + tile * start.hdir));
    }
    // Its slot stays taken, so the next acorn stacks above it.
    train.loaded = 1;
    throwbullet(c.code);
    EXPECT_EQ(numbullets, 2);
    EXPECT_EQ(bullets[1].alive, 1);
    EXPECT_EQ(sounds, (std::vector<int>{SND_SHOOT, SND_SHOOT}));
  }
}

TEST_F(Acorns, AFullTableRefusesTheThrowAndKeepsTheTrainLoaded) {
  for (int i = 0; i < MAXBULLETS; i++) bullets[i] = acorn(1, 1 + i % 32, 0, 1);
  numbullets = MAXBULLETS - 1;
  bullets[MAXBULLETS - 1] = {};
  // numbullets is one below MAXBULLETS, so this throw still fits and fills the last slot at y 15.
  throwbullet(UP);  // the last slot is still there
  EXPECT_EQ(numbullets, MAXBULLETS);
  EXPECT_EQ(bullets[MAXBULLETS - 1].y, 15);
  EXPECT_EQ(train.loaded, 0);
  sounds.clear();
  train.loaded = 1;
  set_squirrels({squirrel(17, 16, 0, 1, -1)});
  // With the table full, the throw is refused before any hit test. The squirrel on the down start
  // tile lives, nothing sounds, and the train keeps its acorn.
  throwbullet(DOWN);
  EXPECT_EQ(numbullets, MAXBULLETS);
  EXPECT_EQ(bullets[MAXBULLETS - 1].y, 15);
  EXPECT_EQ(monsters[0].alive, 1);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(train.loaded, 1);
}

TEST_F(Acorns, KillsDuringTimeOverAddTimeToTheStoppedClock) {
  // Open ground only along row 7; a second squirrel is shut in elsewhere, so
  // the kill does not end the level.
  fill_field(TILE_DASH);
  for (int x = 1; x <= 32; x++) field_set(7, x, TILE_EMPTY);
  field_set(20, 20, TILE_EMPTY);
  set_squirrels({squirrel(7, 10, 0, 1, -1), squirrel(20, 20, 0, 1, -1)});
  bullets[0] = acorn(7, 5, 0, 1);
  numbullets = 1;
  titlescreen = 0;
  // A crashed, stopped train in its time-over pause, with the clock already at zero.
  train.crashed = 1;
  train.vdir = train.hdir = 0;
  train.timeover = TIMEOVER_STEPS;
  timetics = 0;
  game_set_tics(0);
  while (train.timeover > 1 && sounds.empty()) game_run_logic_frame();
  ASSERT_EQ(sounds, std::vector<int>{SND_KILL});
  // The kill bonus lands on a clock that was at zero.
  EXPECT_EQ(timetics, 720);
  EXPECT_EQ(numlivingmonsters, 1);
  // The clock stands still for the rest of the pause.
  while (train.timeover > 1) game_run_logic_frame();
  EXPECT_EQ(timetics, 720);
}

// The fire code picks the flight direction from a table: only 1 to 4 may come.
TEST_F(Acorns, AFireCodeOutsideTheTableIsAFault) {
  // EXPECT_DEATH runs each call in a child process. The pattern must match the assertion's report
  // text exactly.
  for (int code : {0, 5, -1})
    EXPECT_DEATH(throwbullet(code), failed_assertion("code >= 1 && code <= 4")) << code;
}

}  // namespace
