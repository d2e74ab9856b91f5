// Playfield: the wrap rule, the guards of the accessors, and level assembly from segment files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "crandom.h"
#include "ctimer.h"
#include "field.h"
#include "support.h"

namespace {

// --- Wrap rule and accessors -------------------------------------------------

TEST(FieldWrap, ClipxAndClipyFollowTheWrapExamples) {
  struct Case {
    int in, out;
  };
  const Case cases[] = {{1, 1},   {32, 32},  {33, 1},   {64, 32},  {65, 1},
                        {0, 32},  {-1, 31},  {-31, 1},  {-32, 32}, {-33, 31}};
  for (const Case &c : cases) {
    EXPECT_EQ(clipx(c.in), c.out) << "clipx(" << c.in << ")";
    EXPECT_EQ(clipy(c.in), c.out) << "clipy(" << c.in << ")";
  }
}

TEST(FieldWrap, AgreesWithTheModuloFormulaFarFromTheField) {
  for (int n = -200; n <= 200; n++) {
    int expected = ((n - 1) % 32 + 32) % 32 + 1;
    ASSERT_EQ(clipx(n), expected) << n;
    ASSERT_EQ(clipy(n), expected) << n;
  }
}

TEST(FieldAccess, StoresAnyCodeRowByRowAtTheOneBasedPosition) {
  struct Case {
    int y, x, code;
  };
  const Case cases[] = {{1, 1, 7}, {1, 32, -5}, {32, 1, 1234}, {32, 32, 14}, {5, 7, 99}};
  for (const Case &c : cases) {
    field_set(c.y, c.x, c.code);
    EXPECT_EQ(field_get(c.y, c.x), c.code);
    EXPECT_EQ(field[(c.y - 1) * FIELD_WIDTH + (c.x - 1)], c.code) << c.y << "," << c.x;
  }
}

// The accessors test row >= 1, column >= 1, row <= 32, column <= 32, in that
// order, and name the first that fails.
struct Guard {
  int y, x;
  const char *condition;
};
const Guard GUARDS[] = {
    {0, 0, "y >= 1"},       {0, 33, "y >= 1"},   {-7, 5, "y >= 1"},
    {33, 0, "x >= 1"},      {1, 0, "x >= 1"},    {32, -1, "x >= 1"},
    {33, 33, "y <= FIELD_HEIGHT"}, {33, 1, "y <= FIELD_HEIGHT"},
    {1, 33, "x <= FIELD_WIDTH"},   {32, 40, "x <= FIELD_WIDTH"},
};

std::string assertion(const char *condition) {
  return std::string("Assertion `") + condition + "' failed";
}

TEST(FieldAccessDeathTest, GetNamesTheFirstFailedCondition) {
  for (const Guard &g : GUARDS)
    EXPECT_DEATH(field_get(g.y, g.x), assertion(g.condition)) << g.y << "," << g.x;
}

TEST(FieldAccessDeathTest, SetNamesTheFirstFailedCondition) {
  for (const Guard &g : GUARDS)
    EXPECT_DEATH(field_set(g.y, g.x, 0), assertion(g.condition)) << g.y << "," << g.x;
}

// --- Level assembly ------------------------------------------------------------

// Runs in a fresh directory with the generator started from a known clock.
class FieldLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    fix_clock(1000003);
  }
  void TearDown() override {
    ctimer_set_clock(nullptr);
    crandom_reset();
  }

  // The segment numbers that field_load must pick with the generator started
  // from this clock and `count` segments: one rnd(count) + 1 per quarter.
  static std::vector<int> expected_picks(uint64_t clock, int count) {
    fix_clock(clock);
    std::vector<int> picks;
    for (int q = 0; q < 4; q++) picks.push_back(rnd(count) + 1);
    fix_clock(clock);
    return picks;
  }

  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(dir.read("log.txt"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The four segment numbers of the last record in the log.
  std::vector<int> logged_picks() const {
    std::vector<std::string> lines = log_lines();
    std::vector<int> picks;
    for (size_t i = lines.size() - 36; i < lines.size() - 32; i++) picks.push_back(std::stoi(lines[i]));
    return picks;
  }

  TempDir dir;
};

// A segment whose every tile tells which segment it is and where it stood:
// tile (r, c) of segment s is symbols[(r * 16 + c + 5 * s) % 15].
int pattern_code(int s, int r, int c) { return (r * SEGMENT_SIZE + c + 5 * s) % NUM_TILE_CODES; }

std::string pattern_segment(int s, const std::string &line_end = "\n") {
  std::string text;
  for (int r = 0; r < SEGMENT_SIZE; r++) {
    for (int c = 0; c < SEGMENT_SIZE; c++) text += symbols[pattern_code(s, r, c)];
    text += line_end;
  }
  return text;
}

// Checks that quarter q (0..3, in filling order) holds segment s as drawn by
// pattern_segment.
void expect_quarter_holds(int q, int s) {
  const int top = q < 2 ? 1 : 17, left = q % 2 ? 17 : 1;
  int wrong = 0;
  for (int r = 0; r < SEGMENT_SIZE; r++)
    for (int c = 0; c < SEGMENT_SIZE; c++)
      wrong += field_get(top + r, left + c) != pattern_code(s, r, c);
  EXPECT_EQ(wrong, 0) << "quarter " << q + 1 << " should hold segment " << s;
}

TEST_F(FieldLoad, EachQuarterGetsTheSegmentItsDrawPicksInOrder) {
  for (int s = 1; s <= 4; s++) dir.write("data/Seg-" + std::to_string(s), pattern_segment(s));
  // Order and placement only show in a level whose quarters all differ, so
  // go on through clocks until at least one such level has been checked.
  int runs = 0, all_different = 0;
  for (uint64_t clock = 1; runs < 8 || (!all_different && runs < 400); clock += 7919, runs++) {
    std::vector<int> picks = expected_picks(clock, 4);
    field_load();
    ASSERT_EQ(logged_picks(), picks) << "clock " << clock;
    for (int q = 0; q < 4; q++) {
      EXPECT_EQ(field_segments[q], picks[q]);
      expect_quarter_holds(q, picks[q]);
    }
    std::vector<int> sorted = picks;
    std::sort(sorted.begin(), sorted.end());
    all_different += sorted == std::vector<int>{1, 2, 3, 4};
  }
  EXPECT_GT(all_different, 0);
}

TEST_F(FieldLoad, TheSameClockGivesTheSameLevel) {
  for (int s = 1; s <= 4; s++) dir.write("data/Seg-" + std::to_string(s), pattern_segment(s));
  fix_clock(987654321);
  field_load();
  std::vector<int32_t> first(field, field + FIELD_WIDTH * FIELD_HEIGHT);
  std::vector<int> first_picks = logged_picks();
  fix_clock(987654321);
  field_load();
  EXPECT_EQ(std::vector<int32_t>(field, field + FIELD_WIDTH * FIELD_HEIGHT), first);
  EXPECT_EQ(logged_picks(), first_picks);
}

TEST_F(FieldLoad, SegmentsAfterAGapInTheNumbersAreNotUsed) {
  dir.write("data/Seg-1", pattern_segment(1));
  dir.write("data/Seg-2", pattern_segment(2));
  dir.write("data/Seg-4", pattern_segment(4));
  for (uint64_t clock : {5u, 66666u, 7777777u, 88888888u}) {
    std::vector<int> picks = expected_picks(clock, 2);
    field_load();
    EXPECT_EQ(logged_picks(), picks) << "clock " << clock;
    for (int q = 0; q < 4; q++) expect_quarter_holds(q, picks[q]);
  }
}

TEST_F(FieldLoad, ASingleSegmentFillsAllFourQuarters) {
  dir.write("data/Seg-1", pattern_segment(1));
  field_load();
  EXPECT_EQ(logged_picks(), (std::vector<int>{1, 1, 1, 1}));
  for (int q = 0; q < 4; q++) expect_quarter_holds(q, 1);
}

// The same tiles however the file lays them out: the level of `layout` must
// equal the level of the plain 16 lines of 16.
TEST_F(FieldLoad, OnlyTileCharactersCountNotLinesBlanksOrOtherBytes) {
  const std::string plain = pattern_segment(3);
  std::string one_line = pattern_segment(3, "");
  std::string junk;
  for (size_t i = 0; i < plain.size(); i++) {
    junk += plain[i];
    if (i % 5 == 0) junk += " ";
    if (i % 7 == 0) junk += "a";
    if (i % 11 == 0) junk += std::string(1, '\0');
    if (i % 13 == 0) junk += "\t\r\xff%Z";
  }
  dir.write("data/Seg-1", plain);
  field_load();
  std::vector<int32_t> expected(field, field + FIELD_WIDTH * FIELD_HEIGHT);
  expect_quarter_holds(0, 3);

  for (const std::string &layout : {one_line, junk, plain + "x-|/\\*$\n"}) {
    std::fill(field, field + FIELD_WIDTH * FIELD_HEIGHT, -1);
    dir.write("data/Seg-1", layout);
    field_load();
    EXPECT_EQ(std::vector<int32_t>(field, field + FIELD_WIDTH * FIELD_HEIGHT), expected);
  }
}

TEST_F(FieldLoad, LongLinesShiftTheRowsAndOnlyTheFirst256TilesAreUsed) {
  // 16 lines of 17 tile characters: 272 in all, read as one stream.
  std::string seq, text;
  for (int i = 0; i < 16 * 17; i++) {
    char ch = symbols[(i * 7 + i / 17) % NUM_TILE_CODES];
    seq += ch;
    text += ch;
    if (i % 17 == 16) text += "\n";
  }
  dir.write("data/Seg-1", text);
  field_load();
  for (int i = 0; i < SEGMENT_TILES; i++)
    ASSERT_EQ(symbols[field_get(1 + i / 16, 1 + i % 16)], seq[i]) << "tile " << i;
}

TEST_F(FieldLoad, TheLogRecordHoldsHeaderPicksAndTheFieldWithItsStartMarkers) {
  std::string seg = pattern_segment(2);
  seg[3 * 17 + 4] = '$';  // row 4, column 5 of the segment
  dir.write("data/Seg-1", seg);
  dir.write("log.txt", "an older line\n");
  field_load();

  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 1u + 1 + 4 + 32);
  EXPECT_EQ(lines[0], "an older line");
  EXPECT_EQ(lines[1], "Making a new level with the following segments:");
  for (int i = 2; i < 6; i++) EXPECT_EQ(lines[i], "1");
  for (int y = 1; y <= 32; y++) {
    std::string row;
    for (int x = 1; x <= 32; x++) row += symbols[field_get(y, x)];
    EXPECT_EQ(lines[5 + y], row) << "row " << y;
  }
  // Each quarter's copy of the marker is still there, in every quarter.
  EXPECT_EQ(lines[6 + 3][4], '$');
  EXPECT_EQ(lines[6 + 3][16 + 4], '$');
  EXPECT_EQ(lines[6 + 16 + 3][4], '$');
  EXPECT_EQ(lines[6 + 16 + 3][16 + 4], '$');

  // A second level appends a second record of the same size.
  field_load();
  EXPECT_EQ(log_lines().size(), 1u + 2 * (1 + 4 + 32));
}

