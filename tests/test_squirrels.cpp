// Squirrels: the open-ground count, the occupancy test, placement and the squirrel phase.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "crandom.h"
#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "sound.h"
#include "support.h"

namespace {

// --- Fixtures ---------------------------------------------------------------

// Draws rows of tile characters with their top-left corner at (top, left),
// wrapping at the edges.
void draw(int top, int left, std::initializer_list<const char *> rows) {
  // Rows go downward from top, one string per row; each character becomes a tile through tile_code
  // and both coordinates pass through clipy and clipx, so a drawing placed at row 32, column 32
  // continues in row 1 and column 1.
  int y = top;
  for (const char *row : rows) {
    for (int i = 0; row[i]; i++) field_set(clipy(y), clipx(left + i), tile_code(row[i]));
    y++;
  }
}

// Size of the open region around a tile, by a breadth-first walk that knows
// nothing of the game's bounded count.
int region_size(int y, int x) {
  // A start that is not open ground has no region, the same 0 that openingsize is expected to give
  // for a track tile.
  if (field_get(y, x) != TILE_EMPTY) return 0;
  std::vector<bool> seen(FIELD_WIDTH * FIELD_HEIGHT);
  std::vector<std::pair<int, int>> todo{{y, x}};
  // The start is marked before the walk so that a wrap back onto it cannot count it twice; seen is
  // indexed from 1-based field coordinates as (y - 1) * FIELD_WIDTH + x - 1.
  seen[(y - 1) * FIELD_WIDTH + x - 1] = true;
  int n = 0;
  while (!todo.empty()) {
    // Taking from the back makes the walk depth-first; the count does not depend on the order,
    // only on each tile being pushed once.
    auto [cy, cx] = todo.back();
    todo.pop_back();
    n++;
    const int dy[4] = {-1, 1, 0, 0}, dx[4] = {0, 0, -1, 1};
    for (int d = 0; d < 4; d++) {
      // Neighbours wrap through clipy and clipx, so a region joins across the edges just as the
      // wrap tests below expect of openingsize.
      int ny = clipy(cy + dy[d]), nx = clipx(cx + dx[d]);
      int k = (ny - 1) * FIELD_WIDTH + nx - 1;
      if (seen[k] || field_get(ny, nx) != TILE_EMPTY) continue;
      seen[k] = true;
      todo.push_back({ny, nx});
    }
  }
  return n;
}

class Squirrels : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sound is off and recorded, and the clock is fixed, so the rnd draws of a test follow from
    // the value given to fix_clock; tests replay a sequence by calling fix_clock twice with the
    // same value.
    sounddisabled = 1;
    record_sounds();
    fix_clock(12345);
    // Each test starts on a wholly open field with an empty monster table and no bullets.
    fill_field(TILE_EMPTY);
    nummonsters = numlivingmonsters = numbullets = 0;
    // A hang is a failure too: placement must not loop for ever.
    alarm(120);
  }
  void TearDown() override {
    // Cancel the pending alarm so it cannot end a later test, stop recording sounds and give
    // ctimer_set_clock no clock.
    alarm(0);
    stop_recording_sounds();
    ctimer_set_clock(nullptr);
  }
};

// --- openingsize -------------------------------------------------------------

TEST_F(Squirrels, OpeningSizeIsZeroForNoBudgetOrNoGroundAndLeavesTheNextSearchIntact) {
  fill_field(TILE_DASH);
  // Dash everywhere but the drawn 3 by 3: eight open tiles joined to each other around the track
  // tile, not through it.
  draw(10, 10, {"...", ".|.", "..."});  // a ring of 8 around a track tile
  EXPECT_EQ(openingsize(10, 10, 100), 8);
  // A budget of 0 gives 0 even on open ground; (11, 11) is the track tile and (1, 1) a dash.
  EXPECT_EQ(openingsize(10, 10, 0), 0);
  EXPECT_EQ(openingsize(11, 11, 100), 0);  // the track tile in the middle
  EXPECT_EQ(openingsize(1, 1, 5), 0);
  // Had either call above started a search of its own, or left one marked as
  // running, this count would find the tiles marked by an earlier search.
  EXPECT_EQ(openingsize(12, 12, 100), 8);
  // Another tile of the ring finds the same eight; a budget of exactly 8 still gives 8, and 5 caps
  // the count at 5.
  EXPECT_EQ(openingsize(10, 11, 100), 8);
  EXPECT_EQ(openingsize(10, 11, 8), 8);
  EXPECT_EQ(openingsize(10, 11, 5), 5);
}

