// Paints one whole frame: the title screen or the game screen.
#include "draw.h"

#include <allegro.h>

#include <cassert>
#include <cstdio>

#include "colors.h"
#include "field.h"
#include "font.h"
#include "game.h"
#include "images.h"
#include "main.h"

// Only the characters at 0, 2 and 3 are ever overwritten (by fill_timerstring), so the colon at 1
// stays and the buffer always reads m:ss.
static char timerstring[] = "x:xx";

// Fixed palette indices of the default palette.
static constexpr int BLACK = 0;
static constexpr int LIGHT_GREY = 7;
static constexpr int LIGHT_GREEN = 10;
static constexpr int LIGHT_CYAN = 11;
static constexpr int LIGHT_RED = 12;

// --- Title screen -----------------------------------------------------------

struct title_line {
  int y;
  const char *text;
};

// Every text is 19 characters long, padded with spaces, so centring each line on FRAME_W / 2 lines
// up the symbol column and the name column across all five rows, 24 pixels apart.
static const title_line legend_lines[] = {
    {140, "-|/\\    Tracks     "},
    {164, "*+x     Junctions  "},
    {188, "v^><    Y-junctions"},
    {212, "@       Reflectors "},
    {236, "#       Teleporters"},
};

static void draw_title(BITMAP *bmp) {
  clear_bitmap(bmp);
  bigtext(bmp, FRAME_W / 2, 68, "Zorv Tivorak", LIGHT_GREEN, -1);
  for (const title_line &l : legend_lines) bigtext(bmp, FRAME_W / 2, l.y, l.text, LIGHT_GREY, -1);
  textout_centre_ex(bmp, font, "   P R E S S   S P A C E   ", FRAME_W / 2, 308, LIGHT_CYAN, -1);
}

// --- Track view ---------------------------------------------------------------

static constexpr int VIEW_LEFT = 76;
static constexpr int VIEW_TOP = 12;
static constexpr int VIEW_TILES = 15;
// The sum gives 435 only with a 24-pixel glyph: 76 + 15 * 24 - 1.
static constexpr int VIEW_RIGHT = VIEW_LEFT + VIEW_TILES * GLYPH_SIZE - 1;   // 435
static constexpr int VIEW_BOTTOM = VIEW_TOP + VIEW_TILES * GLYPH_SIZE - 1;  // 371
// Seven tiles is the middle of the 15 (0 to 14), so the train sits in the centre of the view.
static constexpr int TRAIN_OFFSET = 7;  // tiles from the first drawn column and row
static constexpr int SUBSTEP_PIXELS = GLYPH_SIZE / STEPS_PER_MOVE;
static constexpr int TRAIN_PX = VIEW_LEFT + TRAIN_OFFSET * GLYPH_SIZE;  // 244
static constexpr int TRAIN_PY = VIEW_TOP + TRAIN_OFFSET * GLYPH_SIZE;   // 180

struct view_origin {
  int left, top;       // pixel of the first drawn tile
  int first_col, first_row;
  int cols, rows;
};

// The picture scrolls against the train's move while its sprite stays put;
// an extra column or row fills the strip that opens on the far side.
static view_origin view_for_train() {
  // Example, moving left (hdir -1) at step 2: left = 76 + 2 * SUBSTEP_PIXELS is past VIEW_LEFT, so
  // it drops back a whole tile and drawing starts one column further left. That extra column fills
  // the gap on the left, and the clip rectangle set in draw_game hides the part that hangs over.
  // Moving right, left becomes smaller than VIEW_LEFT and the 16th column fills the right-hand
  // strip.
  view_origin o = {VIEW_LEFT, VIEW_TOP, train.x - TRAIN_OFFSET, train.y - TRAIN_OFFSET,
                   VIEW_TILES, VIEW_TILES};
  if (train.steps != 0) {
    if (train.vdir != 0) o.rows = VIEW_TILES + 1;
    if (train.hdir != 0) o.cols = VIEW_TILES + 1;
    o.left = VIEW_LEFT - SUBSTEP_PIXELS * train.hdir * train.steps;
    o.top = VIEW_TOP - SUBSTEP_PIXELS * train.vdir * train.steps;
    if (o.left > VIEW_LEFT) {
      o.left -= GLYPH_SIZE;
      o.first_col = train.x - TRAIN_OFFSET - 1;
    }
    if (o.top > VIEW_TOP) {
      o.top -= GLYPH_SIZE;
      o.first_row = train.y - TRAIN_OFFSET - 1;
    }
  }
  o.first_col = clipx(o.first_col);
  o.first_row = clipy(o.first_row);
  return o;
}