TEST_F(FieldLoad, ALogThatCannotBeOpenedIsNoError) {
  dir.write("log.txt/keeps-it-a-directory", "");
  dir.write("data/Seg-1", pattern_segment(1));
  field_load();
  for (int q = 0; q < 4; q++) expect_quarter_holds(q, 1);
}

using FieldLoadDeathTest = FieldLoad;

TEST_F(FieldLoadDeathTest, ASegmentOneTileShortStopsTheGameNamingIt) {
  std::string seg = pattern_segment(1);
  seg.erase(seg.find('\n') - 1, 1);  // the first line lacks its last tile
  dir.write("data/Seg-1", seg);
  EXPECT_EXIT(field_load(), ::testing::ExitedWithCode(1),
              "Zorv Tivorak: Level segment too small in data/Seg-1\n");

  // With two segments, the message names the short one when it is drawn.
  dir.write("data/Seg-1", pattern_segment(1));
  dir.write("data/Seg-2", seg);
  uint64_t clock = 1;
  while (expected_picks(clock, 2) == std::vector<int>{1, 1, 1, 1}) clock += 1000;
  EXPECT_EXIT(field_load(), ::testing::ExitedWithCode(1),
              "Zorv Tivorak: Level segment too small in data/Seg-2\n");
}

TEST_F(FieldLoadDeathTest, WithoutSegmentOneThereAreNoSegments) {
  dir.write("data/Seg-2", pattern_segment(2));
  EXPECT_EXIT(field_load(), ::testing::ExitedWithCode(1),
              "Zorv Tivorak: No segments found: data/Seg-1: No such file or directory\n");
}

// A segment that opens but cannot be read says why, instead of passing for
// a segment with too few tiles.
TEST_F(FieldLoadDeathTest, ASegmentThatCannotBeReadStopsTheGameWithTheReason) {
  ASSERT_EQ(mkdir((dir.path() + "/data").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir.path() + "/data/Seg-1").c_str(), 0755), 0);
  EXPECT_EXIT(field_load(), ::testing::ExitedWithCode(1),
              "Zorv Tivorak: Can't open file data/Seg-1: Is a directory\n");
}

}  // namespace
