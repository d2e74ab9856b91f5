// Frame composition, pixel for pixel.  Each picture is compared with one
// painted here from an independent description of the screen: the track view
// as a window on the wrapping field in world pixels, centred on the train's
// exact position; sprites where their world position falls in that window;
// the side columns and the radar from their tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colors.h"
#include "draw.h"
#include "field.h"
#include "font.h"
#include "game.h"
#include "images.h"
#include "pixels.h"

using pixels::Bitmap;
using pixels::make_bitmap;
using pixels::ref_glyph;
using pixels::same_picture;
using pixels::same_region;

namespace {

// Default palette indices.
constexpr int BLACK = 0, BLUE = 1, BROWN = 6, LIGHT_GREY = 7, DARK_GREY = 8, LIGHT_BLUE = 9,
              LIGHT_GREEN = 10, LIGHT_CYAN = 11, LIGHT_RED = 12, YELLOW = 14, WHITE = 15;

// Fixture sprites: solid squares, one colour per slot, with a transparent
// top-left pixel so that masking shows.
constexpr int TRAIN_INK = 100;   // trains[i] is TRAIN_INK + i
constexpr int ENEMY_INK = 130;   // enemies[i] is ENEMY_INK + i
constexpr int BULLET_INK = 150;
constexpr int GARBAGE = 77;      // what the page held before the frame

constexpr int W = 512, H = 384;
constexpr int VIEW_X0 = 76, VIEW_Y0 = 12, VIEW_X1 = 435, VIEW_Y1 = 371;
constexpr int TRAIN_SX = 244, TRAIN_SY = 180;
constexpr int WORLD = 32 * 24;  // the field in pixels, either way

BITMAP *solid_sprite(int color) {
  BITMAP *b = create_bitmap(24, 24);
  clear_to_color(b, color);
  putpixel(b, 0, 0, 0);
  return b;
}

void install_fixture_sprites() {
  static bool done = false;
  if (done) return;
  for (int i = 0; i < NUMTRAINIMAGES; i++) trains[i] = solid_sprite(TRAIN_INK + i);
  for (int i = 0; i < NUMENEMYBITMAPS; i++) enemies[i] = solid_sprite(ENEMY_INK + i);
  image_bullet = solid_sprite(BULLET_INK);
  done = true;
}

// Sprite slots, as the sprite module numbers them.
int train_slot(int vdir, int hdir, int turnpref) { return 8 + 6 * hdir + 2 * vdir + turnpref; }
int enemy_slot(int vdir, int hdir, int pose) {
  int dir = vdir == -1 ? 0 : vdir == 1 ? 1 : hdir == -1 ? 2 : 3;
  return dir + 4 * pose;
}

int mod(int a, int n) { return ((a % n) + n) % n; }
// A difference on the wrapping field, taken the short way: -n/2..n/2-1.
int nearest(int d, int n) { return mod(d + n / 2, n) - n / 2; }

// --- The independent picture ------------------------------------------------

struct Mover {
  int y, x, vdir, hdir, steps;
};

// Top-left world pixel of a mover: its tile, plus its slide once it walks.
int world_x(const Mover &m) { return (m.x - 1) * 24 + (m.steps > 0 ? 3 * m.hdir * m.steps : 0); }
int world_y(const Mover &m) { return (m.y - 1) * 24 + (m.steps > 0 ? 3 * m.vdir * m.steps : 0); }

Mover train_mover() { return {train.y, train.x, train.vdir, train.hdir, train.steps}; }

// Copies a fixture sprite of one colour, skipping its transparent corner,
// limited to the given rectangle.
void paint_sprite(BITMAP *bmp, int sx, int sy, int color, int x0, int y0, int x1, int y1) {
  for (int j = 0; j < 24; j++)
    for (int i = 0; i < 24; i++) {
      int x = sx + i, y = sy + j;
      if ((i == 0 && j == 0) || x < x0 || x > x1 || y < y0 || y > y1) continue;
      putpixel(bmp, x, y, color);
    }
}

void paint_view(BITMAP *bmp) {
  Mover t = train_mover();
  int twx = world_x(t), twy = world_y(t);
  for (int sy = VIEW_Y0; sy <= VIEW_Y1; sy++)
    for (int sx = VIEW_X0; sx <= VIEW_X1; sx++) {
      int wx = mod(twx + sx - TRAIN_SX, WORLD), wy = mod(twy + sy - TRAIN_SY, WORLD);
      int code = field_get(wy / 24 + 1, wx / 24 + 1);
      bool ink = pixels::glyph_ink(symbols[code], wx % 24, wy % 24);
      putpixel(bmp, sx, sy, ink ? view_color : view_bg);
    }
  paint_sprite(bmp, TRAIN_SX, TRAIN_SY,
               TRAIN_INK + train_slot(train.vdir, train.hdir, train.turnpref), VIEW_X0, VIEW_Y0,
               VIEW_X1, VIEW_Y1);
  auto place = [&](const Mover &m, int color) {
    int sx = TRAIN_SX + nearest(world_x(m) - twx, WORLD);
    int sy = TRAIN_SY + nearest(world_y(m) - twy, WORLD);
    paint_sprite(bmp, sx, sy, color, VIEW_X0, VIEW_Y0, VIEW_X1, VIEW_Y1);
  };
  for (int i = 0; i < nummonsters; i++) {
    const monster_rec &m = monsters[i];
    if (!m.alive) continue;
    int pose = m.alive < 0 ? 2 : m.steps > 0 ? 1 : 0;
    place({m.y, m.x, m.vdir, m.hdir, m.steps}, ENEMY_INK + enemy_slot(m.vdir, m.hdir, pose));
  }
  for (int i = 0; i < numbullets; i++) {
    const bullet_rec &b = bullets[i];
    if (b.alive) place({b.y, b.x, b.vdir, b.hdir, b.steps}, BULLET_INK);
  }
}

struct Caption {
  int x, y;
  const char *text;
  bool emphasised;
};

const Caption captions[] = {
    {37, 103, "Train", true},      {37, 113, "Turn with", false}, {37, 123, "arrow", false},
    {37, 133, "keys.", false},     {37, 191, "Acorns", true},     {37, 201, "Fire them", false},
    {37, 211, "with WASD", false}, {37, 221, "keys.", false},     {37, 279, "Squirrels", true},
    {37, 289, "Kill", false},      {37, 299, "them all.", false}, {474, 54, "Squirrels", true},
    {474, 64, "Left", true},       {474, 102, "Time Left", true}, {474, 312, "Zorv", true},
    {474, 322, "Tivorak", true},
};

std::string clock_text(int tics) {
  int secs = (tics + 59) / 60;  // whole seconds, rounded up
  char s[16];
  snprintf(s, sizeof s, "%d:%02d", secs / 60, secs % 60);
  return s;
}

// The tile a mover counts as being on for the radar: the next one once it
// is more than half way there.
void radar_tile(const Mover &m, int *y, int *x) {
  bool on = m.steps > 3;
  *y = m.y + (on ? m.vdir : 0);
  *x = m.x + (on ? m.hdir : 0);
}

void paint_radar(BITMAP *bmp) {
  rectfill(bmp, 458, 232, 489, 263, BLACK);
  putpixel(bmp, 473, 247, LIGHT_GREEN);
  int ty, tx;
  radar_tile(train_mover(), &ty, &tx);
  for (int i = 0; i < nummonsters; i++) {
    const monster_rec &m = monsters[i];
    if (!m.alive) continue;
    int my, mx;
    radar_tile({m.y, m.x, m.vdir, m.hdir, m.steps}, &my, &mx);
    // The train's tile is at (474, 248) in the square.
    putpixel(bmp, 474 + nearest(mx - tx, 32), 248 + nearest(my - ty, 32), LIGHT_RED);
  }
}

void paint_game(BITMAP *bmp) {
  clear_to_color(bmp, status_bg);
  paint_view(bmp);
  draw_sprite(bmp, trains[train_slot(1, 1, 1)], 25, 77);
  draw_sprite(bmp, image_bullet, 25, 165);
  draw_sprite(bmp, enemies[enemy_slot(0, 1, 0)], 25, 253);
  for (const Caption &c : captions)
    textout_centre_ex(bmp, font, c.text, c.x, c.y, c.emphasised ? status_em_color : status_color,
                      -1);
  textout_centre_ex(bmp, font, std::to_string(numlivingmonsters).c_str(), 474, 74, status_color,
                    -1);
  textout_centre_ex(bmp, font, clock_text(timetics).c_str(), 474, 112, status_color, -1);
  paint_radar(bmp);
  if (train.timeover)
    textout_centre_ex(bmp, font, "   T I M E   O V E R   ", 256, 192, status_em_color, -1);
}

// --- Fixture ------------------------------------------------------------------

// A field without short repeats, so that a view shifted by any number of
// tiles or pixels looks different.
void fill_field() {
  unsigned s = 12345;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++) {
      s = s * 1103515245u + 12345u;
      field_set(y, x, (int)((s >> 16) % NUM_TILE_CODES));
    }
}

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    pixels::init_library();
    install_fixture_sprites();
    reset();
  }

  // A fresh game screen: theme 0, the train standing, nothing else about.
  void reset() {
    fill_field();
    titlescreen = 0;
    train = {10, 12, 1, 1, 1, 0, 0, 0, 0, 1, 10, 12, 0};
    memset(monsters, 0, sizeof monsters);
    memset(bullets, 0, sizeof bullets);
    nummonsters = numlivingmonsters = numbullets = 0;
    timetics = 3600;
    reset_colors();
    setup_colors();
    page = make_bitmap(W, H, GARBAGE);
    expected = make_bitmap(W, H, GARBAGE);
  }

  void set_train(int y, int x, int vdir, int hdir, int steps) {
    train.y = y;
    train.x = x;
    train.vdir = vdir;
    train.hdir = hdir;
    train.steps = steps;
  }
  void add_squirrel(int y, int x, int vdir, int hdir, int steps, int alive = 1) {
    monsters[nummonsters++] = {y, x, hdir, vdir, alive, steps};
    if (alive > 0) numlivingmonsters++;
  }
  void add_acorn(int y, int x, int vdir, int hdir, int steps) {
    bullets[numbullets++] = {y, x, hdir, vdir, 1, steps};
  }

  // Paints both pictures and compares them whole.
  ::testing::AssertionResult frame_as_described() {
    game_draw_frame(page.get());
    paint_game(expected.get());
    return same_picture(page.get(), expected.get());
  }

  // Drawing tile (y, x)'s glyph at (left, top), cut to the view, changes
  // nothing on the page: that cell is already there.
  ::testing::AssertionResult cell_shows(int left, int top, int y, int x) {
    Bitmap copy = make_bitmap(W, H, 0);
    blit(page.get(), copy.get(), 0, 0, 0, 0, W, H);
    set_clip_rect(copy.get(), VIEW_X0, VIEW_Y0, VIEW_X1, VIEW_Y1);
    ref_glyph(copy.get(), left, top, symbols[field_get(clipy(y), clipx(x))], view_color, view_bg);
    return same_picture(page.get(), copy.get());
  }

  Bitmap page, expected;
};