TEST_F(Squirrels, OpeningSizeIsTheSmallerOfBudgetAndRegion) {
  // Random fields of every density, compared tile by tile with a plain flood fill.
  std::mt19937 gen(7);
  // 1024 is the whole 32 by 32 field, so at 100 % open only the budget limits the count.
  const int budgets[] = {1, 2, 3, 4, 7, 16, 100, 1024};
  for (int percent : {30, 55, 70, 100}) {
    // Each density rewrites every tile, so no open tile survives from the previous density.
    for (int y = 1; y <= FIELD_HEIGHT; y++)
      for (int x = 1; x <= FIELD_WIDTH; x++)
        field_set(y, x, (int)(gen() % 100) < percent ? TILE_EMPTY : TILE_PLUS);
    for (int k = 0; k < 300; k++) {
      int y = (int)(gen() % 32) + 1, x = (int)(gen() % 32) + 1;
      int budget = budgets[gen() % std::size(budgets)];
      ASSERT_EQ(openingsize(y, x, budget), std::min(budget, region_size(y, x)))
          << percent << "% open, tile " << y << "," << x << ", budget " << budget;
    }
  }
}

TEST_F(Squirrels, OpeningSizeWrapsAcrossRowAndColumn32) {
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> open;
    int y, x, expected;
  };
  // The corners meet through the wrap: (1, 1) touches (1, 32) across the side edges and (32, 1)
  // across the top and bottom, so all four form one region. Positions 0 and 33 are expected to
  // wrap to 32 and 1 before counting, landing on (32, 1) and (1, 32).
  const Case cases[] = {
      {"four corners", {{1, 1}, {1, 32}, {32, 1}, {32, 32}}, 32, 32, 4},
      {"across the bottom edge", {{31, 5}, {32, 5}, {1, 5}, {2, 5}}, 2, 5, 4},
      {"across the right edge", {{7, 31}, {7, 32}, {7, 1}}, 7, 1, 3},
      {"position given outside the field", {{32, 1}, {32, 2}}, 0, 33, 2},
      {"position given outside the field", {{1, 32}, {2, 32}}, 33, 0, 2},
  };
  for (const Case &c : cases) {
    // Each case starts from an all-bar field so tiles opened by the previous case cannot join its
    // region.
    fill_field(TILE_BAR);
    for (auto [y, x] : c.open) field_set(y, x, TILE_EMPTY);
    EXPECT_EQ(openingsize(c.y, c.x, 100), c.expected) << c.what;
  }
  // A whole row of open ground wraps into a ring of 32.
  fill_field(TILE_BAR);
  // Row 32 opened end to end: column 32 joins column 1, rows 31 and 1 stay bar, so the region is
  // the row's 32 tiles.
  draw(32, 1, {"................................"});
  EXPECT_EQ(openingsize(32, 17, 1000), 32);
  fill_field(TILE_EMPTY);
  // With the whole field open the count is the full 1024 for a budget of 1024, and stops at 1023
  // for one less.
  EXPECT_EQ(openingsize(32, 32, 1024), 1024);
  EXPECT_EQ(openingsize(32, 32, 1023), 1023);
}

// --- monsterinspot -----------------------------------------------------------

