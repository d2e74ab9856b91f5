// Level flow: a new level finds its start tile and resets the records, a
// replay keeps the field, themes alternate per level, and the record checks
// name what they found broken.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "colors.h"
#include "crandom.h"
#include "ctimer.h"
#include "field.h"
#include "game.h"
#include "pixels.h"
#include "sound.h"
#include "support.h"

namespace {

using Markers = std::vector<std::pair<int, int>>;  // (row, column) in a segment, 0..15
using Quarters = std::array<int, 4>;               // segment number of each quarter

// A segment of open ground with one straight track across row 8 and start
// markers where asked.
std::string segment_text(const Markers &markers) {
  // The text is 16 lines of 16 characters, each ended by a newline. Row 8 is all track, so a
  // marker placed on row 8 replaces a track character.
  std::vector<std::string> rows(16, std::string(16, '.'));
  rows[8] = std::string(16, '-');
  for (auto [r, c] : markers) rows[r][c] = '$';
  std::string text;
  for (const std::string &r : rows) text += r + "\n";
  return text;
}

// The random draws of the level assembly come first, one per quarter; find
// a clock value that makes them pick the given segments, and leave the
// generator about to be seeded with it.
uint64_t fake_now;
// SetUp installs this as the game clock, so every clock read returns whatever seed_for last stored
// in fake_now.
uint64_t fake_clock() { return fake_now; }

// Tries clock values 1, 2, 3 and so on, resetting the generator before each try. It stops at the
// first value whose four draws of rnd(segments) + 1 equal the wanted segment numbers in quarter
// order.
void seed_for(const Quarters &quarters, int segments) {
  for (fake_now = 1;; fake_now++) {
    crandom_reset();
    bool match = true;
    for (int q = 0; q < 4 && match; q++) match = rnd(segments) + 1 == quarters[q];
    if (match) break;
  }
  // Reset once more, so that newlevel's draws repeat the matched sequence from its start.
  crandom_reset();
}

// Field coordinates are one-based, running from 1 to FIELD_HEIGHT and from 1 to FIELD_WIDTH.
bool any_start_marker() {
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++)
      if (field_get(y, x) == TILE_START) return true;
  return false;
}

class LevelFlow : public ::testing::Test {
 protected:
  // The title-screen flag starts at 1 so that the tests can see newlevel clear it and restartlevel
  // leave it. dir.enter() makes the relative data/ and log.txt paths resolve inside the temporary
  // directory.
  void SetUp() override {
    pixels::init_library();
    sounddisabled = 1;
    ctimer_set_clock(fake_clock);
    reset_colors();
    titlescreen = 1;
    dir.enter();
  }
  // Puts the real clock back, so that later suites do not read fake_now.
  void TearDown() override { ctimer_set_clock(nullptr); }

  // Segment i of the list becomes file Seg-(i+1), which is the number a quarter's draw refers to.
  void write_segments(const std::vector<Markers> &segments) {
    for (size_t i = 0; i < segments.size(); i++)
      dir.write("data/Seg-" + std::to_string(i + 1), segment_text(segments[i]));
  }

  // Leftovers of an earlier level that a new start must not keep.
  void dirty_the_records() {
    // Compared with the freshly placed train, which train_just_placed_on checks, every field here
    // differs in every case. For example, hdir is -1 instead of 1, crashed is 1 instead of 0,
    // steps is 5 instead of 0, loaded is 0 instead of 1, and timeover is 300 instead of 0. A reset
    // that missed any single field would therefore show.
    train = {7, 9, -1, 0, 0, 1, 5, 1, 1, 0, 7, 9, 300};
    numbullets = 7;
    bullets[0] = {3, 3, 1, 0, 1, 2};
    timetics = 5;
    game_set_tics(17);
  }

  TempDir dir;
};

::testing::AssertionResult train_just_placed_on(int y, int x) {
  // A placed train heads with hdir 1 and vdir 1, has turnpref 1, is loaded, and has its start
  // equal to its position. The memcmp covers the whole record; the message lists every field only
  // to tell which one differed.
  const train_rec expected = {y, x, 1, 1, 1, 0, 0, 0, 0, 1, y, x, 0};
  if (memcmp(&train, &expected, sizeof train) == 0) return ::testing::AssertionSuccess();
  const train_rec &t = train;
  return ::testing::AssertionFailure()
         << "train is y " << t.y << " x " << t.x << " hdir " << t.hdir << " vdir " << t.vdir
         << " turnpref " << t.turnpref << " crashed " << t.crashed << " steps " << t.steps
         << " teleported " << t.teleported << " reflected " << t.reflected << " loaded "
         << t.loaded << " start " << t.starty << "," << t.startx << " timeover " << t.timeover;
}

