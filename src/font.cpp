// Characters of the built-in 8 by 8 font, enlarged to 24 by 24 and cached;
// the glyphs of horizontal track are made as heavy as those of vertical track.
#include "font.h"

#include <allegro.h>

#include <cassert>
#include <cstring>

#include "main.h"

BITMAP *scaledfonts[MAXDRAWCHAR + 1];
static BITMAP *scratch;

static constexpr int SMALL = 8;

// The built-in font draws horizontal strokes one pixel thick and vertical
// ones two, so horizontal track looked half as heavy as vertical track and
// hardly heavier than the open-ground dot.  The glyphs with horizontal track
// get their middle row doubled (the rows below move down into the empty
// bottom row), so that every track line is two pixels thick.
static const char THICKENED[] = "-+*";
static constexpr int MIDDLE_ROW = 3;

static void thicken(BITMAP *small) {
  for (int y = SMALL - 1; y > MIDDLE_ROW; y--) blit(small, small, 0, y - 1, 0, y, SMALL, 1);
}

// Renders character c once, three times enlarged, in ink 1 on 0.
static BITMAP *scale_glyph(int c) {
  char str[2] = {(char)c, '\0'};
  if (!scratch) {
    scratch = create_bitmap(SMALL, SMALL);
    if (!scratch) abort_with_error("Can't create scratch bitmap: %s", "out of memory");
  }
  clear_bitmap(scratch);
  BITMAP *big = create_bitmap(GLYPH_SIZE, GLYPH_SIZE);
  if (!big) abort_with_error("Can't create bitmap to scale font: %s", "out of memory");
  clear_bitmap(big);
  textout_ex(scratch, font, str, 0, 0, 1, -1);
  if (c != 0 && strchr(THICKENED, c)) thicken(scratch);
  stretch_blit(scratch, big, 0, 0, SMALL, SMALL, 0, 0, GLYPH_SIZE, GLYPH_SIZE);
  return big;
}

void drawchar(BITMAP *bmp, int x, int y, int c, int fg, int bg) {
  assert(c >= 0);
  assert(c <= MAXDRAWCHAR);
  if (!scaledfonts[c]) scaledfonts[c] = scale_glyph(c);
  draw_character_ex(bmp, scaledfonts[c], x, y, fg, bg);
}

void bigtext(BITMAP *bmp, int x, int y, const char *str, int fg, int bg) {
  int left = x - (GLYPH_SIZE / 2) * (int)strlen(str);
  for (const char *p = str; *p; p++, left += GLYPH_SIZE) drawchar(bmp, left, y, (signed char)*p, fg, bg);
}