TEST_F(Squirrels, OccupancyOfWaitingMovingDyingAndGoneSquirrels) {
  struct Case {
    const char *what;
    std::vector<monster_rec> table;
    int y, x, except, expected;
  };
  // The fifth argument of squirrel is steps and the sixth, where given, alive: -2 waiting, -1 just
  // placed, 0 setting out and 7 on the way, all heading right.
  const monster_rec waiting = squirrel(5, 5, 0, 1, -2);
  const monster_rec placed = squirrel(5, 5, 0, 1, -1);
  const monster_rec setting_out = squirrel(5, 5, 0, 1, 0);
  const monster_rec arriving = squirrel(5, 5, 0, 1, 7);
  // Read off the cases: any squirrel not gone claims its own tile, and one with steps of 0 or more
  // also the wrapped tile ahead; dying ones (negative alive) still claim, gone ones (alive 0) do
  // not; the lowest claiming slot is returned, and except skips that one slot only.
  const Case cases[] = {
      {"waiting: its tile", {waiting}, 5, 5, -1, 0},
      {"waiting: not the tile ahead", {waiting}, 5, 6, -1, -1},
      {"just placed: not the tile ahead", {placed}, 5, 6, -1, -1},
      {"setting out: its tile", {setting_out}, 5, 5, -1, 0},
      {"setting out: the tile ahead", {setting_out}, 5, 6, -1, 0},
      {"arriving: the tile ahead", {arriving}, 5, 6, -1, 0},
      {"moving: no other neighbour", {arriving}, 6, 5, -1, -1},
      {"moving: not the tile behind", {arriving}, 5, 4, -1, -1},
      {"dying on its tile", {squirrel(5, 5, 0, 1, -3, -2)}, 5, 5, -1, 0},
      {"dying on the way", {squirrel(5, 5, 1, 0, 3, -1)}, 6, 5, -1, 0},
      {"gone", {squirrel(5, 5, 0, 1, 3, 0)}, 5, 5, -1, -1},
      {"gone, then one behind it", {squirrel(5, 5, 0, 1, 3, 0), waiting}, 5, 5, -1, 1},
      {"except leaves out its slot", {waiting}, 5, 5, 0, -1},
      {"except leaves out only its slot", {setting_out, squirrel(5, 7, 0, -1, 2)}, 5, 6, 0, 1},
      {"first slot wins: standing", {squirrel(1, 1, 1, 0, -1), squirrel(5, 6, 1, 0, -2),
                                     setting_out}, 5, 6, -1, 1},
      {"first slot wins: moving in", {setting_out, squirrel(5, 6, 1, 0, -2)}, 5, 6, -1, 0},
      {"destination across the bottom edge", {squirrel(32, 9, 1, 0, 2)}, 1, 9, -1, 0},
      {"destination across the left edge", {squirrel(9, 1, 0, -1, 0)}, 9, 32, -1, 0},
  };
  for (const Case &c : cases) {
    // The table is rebuilt per case so each case sees only its own squirrels.
    nummonsters = 0;
    for (const monster_rec &m : c.table) monsters[nummonsters++] = m;
    EXPECT_EQ(monsterinspot(c.y, c.x, c.except), c.expected) << c.what;
  }
}

TEST_F(Squirrels, OccupancyLooksOnlyAtSlotsInUse) {
  set_squirrels({squirrel(3, 3, 0, 1, -1)});
  // set_squirrels left one slot in use, so slot 1 lies outside the table even though it holds a
  // squirrel.
  monsters[1] = squirrel(8, 8, 0, 1, -1);  // left over beyond nummonsters
  EXPECT_EQ(monsterinspot(8, 8, -1), -1);
  // The destination is given even for a squirrel that has not set out: (3, 3) heading right gives
  // (3, 4).
  EXPECT_EQ(monsterdsty(0), 3);
  EXPECT_EQ(monsterdstx(0), 4);
}

// --- Placement ---------------------------------------------------------------

struct Placed {
  int y, x, vdir, hdir;
  // Defaulted equality lets whole vectors of placements be compared by EXPECT_EQ, field by field.
  bool operator==(const Placed &) const = default;
};

// Placement as described for the game, run on the same generator: row, then
// column; a refused opening draws rnd(8) and lowers the need on a 0; a
// placed squirrel draws rnd(4) for its heading (left, right, up, down).
std::vector<Placed> model_placement(int n, std::vector<int> *needs = nullptr) {
  std::vector<Placed> out;
  // The need is the smallest open region a squirrel may be put in; it starts at 3 and can only
  // fall.
  int need = 3;
  for (long attempt = 0; (int)out.size() < n; attempt++) {
    // A bound so that a fixture with too little ground fails instead of looping.
    if (attempt > 10000000) {
      ADD_FAILURE() << "model placement does not end";
      break;
    }
    // Row before column: the model must draw in the same order as setup_monsters, since both take
    // from the one generator.
    int y = rnd(32) + 1;
    int x = rnd(32) + 1;
    // Occupied or already taken tiles are skipped without a further draw; only a refused opening
    // draws rnd(8).
    if (field_get(y, x) != TILE_EMPTY) continue;
    if (std::any_of(out.begin(), out.end(), [&](const Placed &p) { return p.y == y && p.x == x; }))
      continue;
    // A region smaller than the need draws rnd(8) and lowers the need by one on a 0, so on a field
    // of single-tile pockets it can fall to 1.
    if (region_size(y, x) < need) {
      if (rnd(8) == 0) need--;
      continue;
    }
    // The heading draw indexes left, right, up, down in that order; Placed holds vdir before hdir,
    // so {0, -1} is left.
    const Placed headings[4] = {{y, x, 0, -1}, {y, x, 0, 1}, {y, x, -1, 0}, {y, x, 1, 0}};
    out.push_back(headings[rnd(4)]);
    // Recording the need at each placement lets the caller see whether the lowering branch ever
    // ran.
    if (needs) needs->push_back(need);
  }
  return out;
}