TEST_F(LevelFlow, NewLevelStartsOnTheTopmostLeftmostMarkerAndTurnsEveryMarkerIntoAReflector) {
  struct Case {
    const char *what;
    std::vector<Markers> segments;
    Quarters quarters;
    int start_y, start_x;
  };
  // Quarter q's segment tile (r, c) lands on field tile (top[q] + r, left[q] + c), with the
  // quarters ordered top-left, top-right, bottom-left, bottom-right.
  const Markers none, corners = {{0, 15}, {15, 0}}, last = {{15, 15}};
  // For "top right corner", segment 2 sits in quarter 1. Its marker (0, 15) becomes (1, 32) and
  // its marker (15, 0) becomes (16, 17). Row 1 is the topmost, so the start is (1, 32).
  const Case cases[] = {
      {"one marker, four times", {last}, {1, 1, 1, 1}, 16, 16},
      {"leftmost of the top row wins", {Markers{{0, 5}, {0, 2}, {3, 0}}}, {1, 1, 1, 1}, 1, 3},
      {"top row wins over left column", {Markers{{4, 0}, {2, 12}, {2, 11}}}, {1, 1, 1, 1}, 3, 12},
      {"only in the last row and column", {none, corners, last}, {1, 1, 1, 3}, 32, 32},
      {"top right corner", {none, corners, last}, {1, 2, 1, 1}, 1, 32},
      {"upper marker of the lower half", {none, corners, last}, {1, 1, 3, 2}, 17, 32},
      {"first quarter before the last", {none, corners, last}, {3, 1, 1, 3}, 16, 16},
      {"left of the lower half", {none, corners, last}, {1, 1, 2, 3}, 17, 16},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten each case, because each case has its own segment set.
    write_segments(c.segments);
    seed_for(c.quarters, (int)c.segments.size());
    // Dirtied after the files are written and the seed is chosen, so that only newlevel can undo
    // it.
    dirty_the_records();

    newlevel();

    // Fatal if the draws picked other segments, because every expected position below assumes
    // these quarters.
    ASSERT_EQ(Quarters({field_segments[0], field_segments[1], field_segments[2],
                        field_segments[3]}),
              c.quarters);
    EXPECT_TRUE(train_just_placed_on(c.start_y, c.start_x));
    // The field is the four segments, every marker now a reflector.
    static const int top[4] = {1, 1, 17, 17}, left[4] = {1, 17, 1, 17};
    for (int q = 0; q < 4; q++) {
      // The expected tiles are the segment text with its newlines dropped and each '$' shown as
      // '@'. Tile i is row i / 16 and column i % 16. For example, i = 17 in quarter 3 is field
      // tile (18, 18).
      std::string text = segment_text(c.segments[c.quarters[q] - 1]);
      std::string tiles;
      for (char ch : text)
        if (ch != '\n') tiles += ch == '$' ? '@' : ch;
      for (int i = 0; i < 256; i++)
        ASSERT_EQ(symbols[field_get(top[q] + i / 16, left[q] + i % 16)], tiles[i])
            << "quarter " << q << " tile " << i;
    }
    // A replay puts the train back on its start, so no start tile may survive as a marker.
    EXPECT_FALSE(any_start_marker());
    // Everything else starts afresh.
    EXPECT_EQ(numbullets, 0);
    EXPECT_EQ(timetics, 3600);
    EXPECT_EQ(game_tics(), 0);
    EXPECT_EQ(titlescreen, 0);
    EXPECT_EQ(nummonsters, 16);
    EXPECT_EQ(numlivingmonsters, 16);
    // Removed so that a later case writing fewer segments does not leave these two files from a
    // three-segment case in data/.
    std::remove("data/Seg-2");
    std::remove("data/Seg-3");
  }
}

