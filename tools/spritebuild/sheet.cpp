// The contact sheet of the loaded sprites (see sheet.h).
#include "sheet.h"

#include <allegro.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "colors.h"
#include "figures.h"
#include "font.h"
#include "images.h"
#include "picture.h"
#include "views.h"

namespace {

using namespace figures;

constexpr int CELL = 28;     // a 1x sprite and its gap
constexpr int ZOOM = 4;
constexpr int BIG = 24 * ZOOM + 8;
constexpr int COLS = 8;
constexpr int MARGIN = 8;
constexpr int TEXT_GAP = 12;

// One place of the sheet's grid: a sprite and the track glyph under it (0: none).
struct Slot {
  BITMAP *sprite;
  char track;
};

// Trains by heading, left lamp then right lamp; the wreck, the acorn; then
// the squirrels standing, walking and dying.
std::vector<Slot> sheet_slots() {
  const char glyph[] = {'|', '/', '-', '\\', '|', '/', '-', '\\'};
  std::vector<Slot> slots;
  for (int pref = 0; pref < 2; pref++)
    for (int i = 0; i < 8; i++)
      slots.push_back({image_train(headings[i].vdir, headings[i].hdir, pref), glyph[i]});
  slots.push_back({image_train(0, 0, 0), '*'});
  slots.push_back({image_train(0, 0, 1), '*'});
  slots.push_back({image_bullet, '+'});
  slots.resize(3 * COLS, {nullptr, 0});  // the squirrels start a row of their own
  for (int pose = 0; pose < 3; pose++)
    for (const Direction &w : ways) slots.push_back({image_enemy(w.vdir, w.hdir, pose), '+'});
  return slots;
}

int rows() { return ((int)sheet_slots().size() + COLS - 1) / COLS; }
int panel_h() { return TEXT_GAP + rows() * CELL + TEXT_GAP + rows() * BIG; }

// One theme: the sprites at 1x on the bare background and over track glyphs,
// then enlarged.
void draw_panel(BITMAP *sheet, int y0, const theme_rec &t) {
  rectfill(sheet, 0, y0, sheet->w - 1, y0 + panel_h() - 1, t.view_bg);
  char label[80];
  std::snprintf(label, sizeof label, "view_bg %d, track %d: 1x, 1x on track, %dx", t.view_bg,
                t.view_color, ZOOM);
  textout_ex(sheet, font, label, MARGIN, y0 + 2, t.status_color, -1);
  const std::vector<Slot> slots = sheet_slots();
  const int y1 = y0 + TEXT_GAP, y2 = y1 + rows() * CELL + TEXT_GAP;
  const int x_track = MARGIN + COLS * CELL + 3 * MARGIN;
  for (size_t i = 0; i < slots.size(); i++) {
    if (!slots[i].sprite) continue;
    const int col = int(i) % COLS, row = int(i) / COLS;
    masked_blit(slots[i].sprite, sheet, 0, 0, MARGIN + col * CELL, y1 + row * CELL, 24, 24);
    drawchar(sheet, x_track + col * CELL, y1 + row * CELL, slots[i].track, t.view_color, t.view_bg);
    masked_blit(slots[i].sprite, sheet, 0, 0, x_track + col * CELL, y1 + row * CELL, 24, 24);
    stretch_sprite(sheet, slots[i].sprite, MARGIN + col * BIG, y2 + row * BIG, 24 * ZOOM, 24 * ZOOM);
  }
}

// The pictures a colour-blind player must tell apart, enlarged: the acorn
// and the squirrels on the bare background, then the acorn, a walking
// squirrel and the train over the track.
std::vector<Slot> strip_slots() {
  const Direction &north = ways[0], &south = ways[1], &east = ways[3];
  return {{image_bullet, 0},
          {image_enemy(north.vdir, north.hdir, 0), 0},
          {image_enemy(south.vdir, south.hdir, 0), 0},
          {image_enemy(east.vdir, east.hdir, 0), 0},
          {image_bullet, '+'},
          {image_enemy(east.vdir, east.hdir, 1), '+'},
          {image_train(0, 1, 1), '-'},
          {image_train(-1, 1, 1), '/'}};
}

constexpr Vision simulated[] = {Vision::deuteranopia, Vision::protanopia};

int strip_h() { return TEXT_GAP + 2 * BIG; }

// One simulated vision: a row of enlarged pictures on each theme, drawn in
// the palette's colours; write_sheet turns them into what such a player sees.
void draw_strip(BITMAP *sheet, int y0, Vision v) {
  rectfill(sheet, 0, y0, sheet->w - 1, y0 + TEXT_GAP - 1, themes[0].view_bg);
  textout_ex(sheet, font, v == Vision::deuteranopia ? "seen with deuteranopia (simulated), 4x"
                                                    : "seen with protanopia (simulated), 4x",
             MARGIN, y0 + 2, themes[0].status_color, -1);
  BITMAP *cell = create_bitmap(24, 24);
  for (int t = 0; t < 2; t++) {
    const int y = y0 + TEXT_GAP + t * BIG;
    rectfill(sheet, 0, y, sheet->w - 1, y + BIG - 1, themes[t].view_bg);
    const std::vector<Slot> slots = strip_slots();
    for (size_t i = 0; i < slots.size(); i++) {
      if (slots[i].track)
        drawchar(cell, 0, 0, slots[i].track, themes[t].view_color, themes[t].view_bg);
      else
        clear_to_color(cell, themes[t].view_bg);
      masked_blit(slots[i].sprite, cell, 0, 0, 0, 0, 24, 24);
      stretch_blit(cell, sheet, 0, 0, 24, 24, MARGIN + int(i) * BIG, y, 24 * ZOOM, 24 * ZOOM);
    }
  }
  destroy_bitmap(cell);
}

// Rows y0..y1-1 of the picture as a player with vision v sees them.
void simulate_rows(Picture &pic, int y0, int y1, Vision v) {
  for (std::size_t i = (std::size_t)y0 * pic.w * 4; i < (std::size_t)y1 * pic.w * 4; i += 4) {
    const Rgb c = seen({pic.rgba[i], pic.rgba[i + 1], pic.rgba[i + 2]}, v);
    pic.rgba[i] = c.r;
    pic.rgba[i + 1] = c.g;
    pic.rgba[i + 2] = c.b;
  }
}

}  // namespace

bool write_sheet(const std::string &path) {
  const int strips_y = 2 * panel_h();
  const int w = 2 * MARGIN + COLS * BIG, h = strips_y + 2 * strip_h();
  BITMAP *sheet = create_bitmap(w, h);
  draw_panel(sheet, 0, themes[0]);
  draw_panel(sheet, panel_h(), themes[1]);
  for (int i = 0; i < 2; i++) draw_strip(sheet, strips_y + i * strip_h(), simulated[i]);
  Picture pic = picture_from_bitmap(sheet, false);
  destroy_bitmap(sheet);
  for (int i = 0; i < 2; i++) {
    const int y0 = strips_y + i * strip_h();
    simulate_rows(pic, y0, y0 + strip_h(), simulated[i]);
  }
  std::string why;
  const bool ok = write_png(path, pic, why);
  if (!ok) std::fprintf(stderr, "spritereport: cannot write %s: %s\n", path.c_str(), why.c_str());
  return ok;
}