std::vector<Placed> placed_squirrels() {
  std::vector<Placed> out;
  for (int i = 0; i < nummonsters; i++) {
    // A fresh placement is living (alive 1) at steps -1, the state the occupancy cases call just
    // placed.
    EXPECT_EQ(monsters[i].alive, 1);
    EXPECT_EQ(monsters[i].steps, -1);
    out.push_back({monsters[i].y, monsters[i].x, monsters[i].vdir, monsters[i].hdir});
  }
  return out;
}

// Open ground in pockets of one and two tiles, and one larger region.
void pocket_field() {
  fill_field(TILE_PLUS);
  // Single open tiles at every fourth row and column from 2 to 30: 64 pockets of one, each
  // surrounded by plus.
  for (int y = 2; y <= 30; y += 4)
    for (int x = 2; x <= 30; x += 4) field_set(y, x, TILE_EMPTY);
  // Pairs at rows and columns 4, 12, 20 and 28, rows with no single tiles, so each pair is a
  // region of two.
  for (int y = 4; y <= 28; y += 8)
    for (int x = 4; x <= 28; x += 8) draw(y, x, {".."});
  // A 2 by 3 block at rows 29 and 30, columns 25 to 27, takes in the single tile at (30, 26) and
  // forms the one region of six.
  draw(29, 25, {"...", "..."});
}

TEST_F(Squirrels, PlacementDrawsRowColumnThenOpeningOrHeading) {
  struct Fixture {
    const char *what;
    void (*make)();
  };
  const Fixture fixtures[] = {
      {"open field", [] { fill_field(TILE_EMPTY); }},
      {"pockets", pocket_field},
      {"diagonal tracks", [] {
         fill_field(TILE_EMPTY);
         // Two wrapping diagonals of backslash track, the second shifted 16 columns.
         for (int i = 1; i <= 32; i++) field_set(i, i, TILE_BACKSLASH);
         for (int i = 1; i <= 32; i++) field_set(i, clipx(i + 16), TILE_BACKSLASH);
       }},
  };
  bool saw_lowered_need = false;
  for (const Fixture &f : fixtures) {
    f.make();
    for (uint64_t t : {1ull, 99ull, 123456789ull, 0x7fffffffull, 1700000000123456ull}) {
      fix_clock(t);
      std::vector<int> needs;
      // The model runs first on clock t; the draw taken after it marks where its sequence ended.
      std::vector<Placed> expected = model_placement(16, &needs);
      for (int need : needs) saw_lowered_need |= need < 3;
      int after_model = rnd(1000000);
      // The same clock again, so setup_monsters meets the draws the model met.
      fix_clock(t);
      setup_monsters(16);
      EXPECT_EQ(nummonsters, 16);
      EXPECT_EQ(numlivingmonsters, 16);
      EXPECT_EQ(placed_squirrels(), expected) << f.what << ", clock " << t;
      // Not one draw more or less than the model.
      EXPECT_EQ(rnd(1000000), after_model) << f.what << ", clock " << t;
    }
  }
  // Without a lowered need somewhere, the rnd(8) branch of the model would never be checked
  // against the game.
  EXPECT_TRUE(saw_lowered_need) << "the fixtures never made placement lower its need";
}

TEST_F(Squirrels, PlacementRefusesASmallPocketWhileTheNeedIsThree) {
  for (uint64_t t : {5ull, 77ull, 31337ull, 424242ull}) {
    // Find the first tile that placement will try, and make it a pocket.
    fix_clock(t);
    // After fix_clock(t) the first two draws are the row and column setup_monsters tries first.
    int y = rnd(32) + 1;
    int x = rnd(32) + 1;
    for (const char *pocket : {".", ".."}) {
      fill_field(TILE_EMPTY);
      // Dashes above, to the left, below and just after the pocket make it, on the otherwise open
      // field, a region of exactly its own length, 1 or 2.
      draw(y - 1, x - 1, {"----", "-", "----"});
      draw(y, x, {pocket});
      draw(y, x + (int)strlen(pocket), {"-"});
      ASSERT_EQ(region_size(y, x), (int)strlen(pocket));
      fix_clock(t);
      setup_monsters(1);
      ASSERT_EQ(nummonsters, 1);
      // With the need at 3 a region of 1 or 2 is refused at the first try, and the squirrel is
      // expected in the large open area instead.
      EXPECT_FALSE(monsters[0].y == y && monsters[0].x == x)
          << "a pocket of " << strlen(pocket) << " taken at the first try, clock " << t;
      EXPECT_GE(region_size(monsters[0].y, monsters[0].x), 3);
    }
  }
}