TEST_F(LevelFlow, ReplayKeepsTheFieldAndSendsTheTrainBackFromItsStart) {
  // The one segment fills all four quarters. Its marker (3, 4) maps to (4, 5) in the top-left
  // quarter, and that is the topmost, leftmost of the four.
  write_segments({Markers{{3, 4}}});
  newlevel();
  const int start_y = train.y, start_x = train.x;
  ASSERT_EQ(start_y, 4);
  ASSERT_EQ(start_x, 5);
  std::vector<int32_t> before(field, field + FIELD_HEIGHT * FIELD_WIDTH);
  const int theme = lasttheme;
  // The log is kept to show that the replay assembles nothing new.
  const std::string log = dir.read("log.txt");

  // The player turned left, the train wandered off and ran out of time.
  train.y = 9;
  train.x = 20;
  train.vdir = 0;
  train.hdir = 0;
  train.turnpref = 0;
  train.crashed = 1;
  train.steps = 6;
  train.loaded = 0;
  train.timeover = 1;
  numbullets = 3;
  bullets[2] = {8, 8, 0, 1, 1, 4};
  timetics = 0;
  game_set_tics(40);
  // One monster is killed and the living count lowered, so the replay must revive all 16.
  monsters[0].alive = 0;
  numlivingmonsters = 2;
  titlescreen = 1;  // not the replay's business

  restartlevel();

  EXPECT_TRUE(train_just_placed_on(start_y, start_x));
  EXPECT_EQ(std::vector<int32_t>(field, field + FIELD_HEIGHT * FIELD_WIDTH), before);
  // The start tile was already turned into a reflector by newlevel, and the replay keeps it that
  // way.
  EXPECT_EQ(field_get(start_y, start_x), TILE_REFLECTOR);
  EXPECT_EQ(dir.read("log.txt"), log);  // no new assembly
  EXPECT_EQ(lasttheme, theme);
  EXPECT_EQ(titlescreen, 1);
  EXPECT_EQ(numbullets, 0);
  EXPECT_EQ(timetics, 3600);
  EXPECT_EQ(game_tics(), 0);
  EXPECT_EQ(nummonsters, 16);
  EXPECT_EQ(numlivingmonsters, 16);
  // Each monster must be alive and standing on an empty tile.
  for (int i = 0; i < nummonsters; i++) {
    EXPECT_EQ(monsters[i].alive, 1) << i;
    EXPECT_EQ(field_get(monsters[i].y, monsters[i].x), TILE_EMPTY) << i;
  }
}

// One logic step with one key press in it, which it must read.
void press(int scancode) {
  // Queue entries carry the scancode shifted left by 8 bits. The assertion that the queue is empty
  // afterwards proves the step consumed the key.
  key_queue.push_back(scancode << 8);
  game_run_logic_frame();
  ASSERT_TRUE(key_queue.empty());
}

TEST_F(LevelFlow, ThemesAlternatePerLevelAndAGameFromTheTitleStartsWithThemeZero) {
  write_segments({Markers{{0, 0}}});
  use_key_queue();
  struct Step {
    const char *what;
    void (*act)();
    int theme;  // -1: none, back on the title screen
  };
  const Step steps[] = {
      {"space on the title screen", [] { press(KEY_SPACE); }, 0},
      {"second level", newlevel, 1},
      {"replay after time over", restartlevel, 1},
      {"third level", newlevel, 0},
      {"fourth level", newlevel, 1},
      {"escape to the title", [] { press(KEY_ESC); }, -1},
      {"space again", [] { press(KEY_SPACE); }, 0},
  };
  // Indexed by theme: theme 0 expects background 1 and theme 1 expects background 0.
  const int view_backgrounds[2] = {1, 0};  // blue, black
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(lasttheme, s.theme);
    // The title screen is showing exactly in the step marked theme -1.
    EXPECT_EQ(titlescreen, s.theme == -1 ? 1 : 0);
    if (s.theme >= 0) {
      EXPECT_EQ(view_bg, view_backgrounds[s.theme]);
    }
  }
}

TEST_F(LevelFlow, FieldWithoutStartMarkerStopsNamingItsSegments) {
  // None of the three segments has a marker, so no start tile can be found. The exit message must
  // list the drawn segments in quarter order.
  write_segments({Markers{}, Markers{}, Markers{}});
  seed_for({3, 1, 2, 1}, 3);
  EXPECT_EXIT(newlevel(), ::testing::ExitedWithCode(1),
              "Zorv Tivorak: .*segments 3, 1, 2 and 1");
}

