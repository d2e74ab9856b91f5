// Level pictures: the field drawn tile by tile with the game's glyph cache.
#include "pictures.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "colors.h"
#include "font.h"
#include "picture.h"

namespace {

constexpr int TILE = GLYPH_SIZE;
constexpr int GAP = TILE;        // between the segments of the contact sheet
constexpr int LABEL = TILE;      // the band above a segment or a level that names it
constexpr int SHEET_COLUMNS = 6;

bool start_library() {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "segcheck: %s\n", allegro_error);
    return false;
  }
  set_color_depth(8);  // the game's screen depth: glyphs and sprites as the game makes them
  return true;
}

// Text in the library's small font at twice its size, so that a label reads
// beside 24-pixel tiles; at its own size where twice would not fit.
void label(BITMAP *bmp, int x, int y, const std::string &text, int color) {
  BITMAP *small = create_bitmap(8 * (int)text.size(), 8);
  clear_bitmap(small);
  textout_ex(small, font, text.c_str(), 0, 0, color, -1);
  int scale = x + 2 * small->w <= bmp->w ? 2 : 1;
  masked_stretch_blit(small, bmp, 0, 0, small->w, 8, x, y + 8 - 4 * scale, scale * small->w, 8 * scale);
  destroy_bitmap(small);
}

// The tiles of the field rows y0.. and columns x0.., h by w of them, as the
// game's view draws them.
void draw_field(BITMAP *bmp, int left, int top, int y0, int x0, int h, int w, const theme_rec &theme) {
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++)
      drawchar(bmp, left + c * TILE, top + r * TILE, symbols[field_get(y0 + r, x0 + c)], theme.view_color,
               theme.view_bg);
}

bool save(BITMAP *bmp, const std::string &out) {
  if (out.size() > 4 && out.compare(out.size() - 4, 4, ".bmp") == 0) {
    if (save_bitmap(out.c_str(), bmp, default_palette) == 0) return true;
    fprintf(stderr, "segcheck: cannot write %s\n", out.c_str());
    return false;
  }
  std::string why;
  if (write_png(out, picture_from_bitmap(bmp, false), why)) return true;
  fprintf(stderr, "segcheck: cannot write %s: %s\n", out.c_str(), why.c_str());
  return false;
}

// A level's field as newlevel leaves it: the start markers have become
// reflectors.  The train, which stands on the first of them, is left out, so
// that the picture depends on the segments alone; the caption names its tile.
std::string assemble_level(const std::vector<Segment> &segs) {
  for (int q = 0; q < 4; q++) field_put_segment(q, segs[q].tiles);
  int sy = 0, sx = 0;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++)
      if (field_get(y, x) == TILE_START) {
        if (!sy) sy = y, sx = x;
        field_set(y, x, TILE_REFLECTOR);
      }
  std::string names;
  for (const Segment &s : segs) names += s.name + " ";
  return names + (sy ? " start: row " + std::to_string(sy) + ", col " + std::to_string(sx) : " no start");
}

std::string caption(const Segment &s) { return s.name + "  " + s.outline; }

}  // namespace

int picture_mode(const std::vector<Segment> &segs, const std::string &out, int theme_index) {
  if (!start_library()) return 1;
  const theme_rec &theme = themes[theme_index];
  bool level = segs.size() == 4;
  int tiles = level ? FIELD_WIDTH : SIZE;
  BITMAP *bmp = create_bitmap(tiles * TILE, LABEL + tiles * TILE);
  clear_to_color(bmp, theme.status_bg);
  if (level) {
    label(bmp, 4, 4, assemble_level(segs), theme.status_em_color);
    draw_field(bmp, 0, LABEL, 1, 1, FIELD_HEIGHT, FIELD_WIDTH, theme);
  } else {
    label(bmp, 4, 4, caption(segs[0]), theme.status_em_color);
    field_put_segment(0, segs[0].tiles);
    draw_field(bmp, 0, LABEL, 1, 1, SIZE, SIZE, theme);
  }
  bool ok = save(bmp, out);
  destroy_bitmap(bmp);
  return ok ? 0 : 1;
}

int sheet_mode(const std::vector<Segment> &segs, const std::string &out, int theme_index) {
  if (!start_library()) return 1;
  const theme_rec &theme = themes[theme_index];
  int n = (int)segs.size();
  int columns = std::min(n, SHEET_COLUMNS), rows = (n + columns - 1) / columns;
  const int cell_w = SIZE * TILE + GAP, cell_h = LABEL + SIZE * TILE + GAP;
  BITMAP *bmp = create_bitmap(GAP + columns * cell_w, GAP + rows * cell_h);
  clear_to_color(bmp, theme.status_bg);
  for (int i = 0; i < n; i++) {
    int left = GAP + i % columns * cell_w, top = GAP + i / columns * cell_h;
    label(bmp, left, top + 2, caption(segs[i]), theme.status_em_color);
    field_put_segment(0, segs[i].tiles);
    draw_field(bmp, left, top + LABEL, 1, 1, SIZE, SIZE, theme);
  }
  bool ok = save(bmp, out);
  destroy_bitmap(bmp);
  return ok ? 0 : 1;
}