TEST_F(Squirrels, PlacementLowersItsNeedUntilThePocketsFit) {
  struct Case {
    const char *what;
    int width;  // of every pocket
  };
  for (const Case &c : {Case{"single tiles", 1}, Case{"pairs", 2}}) {
    fill_field(TILE_BAR);
    // Bar everywhere but 20 pockets, one bar between pockets and a bar row between rows, so no
    // region reaches 3 and the need must fall before 16 fit; single tiles fill row 2 at columns 2
    // to 30 (15) and 5 more in row 4, pairs ten per row in rows 2 and 4.
    int pockets = 0;
    for (int y = 2; y <= 32 && pockets < 20; y += 2)
      for (int x = 2; x + c.width <= 32 && pockets < 20; x += c.width + 1, pockets++)
        draw(y, x, {c.width == 1 ? "." : ".."});
    for (uint64_t t : {3ull, 4ull, 5ull}) {
      fix_clock(t);
      setup_monsters(16);
      ASSERT_EQ(nummonsters, 16) << c.what;
      for (int i = 0; i < 16; i++)
        EXPECT_EQ(field_get(monsters[i].y, monsters[i].x), TILE_EMPTY) << c.what;
    }
  }
}

TEST_F(Squirrels, PlacementPutsEverySquirrelOnItsOwnOpenTile) {
  // Exactly sixteen open tiles: every one must be taken once.
  fill_field(TILE_STAR);
  // Rows 31, 32, 1, 2 and columns 31, 32, 1, 2: four 2 by 2 corner blocks that the wrap joins into
  // one region of exactly sixteen.
  draw(31, 31, {"....", "....", "....", "...."});  // wraps into the corners
  for (uint64_t t : {1ull, 2ull, 3ull, 4ull, 5ull, 6ull}) {
    fix_clock(t);
    setup_monsters(16);
    ASSERT_EQ(nummonsters, 16);
    std::vector<std::pair<int, int>> tiles;
    for (int i = 0; i < 16; i++) {
      const monster_rec &m = monsters[i];
      EXPECT_EQ(field_get(m.y, m.x), TILE_EMPTY);
      EXPECT_EQ(std::abs(m.vdir) + std::abs(m.hdir), 1);
      tiles.push_back({m.y, m.x});
    }
    // Sorting brings equal tiles together, so adjacent_find finds any tile given to two squirrels.
    std::sort(tiles.begin(), tiles.end());
    EXPECT_EQ(std::adjacent_find(tiles.begin(), tiles.end()), tiles.end()) << "clock " << t;
  }
}

TEST_F(Squirrels, PlacementOfNoneDrawsNothing) {
  // The squirrel left from before must be cleared by placing none, and no draw may be taken: the
  // next rnd equals the first after fix_clock(8).
  set_squirrels({squirrel(1, 1, 0, 1, -1)});
  fix_clock(8);
  int first = rnd(1000);
  fix_clock(8);
  setup_monsters(0);
  EXPECT_EQ(nummonsters, 0);
  EXPECT_EQ(numlivingmonsters, 0);
  EXPECT_EQ(rnd(1000), first);
}

// A death test without the fixture: 15 open tiles cannot hold 16 squirrels, and setup_monsters is
// expected to exit with status 1 and that message.
TEST(SquirrelsDeathTest, PlacementWithoutEnoughOpenGroundStops) {
  fill_field(TILE_DASH);
  draw(1, 1, {"..............."});  // fifteen
  EXPECT_EXIT(setup_monsters(16), ::testing::ExitedWithCode(1),
              "Not enough open ground on this level for 16 squirrels");
}

TEST(SquirrelsDeathTest, MoreThanTheTableHoldsStops) {
  fill_field(TILE_EMPTY);
  // One more squirrel than MAXMONSTERS is refused the same way, on an open field.
  EXPECT_EXIT(setup_monsters(MAXMONSTERS + 1), ::testing::ExitedWithCode(1), "Too many monsters");
}

// --- The squirrel phase ------------------------------------------------------