// --- Title screen ---------------------------------------------------------------

TEST_F(Draw, TitleScreenShowsNameLegendAndPrompt) {
  titlescreen = 1;
  game_draw_frame(page.get());

  clear_to_color(expected.get(), BLACK);
  struct Line {
    int left, top;  // 19-character lines all start at 28
    const char *text;
    int color;
  };
  const Line lines[] = {
      {112, 68, "Zorv Tivorak", LIGHT_GREEN},      {28, 140, "-|/\\    Tracks     ", LIGHT_GREY},
      {28, 164, "*+x     Junctions  ", LIGHT_GREY}, {28, 188, "v^><    Y-junctions", LIGHT_GREY},
      {28, 212, "@       Reflectors ", LIGHT_GREY}, {28, 236, "#       Teleporters", LIGHT_GREY},
  };
  for (const Line &l : lines)
    for (int i = 0; l.text[i]; i++) ref_glyph(expected.get(), l.left + 24 * i, l.top, l.text[i], l.color, -1);
  // 27 characters of the small font: 216 pixels from x 148.
  textout_ex(expected.get(), font, "   P R E S S   S P A C E   ", 148, 308, LIGHT_CYAN, -1);
  EXPECT_TRUE(same_picture(page.get(), expected.get()));
}

TEST_F(Draw, TitleScreenIgnoresTheGameState) {
  titlescreen = 1;
  game_draw_frame(page.get());
  Bitmap first = make_bitmap(W, H, 0);
  blit(page.get(), first.get(), 0, 0, 0, 0, W, H);

  set_train(3, 4, -1, 0, 6);
  add_squirrel(3, 5, 0, 1, 2);
  train.timeover = 100;
  setup_colors();
  game_draw_frame(page.get());
  EXPECT_TRUE(same_picture(page.get(), first.get()));
}

