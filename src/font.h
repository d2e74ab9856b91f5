// Characters of the built-in 8 by 8 font, enlarged to 24 by 24 and cached;
// the glyphs of horizontal track are made as heavy as those of vertical track.
#pragma once

struct BITMAP;

constexpr int MAXDRAWCHAR = 126;
constexpr int GLYPH_SIZE = 24;

extern BITMAP *scaledfonts[MAXDRAWCHAR + 1];

void drawchar(BITMAP *bmp, int x, int y, int c, int fg, int bg);
void bigtext(BITMAP *bmp, int x, int y, const char *str, int fg, int bg);