// No squirrel on anything but open ground, no two on one tile or heading for
// one, and no squirrel heading for a tile another stands on.
void expect_apart(int phase) {
  std::vector<std::pair<int, int>> claimed;
  for (int i = 0; i < nummonsters; i++) {
    const monster_rec &m = monsters[i];
    // Gone squirrels (alive 0) claim nothing; dying ones still do.
    if (m.alive == 0) continue;
    ASSERT_EQ(field_get(m.y, m.x), TILE_EMPTY) << "squirrel " << i << ", phase " << phase;
    claimed.push_back({m.y, m.x});
    // A squirrel on its way (steps 0 or more) also claims its destination, which must be open
    // ground too.
    if (m.steps >= 0) {
      ASSERT_EQ(field_get(monsterdsty(i), monsterdstx(i)), TILE_EMPTY)
          << "squirrel " << i << ", phase " << phase;
      claimed.push_back({monsterdsty(i), monsterdstx(i)});
    }
  }
  std::sort(claimed.begin(), claimed.end());
  auto twice = std::adjacent_find(claimed.begin(), claimed.end());
  // An ASSERT in a void helper only returns from it; the caller wraps the call in
  // ASSERT_NO_FATAL_FAILURE to end the test.
  ASSERT_EQ(twice, claimed.end()) << "tile " << twice->first << "," << twice->second
                                  << " claimed twice, phase " << phase;
}

TEST_F(Squirrels, CrowdedSquirrelsNeverMeetAndNeverLeaveOpenGround) {
  // A small open area, cut by tracks and wrapping over both edges, packed full.
  fill_field(TILE_DASH);
  // The 8 by 8 area drawn at row and column 29 wraps over both edges into rows and columns 29 to
  // 32 and 1 to 4.
  const char *area[] = {"........", "..|..-..", "........", ".*....x.",
                        "...##...", "........", "..+.....", "........"};
  for (int r = 0; r < 8; r++) draw(29 + r, 29, {area[r]});
  std::mt19937 gen(99);
  for (uint64_t t : {11ull, 12ull, 13ull}) {
    fix_clock(t);
    // Forty squirrels in fewer than 64 open tiles keep almost every squirrel hemmed in by others.
    setup_monsters(40);
    for (int phase = 1; phase <= 3000; phase++) {
      // A copy of the table before the phase, to compare each squirrel's move with.
      std::vector<monster_rec> before(monsters, monsters + nummonsters);
      movemonsters();
      ASSERT_NO_FATAL_FAILURE(expect_apart(phase));
      for (int i = 0; i < nummonsters; i++) {
        // One sub-step at a time: a squirrel changes tile only on arrival, by one tile.
        const monster_rec &b = before[i], &m = monsters[i];
        if (b.y != m.y || b.x != m.x) {
          // A tile change is allowed only from the last sub-step, STEPS_PER_MOVE - 1, and only to
          // the wrapped neighbour in its heading.
          ASSERT_EQ(b.steps, STEPS_PER_MOVE - 1);
          ASSERT_EQ(m.y, clipy(b.y + b.vdir));
          ASSERT_EQ(m.x, clipx(b.x + b.hdir));
        }
      }
      // Now and then one is shot; the dying keep blocking until they are gone.
      if (phase % 50 == 0 && numlivingmonsters > 1) {
        // Keeping more than one living squirrel means the level never ends here; alive -3 starts
        // the dying countdown the level-end tests follow.
        int i = (int)(gen() % nummonsters);
        if (monsters[i].alive > 0) {
          monsters[i].alive = -3;
          numlivingmonsters--;
        }
      }
    }
    EXPECT_GT(numlivingmonsters, 0);
  }
}