TEST(RecordChecks, NameTheFirstBrokenConditionOfTheCheckedSlot) {
  struct Case {
    // Selects which entry of m[] and b[] the value is written into.
    int field;  // 0 hdir, 1 vdir, 2 steps, 3 x, 4 y
    int value;
    const char *squirrel, *acorn;  // the condition reported, or null: no fault
  };
  // The table shows the bounds. For monster steps, -5 fails while -4 passes. For bullet steps, any
  // negative value fails. For both, 7 passes and 8 fails. For x and y, 0 and 33 fail while 1 and
  // 32 pass.
  const Case cases[] = {
      {0, 2, "monsters[mt].hdir >= -1 && monsters[mt].hdir <= 1",
       "bullets[bt].hdir >= -1 && bullets[bt].hdir <= 1"},
      {0, -2, "monsters[mt].hdir >= -1 && monsters[mt].hdir <= 1",
       "bullets[bt].hdir >= -1 && bullets[bt].hdir <= 1"},
      {1, 2, "monsters[mt].vdir >= -1 && monsters[mt].vdir <= 1",
       "bullets[bt].vdir >= -1 && bullets[bt].vdir <= 1"},
      {1, -2, "monsters[mt].vdir >= -1 && monsters[mt].vdir <= 1",
       "bullets[bt].vdir >= -1 && bullets[bt].vdir <= 1"},
      {2, -5, "monsters[mt].steps >= -MONSTER_WAIT", "bullets[bt].steps >= 0"},
      {2, -4, nullptr, "bullets[bt].steps >= 0"},
      {2, -1, nullptr, "bullets[bt].steps >= 0"},
      {2, 7, nullptr, nullptr},
      {2, 8, "monsters[mt].steps < STEPS_PER_MOVE", "bullets[bt].steps < STEPS_PER_MOVE"},
      {3, 0, "monsters[mt].x == clipx(monsters[mt].x)", "bullets[bt].x == clipx(bullets[bt].x)"},
      {3, 33, "monsters[mt].x == clipx(monsters[mt].x)", "bullets[bt].x == clipx(bullets[bt].x)"},
      {3, 32, nullptr, nullptr},
      {4, 0, "monsters[mt].y == clipx(monsters[mt].y)", "bullets[bt].y == clipx(bullets[bt].y)"},
      {4, 33, "monsters[mt].y == clipx(monsters[mt].y)", "bullets[bt].y == clipx(bullets[bt].y)"},
      {4, 1, nullptr, nullptr},
  };
  const int slot = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "field " << c.field << " = " << c.value);
    // Slot 2 is broken throughout: only the slot asked about is checked.
    monsters[2] = {0, 40, 9, 9, 1, 99};
    bullets[2] = {0, 40, 9, 9, 1, 99};
    // This baseline passes both checks, as the cases with null conditions show. Each case
    // therefore breaks exactly one field.
    monsters[slot] = {5, 5, 0, 1, 1, 0};
    bullets[slot] = {5, 5, 0, 1, 1, 0};
    int *m[] = {&monsters[slot].hdir, &monsters[slot].vdir, &monsters[slot].steps,
                &monsters[slot].x, &monsters[slot].y};
    int *b[] = {&bullets[slot].hdir, &bullets[slot].vdir, &bullets[slot].steps, &bullets[slot].x,
                &bullets[slot].y};
    *m[c.field] = c.value;
    *b[c.field] = c.value;
    if (c.squirrel)
      EXPECT_DEATH(checkmonstersanity(slot), literally(c.squirrel));
    else
      checkmonstersanity(slot);
    if (c.acorn)
      EXPECT_DEATH(checkbulletsanity(slot), literally(c.acorn));
    else
      checkbulletsanity(slot);
  }
  // Several faults: the first in checking order is reported.
  monsters[slot] = {40, 5, 0, 1, 1, 9};
  EXPECT_DEATH(checkmonstersanity(slot), literally("monsters[mt].steps < STEPS_PER_MOVE"));
  bullets[slot] = {5, 40, 2, 1, 1, -1};
  // The pattern matches anywhere in the death message, so the first half of the hdir condition is
  // enough.
  EXPECT_DEATH(checkbulletsanity(slot), literally("bullets[bt].hdir >= -1"));
}

}  // namespace
