// The glyph cache: each character is enlarged once and then drawn in any
// colours, the glyphs of horizontal track thickened; bigtext lays glyphs out
// centred on a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "font.h"
#include "pixels.h"

using pixels::Bitmap;
using pixels::make_bitmap;
using pixels::ref_glyph;
using pixels::same_picture;
using pixels::same_region;

namespace {

constexpr int UNDER = 5;  // what lies under the drawing

class Font : public ::testing::Test {
 protected:
  void SetUp() override {
    pixels::init_library();
    canvas = make_bitmap(96, 48, UNDER);
    expected = make_bitmap(96, 48, UNDER);
  }
  Bitmap canvas, expected;
};

TEST_F(Font, EnlargesEveryPrintableCharacterThreeTimes) {
  for (int c = 32; c <= MAXDRAWCHAR; c++) {
    SCOPED_TRACE(c);
    drawchar(canvas.get(), 10, 7, c, 9, 4);
    ref_glyph(expected.get(), 10, 7, c, 9, 4);
    ASSERT_TRUE(same_picture(canvas.get(), expected.get()));
  }
}

TEST_F(Font, ScalesACharacterOnceAndRecoloursTheSameBitmap) {
  drawchar(canvas.get(), 0, 0, 'Q', 9, 4);
  BITMAP *cached = scaledfonts['Q'];
  ASSERT_NE(cached, nullptr);
  // The cached glyph carries no colour: ink 1 on 0.
  int ink = 0;
  for (int j = 0; j < GLYPH_SIZE; j++)
    for (int i = 0; i < GLYPH_SIZE; i++) {
      ASSERT_EQ(getpixel(cached, i, j), pixels::glyph_ink('Q', i, j) ? 1 : 0) << i << "," << j;
      ink += getpixel(cached, i, j);
    }
  EXPECT_GT(ink, 9 * 8);  // more than a few 3 by 3 blocks

  drawchar(canvas.get(), 30, 20, 'Q', 14, 2);
  EXPECT_EQ(scaledfonts['Q'], cached);
  ref_glyph(expected.get(), 0, 0, 'Q', 9, 4);
  ref_glyph(expected.get(), 30, 20, 'Q', 14, 2);
  EXPECT_TRUE(same_picture(canvas.get(), expected.get()));
}

// The glyph as the game caches it, drawn in ink 1 on 0.
std::vector<int> cached_glyph(int c) {
  Bitmap cell = make_bitmap(GLYPH_SIZE, GLYPH_SIZE, 0);
  drawchar(cell.get(), 0, 0, c, 1, 0);
  std::vector<int> px;
  for (int j = 0; j < GLYPH_SIZE; j++)
    for (int i = 0; i < GLYPH_SIZE; i++) px.push_back(getpixel(cell.get(), i, j));
  return px;
}

int ink(const std::vector<int> &glyph) { return (int)std::count(glyph.begin(), glyph.end(), 1); }

// The glyph turned a quarter clockwise, or mirrored top to bottom.
std::vector<int> turned(const std::vector<int> &g) {
  std::vector<int> t(g.size());
  for (int j = 0; j < GLYPH_SIZE; j++)
    for (int i = 0; i < GLYPH_SIZE; i++) t[j * GLYPH_SIZE + i] = g[(GLYPH_SIZE - 1 - i) * GLYPH_SIZE + j];
  return t;
}
std::vector<int> flipped(const std::vector<int> &g) {
  std::vector<int> f(g.size());
  for (int j = 0; j < GLYPH_SIZE; j++)
    for (int i = 0; i < GLYPH_SIZE; i++) f[j * GLYPH_SIZE + i] = g[(GLYPH_SIZE - 1 - j) * GLYPH_SIZE + i];
  return f;
}

// Horizontal track weighs as much as vertical track and clearly more than
// the open-ground dot drawn in the same colour; the crossing is the same
// both ways, and the junction star the same above and below its bar.
TEST_F(Font, HorizontalTrackIsAsHeavyAsVerticalTrack) {
  const std::vector<int> horizontal = cached_glyph('-'), vertical = cached_glyph('|');
  EXPECT_EQ(ink(horizontal), ink(vertical));
  EXPECT_GE(ink(horizontal), 2 * ink(cached_glyph('.')));
  const std::vector<int> crossing = cached_glyph('+');
  EXPECT_EQ(turned(crossing), crossing);
  const std::vector<int> star = cached_glyph('*');
  EXPECT_EQ(flipped(star), star);
  EXPECT_NE(flipped(vertical), vertical) << "the mirror must see the glyph";
}

TEST_F(Font, BackgroundMinusOneKeepsWhatWasUnderTheCell) {
  rectfill(canvas.get(), 0, 0, 47, 47, 3);
  rectfill(expected.get(), 0, 0, 47, 47, 3);
  drawchar(canvas.get(), 12, 12, '@', 10, -1);
  ref_glyph(expected.get(), 12, 12, '@', 10, -1);
  EXPECT_TRUE(same_picture(canvas.get(), expected.get()));
}

TEST_F(Font, BlankIsNothingOrASolidCell) {
  drawchar(canvas.get(), 20, 10, ' ', 10, -1);
  EXPECT_TRUE(same_picture(canvas.get(), expected.get()));

  drawchar(canvas.get(), 20, 10, ' ', 10, 6);
  rectfill(expected.get(), 20, 10, 43, 33, 6);
  EXPECT_TRUE(same_picture(canvas.get(), expected.get()));
}

TEST_F(Font, CodeZeroHasNoInk) {
  drawchar(canvas.get(), 4, 4, 0, 10, 6);
  rectfill(expected.get(), 4, 4, 27, 27, 6);
  EXPECT_TRUE(same_picture(canvas.get(), expected.get()));
}

TEST_F(Font, CodesOutsideTheFontStopTheProgram) {
  EXPECT_DEATH(drawchar(canvas.get(), 0, 0, -1, 10, 6), "c >= 0");
  EXPECT_DEATH(drawchar(canvas.get(), 0, 0, MAXDRAWCHAR + 1, 10, 6), "c <= MAXDRAWCHAR");
}

TEST(BigText, CentresARowOfGlyphsOnX) {
  pixels::init_library();
  struct Case {
    const char *text;
    int x, y, fg, bg;
    int first_left;  // left edge of the first glyph: x - 12 * length
  };
  const Case cases[] = {
      {"Zorv Tivorak", 256, 68, 10, -1, 112},  // 12 glyphs cover 112..399
      {"a b", 100, 30, 7, 1, 64},
      {"odd", 200, 0, 11, -1, 164},
      {" ", 40, 40, 7, 2, 28},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Bitmap canvas = make_bitmap(512, 100, UNDER), expected = make_bitmap(512, 100, UNDER);
    bigtext(canvas.get(), c.x, c.y, c.text, c.fg, c.bg);
    for (int i = 0; c.text[i]; i++)
      ref_glyph(expected.get(), c.first_left + 24 * i, c.y, c.text[i], c.fg, c.bg);
    EXPECT_TRUE(same_picture(canvas.get(), expected.get()));
  }
}

TEST(BigText, EmptyStringDrawsNothing) {
  pixels::init_library();
  Bitmap canvas = make_bitmap(64, 64, UNDER), expected = make_bitmap(64, 64, UNDER);
  bigtext(canvas.get(), 32, 20, "", 10, 6);
  EXPECT_TRUE(same_region(canvas.get(), expected.get(), 0, 0, 63, 63));
}

}  // namespace