static void draw_tiles(BITMAP *bmp, const view_origin &o) {
  for (int r = 0; r < o.rows; r++)
    for (int c = 0; c < o.cols; c++) {
      // first_col + c can run past the field's edge, so each tile is passed through clipx and
      // clipy again, not just the first one.
      int code = field_get(clipy(o.first_row + r), clipx(o.first_col + c));
      drawchar(bmp, o.left + GLYPH_SIZE * c, o.top + GLYPH_SIZE * r, symbols[code], view_color,
               view_bg);
    }
}

// Where a squirrel or an acorn is drawn in the view, sliding between tiles.
static void mover_position(const view_origin &o, int y, int x, int vdir, int hdir, int steps,
                           int *px, int *py) {
  // The shift by one and back lets a mover one tile before the first drawn row or column come out
  // as -1. That strip is drawn while the view scrolls.
  int row = clipy(y - o.first_row + 1) - 1;
  int col = clipx(x - o.first_col + 1) - 1;
  if (steps > 0) {
    // Entering from beyond the wrap, it slides in instead of standing 31 tiles away.
    if (row == FIELD_HEIGHT - 1 && vdir == 1) row = -1;
    if (col == FIELD_WIDTH - 1 && hdir == 1) col = -1;
  }
  *px = o.left + GLYPH_SIZE * col;
  *py = o.top + GLYPH_SIZE * row;
  if (steps > 0) {
    *px += SUBSTEP_PIXELS * hdir * steps;
    *py += SUBSTEP_PIXELS * vdir * steps;
  }
}

static void draw_movers(BITMAP *bmp, const view_origin &o) {
  masked_blit(image_train(train.vdir, train.hdir, train.turnpref), bmp, 0, 0, TRAIN_PX, TRAIN_PY,
              GLYPH_SIZE, GLYPH_SIZE);
  for (int i = 0; i < nummonsters; i++) {
    const monster_rec &m = monsters[i];
    if (!m.alive) continue;
    checkmonstersanity(i);
    int px, py;
    mover_position(o, m.y, m.x, m.vdir, m.hdir, m.steps, &px, &py);
    // The pose is 2 while alive is negative, 1 while between tiles and 0 while standing on one.
    int pose = m.alive < 0 ? 2 : (m.steps > 0 ? 1 : 0);
    masked_blit(image_enemy(m.vdir, m.hdir, pose), bmp, 0, 0, px, py, GLYPH_SIZE, GLYPH_SIZE);
  }
  for (int i = 0; i < numbullets; i++) {
    const bullet_rec &b = bullets[i];
    if (!b.alive) continue;
    checkbulletsanity(i);
    int px, py;
    mover_position(o, b.y, b.x, b.vdir, b.hdir, b.steps, &px, &py);
    masked_blit(image_bullet, bmp, 0, 0, px, py, GLYPH_SIZE, GLYPH_SIZE);
  }
}

// --- Side columns -------------------------------------------------------------

static constexpr int LEGEND_SPRITE_X = 25;
static constexpr int LEGEND_TEXT_X = 37;
static constexpr int STATUS_X = 474;

// The first three kinds draw a sprite; the last two draw a line of text, in the emphasis colour or
// the plain status colour.
enum legend_kind { LEGEND_TRAIN, LEGEND_ACORN, LEGEND_SQUIRREL, EMPHASIS, PLAIN };

struct legend_item {
  legend_kind kind;
  int y;
  const char *text;
};

static const legend_item legend[] = {
    {LEGEND_TRAIN, 77, nullptr},     {EMPHASIS, 103, "Train"},     {PLAIN, 113, "Turn with"},
    {PLAIN, 123, "arrow"},           {PLAIN, 133, "keys."},        {LEGEND_ACORN, 165, nullptr},
    {EMPHASIS, 191, "Acorns"},       {PLAIN, 201, "Fire them"},    {PLAIN, 211, "with WASD"},
    {PLAIN, 221, "keys."},           {LEGEND_SQUIRREL, 253, nullptr}, {EMPHASIS, 279, "Squirrels"},
    {PLAIN, 289, "Kill"},            {PLAIN, 299, "them all."},
};

static void draw_legend(BITMAP *bmp) {
  for (const legend_item &l : legend) {
    switch (l.kind) {
      case LEGEND_TRAIN:
        draw_sprite(bmp, image_train(1, 1, 1), LEGEND_SPRITE_X, l.y);
        break;
      case LEGEND_ACORN:
        draw_sprite(bmp, image_bullet, LEGEND_SPRITE_X, l.y);
        break;
      case LEGEND_SQUIRREL:
        draw_sprite(bmp, image_enemy(0, 1, 0), LEGEND_SPRITE_X, l.y);
        break;
      case EMPHASIS:
      case PLAIN:
        // A 24-pixel sprite drawn at x 25 has its middle at x 37, so each text is centred under
        // its sprite.
        textout_centre_ex(bmp, font, l.text, LEGEND_TEXT_X, l.y,
                          l.kind == EMPHASIS ? status_em_color : status_color, -1);
        break;
    }
  }
}