// --- Track view -------------------------------------------------------------------

TEST_F(Draw, ViewIsCentredOnTheTrainWhereverItIsAndWhereverItGoes) {
  struct Case {
    int y, x, vdir, hdir, steps;
  };
  const Case cases[] = {
      {10, 12, 1, 1, 0},                                                    // standing
      {10, 12, 0, 1, 5},   {10, 12, 0, -1, 5}, {10, 12, 1, 0, 5},  {10, 12, -1, 0, 5},
      {10, 12, 1, 1, 5},   {10, 12, -1, -1, 5}, {10, 12, 1, -1, 5}, {10, 12, -1, 1, 5},
      {10, 12, 0, 1, 1},   {10, 12, -1, 0, 7},
      {1, 1, 1, 1, 0},     {32, 32, 1, 1, 7},  {2, 31, -1, -1, 3}, {16, 1, 0, -1, 5},
      {32, 16, 1, 0, 4},   {8, 8, -1, 1, 6},   {25, 25, 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "train at (" << c.y << ", " << c.x << ") heading ("
                                      << c.vdir << ", " << c.hdir << ") steps " << c.steps);
    set_train(c.y, c.x, c.vdir, c.hdir, c.steps);
    EXPECT_TRUE(frame_as_described());
  }
}

TEST_F(Draw, StandingTrainShowsFifteenByFifteenTilesFromTheCorner) {
  set_train(10, 12, 1, 1, 0);
  game_draw_frame(page.get());
  EXPECT_TRUE(cell_shows(76, 12, 10 - 7, 12 - 7));
  EXPECT_TRUE(cell_shows(76 + 14 * 24, 12, 10 - 7, 12 + 7));
  EXPECT_TRUE(cell_shows(76, 12 + 14 * 24, 10 + 7, 12 - 7));
  EXPECT_TRUE(cell_shows(412, 348, 10 + 7, 12 + 7));
  // The corner of the train's tile peeps through the sprite's transparent pixel.
  bool ink = pixels::glyph_ink(symbols[field_get(10, 12)], 0, 0);
  EXPECT_EQ(getpixel(page.get(), 244, 180), ink ? view_color : view_bg);
  EXPECT_EQ(getpixel(page.get(), 245, 180), TRAIN_INK + train_slot(1, 1, 1));
}

