// Helpers for the pixel-exact drawing tests: the library without a display,
// 8-bit memory bitmaps, a reference rendering of the enlarged glyphs that does
// not go through the glyph cache, and picture comparison.
#pragma once
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "support.h"

namespace pixels {

// Memory bitmaps only; safe to call from every fixture.
inline void init_library() { start_headless_allegro_8bit(); }

struct BitmapDeleter {
  void operator()(BITMAP *b) const { destroy_bitmap(b); }
};
using Bitmap = std::unique_ptr<BITMAP, BitmapDeleter>;

inline Bitmap make_bitmap(int w, int h, int color) {
  Bitmap b(create_bitmap(w, h));
  clear_to_color(b.get(), color);
  return b;
}

// The glyphs of horizontal track as the game draws them, before enlarging:
// the built-in font's, with the horizontal stroke as thick as the vertical
// one of '|'.
struct DrawnGlyph {
  char c;
  const char *rows[8];
};
inline constexpr DrawnGlyph TRACK_GLYPHS[] = {
    {'-', {"........", "........", "........", ".######.", ".######.", "........", "........", "........"}},
    {'+', {"........", "...##...", "...##...", ".######.", ".######.", "...##...", "...##...", "........"}},
    {'*', {"........", ".##..##.", "..####..", "########", "########", "..####..", ".##..##.", "........"}},
};

// Whether pixel (x, y), 0..7, of character c before enlarging is ink: the
// built-in 8 by 8 font, or the drawing above.
inline bool small_ink(int c, int x, int y) {
  for (const DrawnGlyph &g : TRACK_GLYPHS)
    if (g.c == c) return g.rows[y][x] == '#';
  static BITMAP *small[128];
  if (!small[c]) {
    small[c] = create_bitmap(8, 8);
    clear_bitmap(small[c]);
    char s[2] = {(char)c, 0};
    textout_ex(small[c], font, s, 0, 0, 1, -1);
  }
  return getpixel(small[c], x, y) == 1;
}

// Whether pixel (i, j), 0..23, of character c enlarged three times is ink:
// every pixel of the 8 by 8 glyph becomes a 3 by 3 block.
inline bool glyph_ink(int c, int i, int j) { return small_ink(c, i / 3, j / 3); }

// Character c enlarged to 24 by 24 at (x, y); bg -1 leaves the background.
inline void ref_glyph(BITMAP *bmp, int x, int y, int c, int fg, int bg) {
  for (int j = 0; j < 24; j++)
    for (int i = 0; i < 24; i++) {
      if (glyph_ink(c, i, j))
        putpixel(bmp, x + i, y + j, fg);
      else if (bg != -1)
        putpixel(bmp, x + i, y + j, bg);
    }
}

// The rectangle (x0, y0)-(x1, y1), inclusive, of a and b holds the same
// pixels; otherwise says how many differ and where the first one is.
inline ::testing::AssertionResult same_region(BITMAP *a, BITMAP *b, int x0, int y0, int x1,
                                              int y1) {
  int differ = 0;
  std::ostringstream first;
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) {
      int pa = getpixel(a, x, y), pb = getpixel(b, x, y);
      if (pa == pb) continue;
      if (differ++ == 0) first << " first at (" << x << ", " << y << "): " << pa << " vs " << pb;
    }
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differ << " pixels differ in (" << x0 << ", " << y0
                                       << ")-(" << x1 << ", " << y1 << ");" << first.str();
}

inline ::testing::AssertionResult same_picture(BITMAP *a, BITMAP *b) {
  return same_region(a, b, 0, 0, a->w - 1, a->h - 1);
}

}  // namespace pixels