TEST_F(Squirrels, ABoxedInSquirrelTurnsEverySecondPhaseAndStays) {
  struct Case {
    const char *what;
    int top, left;
    std::initializer_list<const char *> rows;
    std::initializer_list<monster_rec> table;
    int watched;
  };
  // Each case boxes the watched squirrel in, by tracks or by squirrels in a three-tile corridor
  // whose middle one (slot 1) is watched; the second case is drawn at (32, 32) so its centre wraps
  // to (1, 1).
  const Case cases[] = {
      {"by tracks", 10, 10, {"-|-", "|.|", "-|-"}, {squirrel(11, 11, 0, 1, -1)}, 0},
      {"by tracks, across the corner", 32, 32, {"-|-", "|.|", "-|-"},
       {squirrel(1, 1, 1, 0, -1)}, 0},
      {"by squirrels in a corridor", 10, 10, {"-----", "-...-", "-----"},
       {squirrel(11, 11, 0, 1, -1), squirrel(11, 12, 0, -1, -1), squirrel(11, 13, 0, -1, -1)}, 1},
  };
  for (const Case &c : cases) {
    fill_field(TILE_EMPTY);
    draw(c.top, c.left, c.rows);
    set_squirrels(c.table);
    for (uint64_t t : {21ull, 22ull}) {
      fix_clock(t);
      // Every squirrel restarts at steps -1 for each clock so the phase parity checked below holds
      // for both.
      for (int i = 0; i < nummonsters; i++) monsters[i].steps = -1;
      for (int phase = 1; phase <= 200; phase++) {
        monster_rec before = monsters[c.watched];
        movemonsters();
        const monster_rec &m = monsters[c.watched];
        ASSERT_EQ(m.y, before.y) << c.what;
        ASSERT_EQ(m.x, before.x) << c.what;
        bool turned = m.vdir != before.vdir || m.hdir != before.hdir;
        // Placed at -1: it decides in phases 1, 3, 5, ... and pauses between.
        ASSERT_EQ(turned, phase % 2 == 1) << c.what << ", phase " << phase;
        // The decision leaves steps at -2 and the pause brings it back to -1, so the squirrel
        // never reaches 0 and never sets out.
        ASSERT_EQ(m.steps, phase % 2 == 1 ? -2 : -1) << c.what << ", phase " << phase;
        ASSERT_EQ(std::abs(m.vdir) + std::abs(m.hdir), 1);
      }
    }
  }
}

TEST_F(Squirrels, AFreeSquirrelKeepsItsHeadingUnlessTheWhimDrawIsZero) {
  // Headings of the turn draw: 0 down, 1 right, 2 up, 3 left.
  const int turn_v[4] = {1, 0, -1, 0}, turn_h[4] = {0, 1, 0, -1};
  int kept = 0, turned = 0;
  for (uint64_t t = 1; t <= 60; t++) {
    set_squirrels({squirrel(16, 16, 0, -1, -1)});
    fix_clock(t);
    // The model of one phase for a free squirrel heading left at steps -1: a rnd(4) of 0 means a
    // new heading, drawn again until it differs from left, and a wait at -2; any other value keeps
    // left and sets out at steps 0.
    int v = 0, h = -1, steps = 0;
    if (rnd(4) == 0) {
      int r;
      do r = rnd(4);
      while (turn_v[r] == v && turn_h[r] == h);
      v = turn_v[r];
      h = turn_h[r];
      steps = -2;
    }
    // The draw after the model marks where its sequence ended, so a game that draws more or fewer
    // numbers fails the last check.
    int next = rnd(1000000);
    fix_clock(t);
    movemonsters();
    EXPECT_EQ(monsters[0].vdir, v) << "clock " << t;
    EXPECT_EQ(monsters[0].hdir, h) << "clock " << t;
    EXPECT_EQ(monsters[0].steps, steps) << "clock " << t;
    EXPECT_EQ(rnd(1000000), next) << "clock " << t;
    (steps == 0 ? kept : turned)++;
  }
  // Sixty clocks must reach both branches, or the turning draw would go unchecked.
  EXPECT_GT(kept, 0);
  EXPECT_GT(turned, 0);
}

TEST_F(Squirrels, WalkingOffAnEdgeComesInAtTheOther) {
  struct Case {
    int y, x, vdir, hdir, to_y, to_x;
  };
  // Right from column 32 to 1, left from 1 to 32, down from row 32 to 1, up from row 1 to 32.
  const Case cases[] = {
      {5, 32, 0, 1, 5, 1}, {5, 1, 0, -1, 5, 32}, {32, 7, 1, 0, 1, 7}, {1, 7, -1, 0, 32, 7}};
  for (const Case &c : cases) {
    // Open ground only on the tile and across the edge: no other way out.
    fill_field(TILE_BAR);
    field_set(c.y, c.x, TILE_EMPTY);
    field_set(c.to_y, c.to_x, TILE_EMPTY);
    set_squirrels({squirrel(c.y, c.x, c.vdir, c.hdir, -1)});
    int phase = 0;
    // The loop stops at the first tile change; 1000 phases bound a squirrel that never moves.
    while (monsters[0].y == c.y && monsters[0].x == c.x && phase < 1000) {
      movemonsters();
      phase++;
    }
    EXPECT_EQ(monsters[0].y, c.to_y);
    EXPECT_EQ(monsters[0].x, c.to_x);
    // Arrival sets steps to -MONSTER_WAIT.
    EXPECT_EQ(monsters[0].steps, -MONSTER_WAIT);
  }
}

// --- Winning a level in the squirrel phase -----------------------------------

int level_records(const TempDir &dir) { return count_level_records(dir.read("log.txt")); }