TEST_F(Draw, MovingTrainAddsAColumnOrRowThreePixelsPerStep) {
  struct Case {
    int vdir, hdir;
    int left, top;  // the first drawn cell
    int dy, dx;     // its tile, from the train's
  };
  const Case cases[] = {
      {0, 1, 61, 12, -7, -7},    // right: 76 - 15
      {0, -1, 67, 12, -7, -8},   // left: 52 + 15
      {1, 0, 76, -3, -7, -7},    // down
      {-1, 0, 76, 3, -8, -7},    // up
      {1, 1, 61, -3, -7, -7},
      {-1, -1, 67, 3, -8, -8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "heading (" << c.vdir << ", " << c.hdir << ")");
    set_train(20, 5, c.vdir, c.hdir, 5);
    game_draw_frame(page.get());
    // The first and the sixteenth cell of the first row and column.
    EXPECT_TRUE(cell_shows(c.left, c.top, 20 + c.dy, 5 + c.dx));
    EXPECT_TRUE(cell_shows(c.left + 15 * 24, c.top, 20 + c.dy, 5 + c.dx + 15));
    EXPECT_TRUE(cell_shows(c.left, c.top + 15 * 24, 20 + c.dy + 15, 5 + c.dx));
  }
}

TEST_F(Draw, NothingSpillsOutOfTheView) {
  // Around the view runs a strip that no text or sprite touches.
  for (int steps : {0, 5}) {
    set_train(1, 1, -1, -1, steps);
    add_squirrel(1, 1 - 8 + 32, 0, -1, 6);  // far left, walking out of the view
    game_draw_frame(page.get());
    for (int y = 0; y < H; y++)
      for (int x : {73, 74, 75, 436, 437}) ASSERT_EQ(getpixel(page.get(), x, y), status_bg) << x << "," << y;
    for (int x = 76; x <= 435; x++)
      for (int y : {0, 11, 372, 383}) ASSERT_EQ(getpixel(page.get(), x, y), status_bg) << x << "," << y;
  }
}