static void status_text(BITMAP *bmp, const char *text, int y, int color) {
  textout_centre_ex(bmp, font, text, STATUS_X, y, color, -1);
}

static void fill_timerstring() {
  // The seconds are rounded up, so a single tic left still shows 0:01. With 125 seconds the digits
  // are 125 / 60 = 2, 125 % 60 / 10 = 0 and 125 % 10 = 5, giving "2:05".
  unsigned timesecs = ((unsigned)timetics + LOGIC_RATE - 1) / LOGIC_RATE;
  // Only one character is kept for the minutes, so 600 seconds or more would not fit.
  assert(timesecs < 600);
  timerstring[0] = (char)('0' + timesecs / 60);
  timerstring[2] = (char)('0' + timesecs % 60 / 10);
  timerstring[3] = (char)('0' + timesecs % 10);
}

static constexpr int RADAR_X = 458;
static constexpr int RADAR_Y = 232;
static constexpr int RADAR_HALF = FIELD_WIDTH / 2;

// The tile a mover counts as being on: the next one once it is past half way.
static void effective_tile(int y, int x, int vdir, int hdir, int steps, int *ey, int *ex) {
  *ey = steps > 3 ? y + vdir : y;
  *ex = steps > 3 ? x + hdir : x;
}

// The first % can be negative for a negative d, and adding the width before the second % brings it
// back into 0..FIELD_WIDTH-1. With a width of 32, d = -20 gives (-20 + 16) % 32 = -4, and (-4 +
// 32) % 32 = 28.
static int radar_offset(int d) { return ((d + RADAR_HALF) % FIELD_WIDTH + FIELD_WIDTH) % FIELD_WIDTH; }

static void draw_radar(BITMAP *bmp) {
  rectfill(bmp, RADAR_X, RADAR_Y, RADAR_X + FIELD_WIDTH - 1, RADAR_Y + FIELD_HEIGHT - 1, BLACK);
  int ty, tx;
  effective_tile(train.y, train.x, train.vdir, train.hdir, train.steps, &ty, &tx);
  putpixel(bmp, RADAR_X + RADAR_HALF - 1, RADAR_Y + RADAR_HALF - 1, LIGHT_GREEN);
  for (int i = 0; i < nummonsters; i++) {
    const monster_rec &m = monsters[i];
    if (!m.alive) continue;
    int my, mx;
    effective_tile(m.y, m.x, m.vdir, m.hdir, m.steps, &my, &mx);
    // Each squirrel is placed relative to the train's tile, so the train's dot stays at the
    // radar's centre and squirrels round the wrap appear on the near side.
    putpixel(bmp, RADAR_X + radar_offset(mx - tx), RADAR_Y + radar_offset(my - ty), LIGHT_RED);
  }
}

static void draw_status(BITMAP *bmp) {
  // There is room for three digits and the terminator; snprintf cuts off anything longer.
  char count[4];
  snprintf(count, sizeof count, "%d", numlivingmonsters);
  fill_timerstring();
  status_text(bmp, "Squirrels", 54, status_em_color);
  status_text(bmp, "Left", 64, status_em_color);
  status_text(bmp, count, 74, status_color);
  status_text(bmp, "Time Left", 102, status_em_color);
  status_text(bmp, timerstring, 112, status_color);
  draw_radar(bmp);
  status_text(bmp, "Zorv", 312, status_em_color);
  status_text(bmp, "Tivorak", 322, status_em_color);
}

static void draw_game(BITMAP *bmp) {
  clear_to_color(bmp, status_bg);
  // The clip keeps the scrolled edge strip and any movers that overhang inside the view. It is
  // reset to the whole frame before the side columns, which would otherwise be clipped away.
  set_clip_rect(bmp, VIEW_LEFT, VIEW_TOP, VIEW_RIGHT, VIEW_BOTTOM);
  view_origin o = view_for_train();
  draw_tiles(bmp, o);
  draw_movers(bmp, o);
  set_clip_rect(bmp, 0, 0, FRAME_W - 1, FRAME_H - 1);
  draw_legend(bmp);
  draw_status(bmp);
  // This is drawn last, so it covers the view and both side columns.
  if (train.timeover)
    textout_centre_ex(bmp, font, "   T I M E   O V E R   ", FRAME_W / 2, FRAME_H / 2,
                      status_em_color, -1);
}

void game_draw_frame(BITMAP *bmp) {
  // The titlescreen flag chooses between the two screens; both paint the whole bitmap, which is
  // cleared first.
  if (titlescreen)
    draw_title(bmp);
  else
    draw_game(bmp);
}