TEST_F(Squirrels, TheLevelEndsWhenADyingCountdownRunsOutWithNoneLeftAlive) {
  struct Case {
    const char *what;
    std::vector<monster_rec> table;
    int phases;  // until the new level
    int ender;   // slot whose countdown ends the level
  };
  // Long gone: alive 0, neither living nor counting down.
  const monster_rec far = squirrel(3, 20, 0, 1, -3, 0);  // long gone
  // The sixth argument is the dying countdown, rising by one each phase, so -3 ends in 3 phases,
  // -2 in 2 and -1 in 1; with two dying, slot 2 at -2 reaches 0 before slot 0 at -3 and ends the
  // level.
  const Case cases[] = {
      {"just hit", {squirrel(20, 3, 0, 1, 2, -3)}, 3, 0},
      {"hit, behind a gone one", {far, far, squirrel(20, 3, 0, 1, -4, -3)}, 3, 2},
      {"the older of two dying ones ends it",
       {squirrel(20, 3, 0, 1, -4, -3), far, squirrel(25, 3, 0, 1, -1, -2)}, 2, 2},
      {"countdown nearly out", {far, squirrel(20, 3, 0, 1, -1, -1), far, far}, 1, 1},
  };
  for (const Case &c : cases) {
    TempDir dir;
    // The next level is read from data/Seg-1 in the temporary directory the test has entered.
    dir.write("data/Seg-1", diagonal_segment());
    dir.enter();
    fill_field(TILE_EMPTY);
    nummonsters = 0;
    for (const monster_rec &m : c.table) monsters[nummonsters++] = m;
    // No squirrel is living, so the countdown reaching 0 is what must end the level.
    numlivingmonsters = 0;
    for (int phase = 1; phase < c.phases; phase++) {
      movemonsters();
      // No level record may reach log.txt before the last phase, and the table keeps its size
      // until then.
      ASSERT_EQ(level_records(dir), 0) << c.what << ": ended early, phase " << phase;
      ASSERT_EQ(nummonsters, (int)c.table.size()) << c.what;
    }
    movemonsters();
    ASSERT_EQ(level_records(dir), 1) << c.what;
    // The new level fills the table with SQUIRRELS_PER_LEVEL squirrels, 16 of them living, and
    // resets timetics to LEVEL_TIME.
    EXPECT_EQ(nummonsters, SQUIRRELS_PER_LEVEL);
    EXPECT_EQ(numlivingmonsters, 16) << c.what;
    EXPECT_EQ(field_get(1, 1), TILE_REFLECTOR) << c.what;
    EXPECT_EQ(timetics, LEVEL_TIME) << c.what;
    // The new level's squirrels above the ender's slot took their first sub-step.
    for (int i = 0; i < nummonsters; i++) {
      // The phase goes on over the new table past the ender's slot: slots up to the ender still
      // hold -1 as placed, later ones made their first decision, setting out at 0 or turning at
      // -2.
      if (i <= c.ender)
        EXPECT_EQ(monsters[i].steps, -1) << c.what << ", slot " << i;
      else
        EXPECT_TRUE(monsters[i].steps == 0 || monsters[i].steps == -2)
            << c.what << ", slot " << i << " steps " << monsters[i].steps;
    }
  }
}

TEST_F(Squirrels, AnEmptyCountdownWithSquirrelsStillAliveEndsNothing) {
  TempDir dir;
  dir.write("data/Seg-1", diagonal_segment());
  dir.enter();
  // Slot 0 takes the last step of its countdown while slot 1 lives on, so the countdown runs out
  // without ending the level.
  set_squirrels({squirrel(20, 3, 0, 1, -1, -1), squirrel(9, 9, 0, 1, -4)});
  movemonsters();
  EXPECT_EQ(monsters[0].alive, 0);
  EXPECT_EQ(nummonsters, 2);
  EXPECT_EQ(numlivingmonsters, 1);
  EXPECT_EQ(level_records(dir), 0);
  // Gone for good: it neither moves nor blocks.
  monster_rec gone = monsters[0];
  // Thirty more phases must leave the gone squirrel exactly as it was, and its tile must not count
  // as occupied.
  for (int phase = 0; phase < 30; phase++) movemonsters();
  EXPECT_EQ(monsters[0].y, gone.y);
  EXPECT_EQ(monsters[0].x, gone.x);
  EXPECT_EQ(monsters[0].steps, gone.steps);
  EXPECT_EQ(monsterinspot(20, 3, -1), -1);
}

}  // namespace