// --- Sprites in the view --------------------------------------------------------

TEST_F(Draw, SquirrelsAndAcornsSitOnTheirTilesAndSlideTowardsTheNext) {
  struct Case {
    const char *what;
    int ty, tx, tvdir, thdir, tsteps;  // the train
    bool squirrel;
    int y, x, vdir, hdir, steps, alive;
  };
  const Case cases[] = {
      {"standing", 10, 12, 1, 1, 0, true, 8, 15, 0, -1, 0, 1},
      {"waiting", 10, 12, 1, 1, 0, true, 12, 9, 1, 0, -3, 1},
      {"walking down", 10, 12, 1, 1, 0, true, 12, 9, 1, 0, 5, 1},
      {"walking left", 10, 12, 0, 1, 5, true, 4, 6, 0, -1, 7, 1},
      {"dying while walking", 10, 12, 1, 1, 0, true, 9, 13, -1, 0, 3, -2},
      {"dying while waiting", 10, 12, 1, 1, 0, true, 9, 13, 0, 1, -1, -3},
      {"sliding in from above the view", 10, 12, 1, 1, 0, true, 2, 12, 1, 0, 5, 1},
      {"walking up out of sight", 10, 12, 1, 1, 0, true, 2, 12, -1, 0, 5, 1},
      {"sliding in from left of the view", 10, 12, 1, 1, 0, true, 10, 4, 0, 1, 3, 1},
      {"sliding in while the train moves away", 10, 12, -1, -1, 5, true, 1, 8, 1, 0, 6, 1},
      {"across the top-left corner", 1, 1, 1, 1, 0, true, 32, 32, 1, 0, 6, 1},
      {"across the bottom-right corner", 32, 30, 0, 1, 2, true, 1, 2, 0, 1, 4, 1},
      {"acorn flying right", 10, 12, 1, 1, 0, false, 10, 14, 0, 1, 2, 1},
      {"acorn flying up", 10, 12, 0, -1, 6, false, 5, 10, -1, 0, 7, 1},
      {"acorn sliding in from the left edge", 5, 1, 1, 1, 0, false, 5, 25, 0, 1, 4, 1},
      {"acorn sliding in from above the view", 5, 1, 0, 0, 0, false, 29, 1, 1, 0, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_train(c.ty, c.tx, c.tvdir, c.thdir, c.tsteps);
    if (c.squirrel)
      add_squirrel(c.y, c.x, c.vdir, c.hdir, c.steps, c.alive);
    else
      add_acorn(c.y, c.x, c.vdir, c.hdir, c.steps);
    EXPECT_TRUE(frame_as_described());
  }
}

TEST_F(Draw, SquirrelFromBeyondTheWrapSlidesInAtTheTopEdge) {
  // Train standing at row 10: the first drawn row is 3; the squirrel leaves
  // row 2 downwards and is 5 sub-steps along, so its sprite starts 24 - 15
  // pixels above the view and its bottom 15 rows show.
  set_train(10, 12, 1, 1, 0);
  add_squirrel(2, 12, 1, 0, 5);
  game_draw_frame(page.get());
  const int walking_down = ENEMY_INK + 5;
  for (int y = 12; y <= 26; y++) EXPECT_EQ(getpixel(page.get(), 76 + 7 * 24 + 5, y), walking_down) << y;
  EXPECT_NE(getpixel(page.get(), 76 + 7 * 24 + 5, 27), walking_down);

  // Walking the other way it is out of sight: not a pixel of it in the view.
  monsters[0].vdir = -1;
  game_draw_frame(page.get());
  for (int y = VIEW_Y0; y <= VIEW_Y1; y++)
    for (int x = VIEW_X0; x <= VIEW_X1; x++)
      ASSERT_LT(getpixel(page.get(), x, y), ENEMY_INK) << x << "," << y;
}

TEST_F(Draw, SpritesAreDrawnTrainThenSquirrelsThenAcornsAndFreeSlotsAreSkipped) {
  set_train(10, 12, 1, 1, 0);
  add_squirrel(10, 12, 0, 1, 0);       // on the train
  add_acorn(10, 12, -1, 0, 0);         // on both
  add_squirrel(11, 12, 0, 1, 0, 0);    // free slot: not drawn, no radar dot
  monsters[1].steps = 99;              // and never checked
  bullets[1] = {3, 3, 0, 0, 0, 42};    // a free acorn slot, also never checked
  numbullets = 2;
  add_squirrel(10, 13, 1, 0, 0);
  EXPECT_TRUE(frame_as_described());
  EXPECT_EQ(getpixel(page.get(), 250, 190), BULLET_INK);
  EXPECT_EQ(getpixel(page.get(), 250 + 24, 190), ENEMY_INK + 1);  // standing, facing down
  EXPECT_LT(getpixel(page.get(), 250, 190 + 24), TRAIN_INK);      // the free slot's tile
}

TEST_F(Draw, BrokenRecordStopsTheProgram) {
  add_squirrel(10, 12, 0, 1, 0);
  monsters[0].steps = STEPS_PER_MOVE;
  EXPECT_DEATH(game_draw_frame(page.get()), "monsters\\[mt\\]\\.steps < STEPS_PER_MOVE");
  monsters[0].steps = 0;
  add_acorn(10, 12, 0, 1, 0);
  bullets[0].x = 33;
  EXPECT_DEATH(game_draw_frame(page.get()), "bullets\\[bt\\]\\.x == clipx\\(bullets\\[bt\\]\\.x\\)");
}

// --- Side columns ---------------------------------------------------------------------

TEST_F(Draw, RadarDotsWrapAroundTheTrain) {
  struct Dot {
    int y, x, vdir, hdir, steps, alive;
    int px, py;  // where its dot is
  };
  struct Case {
    const char *what;
    int ty, tx, tvdir, thdir, tsteps;
    std::vector<Dot> dots;
  };
  const Case cases[] = {
      {"train standing", 10, 10, 1, 1, 0,
       {{10, 10, 0, 1, 0, 1, 474, 248},    // on the train's tile
        {10, 11, 0, 1, 0, 1, 475, 248},
        {12, 7, 1, 0, -2, 1, 471, 250},
        {1, 1, -1, 0, 6, -1, 465, 238}}},  // dying, still shown; counts as row 32
      {"far corners", 1, 1, 1, 1, 0,
       {{17, 16, 0, 1, 0, 1, 489, 232},    // 16 rows either way: the top edge
        {16, 17, 0, 1, 0, 1, 458, 263},
        {32, 32, 0, 1, 0, 1, 473, 247}}},  // one up and left: on the train's dot
      {"negative differences", 2, 2, 1, 1, 0,
       {{30, 30, 0, 1, 0, 1, 470, 244}, {2, 31, 0, 1, 0, 1, 471, 248}}},
      {"positive differences across the edge", 30, 30, 1, 1, 0,
       {{2, 2, 0, 1, 0, 1, 478, 252}}},
      {"past half way counts as the next tile", 10, 10, 0, 1, 4,
       {{10, 10, 1, 0, 4, 1, 473, 249},    // the train is at column 11, the squirrel at row 11
        {10, 12, 0, -1, 3, 1, 475, 248}}}, // not yet half way: still column 12
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    set_train(c.ty, c.tx, c.tvdir, c.thdir, c.tsteps);
    for (const Dot &d : c.dots) add_squirrel(d.y, d.x, d.vdir, d.hdir, d.steps, d.alive);
    game_draw_frame(page.get());

    Bitmap radar = make_bitmap(W, H, 0);
    rectfill(radar.get(), 458, 232, 489, 263, BLACK);
    putpixel(radar.get(), 473, 247, LIGHT_GREEN);
    for (const Dot &d : c.dots) putpixel(radar.get(), d.px, d.py, LIGHT_RED);
    EXPECT_TRUE(same_region(page.get(), radar.get(), 458, 232, 489, 263));
    EXPECT_TRUE(frame_as_described());
  }
}

// The text centred on (474, y) in the status column is exactly `text`.
::testing::AssertionResult status_line(BITMAP *page, int y, const char *text, int color) {
  Bitmap ref = make_bitmap(W, H, status_bg);
  textout_centre_ex(ref.get(), font, text, 474, y, color, -1);
  return same_region(page, ref.get(), 438, y, 511, y + 7);
}

TEST_F(Draw, ClockShowsMinutesAndSecondsRoundedUp) {
  const struct {
    int tics;
    const char *shown;
  } cases[] = {{0, "0:00"},    {1, "0:01"},    {60, "0:01"},   {61, "0:02"},
               {599, "0:10"},  {3600, "1:00"}, {3601, "1:01"}, {35940, "9:59"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tics);
    timetics = c.tics;
    game_draw_frame(page.get());
    EXPECT_TRUE(status_line(page.get(), 112, c.shown, WHITE));
  }
}

TEST_F(Draw, ClockOfTenMinutesOrMoreStopsTheProgram) {
  timetics = 35941;
  EXPECT_DEATH(game_draw_frame(page.get()), "timesecs < 600");
}

TEST_F(Draw, CounterShowsLivingSquirrelsNotUsedSlots) {
  for (int i = 0; i < 13; i++) add_squirrel(1 + i, 1, 0, 1, 0);
  for (int i = 0; i < 3; i++) add_squirrel(20 + i, 5, 0, 1, 0, -1 - i);
  game_draw_frame(page.get());
  EXPECT_TRUE(status_line(page.get(), 74, "13", WHITE));

  numlivingmonsters = 0;
  game_draw_frame(page.get());
  EXPECT_TRUE(status_line(page.get(), 74, "0", WHITE));
}

TEST_F(Draw, TimeOverBannerLiesOverTheViewAndSprites) {
  set_train(10, 12, 0, 0, 0);
  add_squirrel(10, 10, 0, 1, 3);
  game_draw_frame(expected.get());
  textout_centre_ex(expected.get(), font, "   T I M E   O V E R   ", 256, 192, YELLOW, -1);

  train.timeover = 600;
  game_draw_frame(page.get());
  EXPECT_TRUE(same_picture(page.get(), expected.get()));
  train.timeover = 1;
  game_draw_frame(page.get());
  EXPECT_TRUE(same_picture(page.get(), expected.get()));
}

TEST_F(Draw, BothThemesColourTheWholeScreen) {
  struct Case {
    int theme;
    int text, emphasis, frame_bg, ink, view_background;
  };
  const Case cases[] = {
      {0, WHITE, YELLOW, BROWN, LIGHT_BLUE, BLUE},
      {1, WHITE, YELLOW, DARK_GREY, LIGHT_GREY, BLACK},
  };
  add_squirrel(12, 14, 0, -1, 2);
  add_acorn(9, 10, 1, 0, 6);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.theme);
    reset_colors();
    for (int i = 0; i <= c.theme; i++) setup_colors();
    EXPECT_TRUE(frame_as_described());

    EXPECT_EQ(getpixel(page.get(), 0, 0), c.frame_bg);
    EXPECT_EQ(getpixel(page.get(), 511, 383), c.frame_bg);
    EXPECT_TRUE(status_line(page.get(), 102, "Time Left", c.emphasis));
    EXPECT_TRUE(status_line(page.get(), 112, "1:00", c.text));
    // Tiles in view: only the two view colours, apart from the sprites.
    for (int y = VIEW_Y0; y <= VIEW_Y1; y++)
      for (int x = VIEW_X0; x <= VIEW_X1; x++) {
        int p = getpixel(page.get(), x, y);
        if (p >= TRAIN_INK) continue;
        ASSERT_TRUE(p == c.ink || p == c.view_background) << x << "," << y << ": " << p;
      }
  }
}

TEST_F(Draw, GameFrameLeavesTheWholePageOpenForDrawing) {
  set_clip_rect(page.get(), 10, 10, 20, 20);
  game_draw_frame(page.get());
  EXPECT_EQ(page->cl, 0);
  EXPECT_EQ(page->ct, 0);
  EXPECT_EQ(page->cr, W);  // the library keeps right and bottom one past the edge
  EXPECT_EQ(page->cb, H);
}

}  // namespace
