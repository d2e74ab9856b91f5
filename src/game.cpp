// Game state, level flow, the logic step, steering, squirrels, acorns and key commands.
#include "game.h"

#include <allegro.h>

#include <cassert>
#include <cstdio>

#include "colors.h"
#include "crandom.h"
#include "field.h"
#include "images.h"
#include "main.h"
#include "sound.h"

train_rec train;
monster_rec monsters[MAXMONSTERS];
bullet_rec bullets[MAXBULLETS];
int nummonsters;
int numlivingmonsters;
int numbullets;
int timetics;
int titlescreen = 1;
int gameover;

static int tics;  // phase counter of the logic step, 1..54 during play

// Set by a key command that takes the game off the level it was playing (to
// the title screen, or the level replayed): the rest of that step would run
// on a screen that is no longer shown.
static bool level_left;

int game_tics() { return tics; }
void game_set_tics(int t) { tics = t; }

static const char *const LOG_FILE = "log.txt";

// ===========================================================================
// Level flow and record checks
// ===========================================================================

static void spawn_train(int y, int x) {
  //          y  x  hdir vdir turnpref crashed steps tele refl loaded starty startx timeover
  train = {y, x, 1, 1, 1, 0, 0, 0, 0, 1, y, x, 0};
}

// Puts the train on the first start marker in reading order and turns every
// marker into a reflector.  False when the field has none.
static bool place_train_on_start() {
  bool found = false;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++) {
      if (field_get(y, x) != TILE_START) continue;
      if (!found) spawn_train(y, x);
      found = true;
      field_set(y, x, TILE_REFLECTOR);
    }
  return found;
}

static void reset_level_counters() {
  numbullets = 0;
  tics = 0;
  timetics = LEVEL_TIME;
}

void newlevel() {
  field_load();
  if (!place_train_on_start())
    abort_with_error("No start marker found in the level made of segments %d, %d, %d and %d",
                     field_segments[0], field_segments[1], field_segments[2], field_segments[3]);
  setup_monsters(SQUIRRELS_PER_LEVEL);
  reset_level_counters();
  titlescreen = 0;
  setup_colors();
  sound_nextmusic();
}

void restartlevel() {
  spawn_train(train.starty, train.startx);
  setup_monsters(SQUIRRELS_PER_LEVEL);
  reset_level_counters();
  sound_start();
  sound_restartmusic();
}

void game_init() { load_images(); }

void checkmonstersanity(int mt) {
  assert(monsters[mt].hdir >= -1 && monsters[mt].hdir <= 1);
  assert(monsters[mt].vdir >= -1 && monsters[mt].vdir <= 1);
  assert(monsters[mt].steps >= -MONSTER_WAIT);
  assert(monsters[mt].steps < STEPS_PER_MOVE);
  assert(monsters[mt].x == clipx(monsters[mt].x));
  assert(monsters[mt].y == clipx(monsters[mt].y));
}

void checkbulletsanity(int bt) {
  assert(bullets[bt].hdir >= -1 && bullets[bt].hdir <= 1);
  assert(bullets[bt].vdir >= -1 && bullets[bt].vdir <= 1);
  assert(bullets[bt].steps >= 0);
  assert(bullets[bt].steps < STEPS_PER_MOVE);
  assert(bullets[bt].x == clipx(bullets[bt].x));
  assert(bullets[bt].y == clipx(bullets[bt].y));
}

// ===========================================================================
// Logic step and level clock
// ===========================================================================

static constexpr int MOVE_PHASE = 3;      // train and acorns move every third step
static constexpr int SQUIRREL_PHASE = 6;  // squirrels every sixth
static constexpr int PHASE_WRAP = 54;
static constexpr int RELOAD_STEP = 4;
static constexpr int TICK_INTERVAL = LOGIC_RATE;
static constexpr int TICKS_FROM = 10 * LOGIC_RATE;

static void log_crash() {
  FILE *log = fopen(LOG_FILE, "a");
  if (!log) return;
  fprintf(log, "crashed at y: %d, x: %d, vdir: %d, hdir: %d\n", train.y, train.x, train.vdir,
          train.hdir);
  fclose(log);
}

static void recover_from_crash() {
  log_crash();
  train.y = train.starty;
  train.x = train.startx;
  train.vdir = 1;
  train.hdir = 1;
  train.steps = 0;
  train.loaded = 1;
  train.crashed = 0;
}

static void train_phase() {
  if (train.timeover == 0) {
    if (train.crashed) recover_from_crash();
    train.steps++;
    if (train.steps == STEPS_PER_MOVE) {
      train.steps = 0;
      train.x = clipx(train.x + train.hdir);
      train.y = clipy(train.y + train.vdir);
      orienttrain();
    } else if (train.steps == RELOAD_STEP) {
      train.loaded = 1;
    }
  }
  explodetrain();
}

static void level_clock() {
  if (train.timeover) {
    if (--train.timeover == 0) restartlevel();
    return;
  }
  if (--timetics == 0) {
    sound_play(SND_TIMEOUT);
    train.crashed = 1;
    explodetrain();
    train.timeover = TIMEOVER_STEPS;
    sound_stop();
  } else if (timetics <= TICKS_FROM && timetics % TICK_INTERVAL == 0) {
    sound_play(SND_TICK);
  }
}

int game_run_logic_frame() {
  if (titlescreen) {
    readkeys();
    return 0;
  }
  level_left = false;
  readkeys();
  if (level_left) return 1;
  int changed = 0;
  tics++;
  if (tics % MOVE_PHASE == 0) {
    train_phase();
    changed = 1;
  }
  if (tics % SQUIRREL_PHASE == 0) {
    movemonsters();
    changed = 1;
  }
  // Read afresh: a level won in the squirrel phase has set tics to 0.
  if (tics % MOVE_PHASE == 0) {
    movebullets();
    changed = 1;
  }
  if (tics == PHASE_WRAP) tics = 0;
  level_clock();
  return changed || titlescreen;
}

// ===========================================================================
// Key commands
// ===========================================================================

enum command {
  CMD_FIRE_LEFT = 1,  // the four fire commands are throwbullet's codes
  CMD_FIRE_RIGHT = 2,
  CMD_FIRE_DOWN = 3,
  CMD_FIRE_UP = 4,
  CMD_TURN_LEFT,
  CMD_TURN_RIGHT,
  CMD_SPACE,
  CMD_TO_TITLE,
  CMD_QUIT,
  CMD_START,
  CMD_TOGGLE_DISPLAY,
};

struct key_binding {
  int scancode;
  command cmd;
  bool refused_while_crashed;
};

static const key_binding title_keys[] = {
    {KEY_ESC, CMD_QUIT, false},
    {KEY_SPACE, CMD_START, false},
    {KEY_ENTER, CMD_TOGGLE_DISPLAY, false},
};

static const key_binding game_keys[] = {
    {KEY_A, CMD_FIRE_LEFT, true},      {KEY_H, CMD_FIRE_LEFT, true},
    {KEY_4_PAD, CMD_FIRE_LEFT, true},  {KEY_D, CMD_FIRE_RIGHT, true},
    {KEY_K, CMD_FIRE_RIGHT, true},     {KEY_6_PAD, CMD_FIRE_RIGHT, true},
    {KEY_S, CMD_FIRE_DOWN, true},      {KEY_J, CMD_FIRE_DOWN, true},
    {KEY_2_PAD, CMD_FIRE_DOWN, true},  {KEY_5_PAD, CMD_FIRE_DOWN, true},
    {KEY_W, CMD_FIRE_UP, true},        {KEY_U, CMD_FIRE_UP, true},
    {KEY_8_PAD, CMD_FIRE_UP, true},    {KEY_LEFT, CMD_TURN_LEFT, true},
    {KEY_RIGHT, CMD_TURN_RIGHT, true}, {KEY_SPACE, CMD_SPACE, false},
    {KEY_ESC, CMD_TO_TITLE, false},    {KEY_ENTER, CMD_TOGGLE_DISPLAY, false},
};

template <size_t N>
static const key_binding *find_binding(const key_binding (&table)[N], int scancode) {
  for (const key_binding &b : table)
    if (b.scancode == scancode) return &b;
  return nullptr;
}

static void run_command(command cmd) {
  switch (cmd) {
    case CMD_FIRE_LEFT:
    case CMD_FIRE_RIGHT:
    case CMD_FIRE_DOWN:
    case CMD_FIRE_UP:
      throwbullet(cmd);
      break;
    case CMD_TURN_LEFT:
      train.turnpref = 0;
      break;
    case CMD_TURN_RIGHT:
      train.turnpref = 1;
      break;
    case CMD_SPACE:
      if (train.timeover) {
        restartlevel();
        level_left = true;
      } else {
        pause_game();
      }
      break;
    case CMD_TO_TITLE:
      level_left = true;
      titlescreen = 1;
      reset_colors();
      sound_playtitlemusic();
      break;
    case CMD_QUIT:
      gameover = 1;
      break;
    case CMD_START:
      newlevel();
      break;
    case CMD_TOGGLE_DISPLAY:
      // Alt is looked at when the key is handled, not when it was typed.
      if (key_shifts & KB_ALT_FLAG) toggle_fullscreen();
      break;
  }
}

void readkeys() {
  while (keypressed()) {
    int scancode = readkey() >> 8;
    const key_binding *b =
        titlescreen ? find_binding(title_keys, scancode) : find_binding(game_keys, scancode);
    if (!b) continue;
    if (b->refused_while_crashed && train.crashed) continue;
    run_command(b->cmd);
  }
}

// ===========================================================================
// Train steering
// ===========================================================================

// Compass directions, clockwise; a turn to the right is one place on.
enum { N, NE, E, SE, S, SW, W, NW, NUM_DIRS };
static constexpr signed char X = -1;  // the train is wrecked
static const int dir_v[NUM_DIRS] = {-1, -1, 0, 1, 1, 1, 0, -1};
static const int dir_h[NUM_DIRS] = {0, 1, 1, 1, 0, -1, -1, -1};

static int dir_index(int vdir, int hdir) {
  for (int d = 0; d < NUM_DIRS; d++)
    if (dir_v[d] == vdir && dir_h[d] == hdir) return d;
  return X;
}

// Direction in which the train leaves a tile, by tile, turn preference (left,
// right) and arrival direction.  A train pushed onto a reflector is wrecked
// like one that runs onto the start marker the reflector replaced.
static const signed char tile_rule[NUM_TILE_CODES][2][NUM_DIRS] = {
    //                 N   NE  E   SE  S   SW  W   NW
    /* -  */ {{X, E, E, E, X, W, W, W}, {X, E, E, E, X, W, W, W}},
    /* |  */ {{N, N, X, S, S, S, X, N}, {N, N, X, S, S, S, X, N}},
    /* /  */ {{NE, NE, NE, X, SW, SW, SW, X}, {NE, NE, NE, X, SW, SW, SW, X}},
    /* \  */ {{NW, X, SE, SE, SE, X, NW, NW}, {NW, X, SE, SE, SE, X, NW, NW}},
    /* *  */ {{N, NE, E, SE, S, SW, W, NW}, {N, NE, E, SE, S, SW, W, NW}},
    /* +  */ {{N, N, E, E, S, S, W, W}, {N, E, E, S, S, W, W, N}},
    /* x  */ {{NW, NE, NE, SE, SE, SW, SW, NW}, {NE, NE, SE, SE, SW, SW, NW, NW}},
    /* v  */ {{NW, X, X, S, X, S, X, X}, {NE, X, X, S, X, S, X, X}},
    /* ^  */ {{X, N, X, X, SE, X, X, N}, {X, N, X, X, SW, X, X, N}},
    /* >  */ {{X, E, X, E, X, X, SW, X}, {X, E, X, E, X, X, NW, X}},
    /* <  */ {{X, X, NE, X, X, W, X, W}, {X, X, SE, X, X, W, X, W}},
    /* $  */ {{X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}},
    /* #  */ {{N, N, E, E, S, S, W, W}, {N, E, E, S, S, W, W, N}},
    /* @  */ {{X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}},
    /* .  */ {{X, X, X, X, X, X, X, X}, {X, X, X, X, X, X, X, X}},
};

static constexpr unsigned dirbit(int d) { return 1u << d; }
static constexpr unsigned ALL_DIRS = 0xffu;

// Directions that a tile passes through unchanged, without teleporting: what
// an early turn needs of the tile beside the train.
static const unsigned carried[NUM_TILE_CODES] = {
    /* -  */ dirbit(E) | dirbit(W),
    /* |  */ dirbit(N) | dirbit(S),
    /* /  */ dirbit(NE) | dirbit(SW),
    /* \  */ dirbit(NW) | dirbit(SE),
    /* *  */ ALL_DIRS,
    /* +  */ dirbit(N) | dirbit(E) | dirbit(S) | dirbit(W),
    /* x  */ dirbit(NE) | dirbit(SE) | dirbit(SW) | dirbit(NW),
    /* v  */ 0,
    /* ^  */ 0,
    /* >  */ 0,
    /* <  */ 0,
    /* $  */ 0,
    /* #  */ 0,
    /* @  */ 0,
    /* .  */ 0,
};

// A tile code as an index of the tables above.
static int rule_tile(int y, int x) {
  int tile = field_get(y, x);
  assert(tile >= 0 && tile < NUM_TILE_CODES);
  return tile;
}

// The index of a direction the train moves in; a standing train has none.
static int moving_dir(int vdir, int hdir) {
  int dir = dir_index(vdir, hdir);
  assert(dir >= 0 && dir < NUM_DIRS);
  return dir;
}

// The look-ahead lets the train on where the next tile's rule would not wreck it.
static bool accepts(int tile, int d) {
  return tile == TILE_TELEPORTER || tile_rule[tile][0][d] != X;
}

static void doturn(int *vertical, int *horizontal, int right) {
  int d = dir_index(*vertical, *horizontal);
  if (d == X) return;
  d = (d + (right ? 1 : NUM_DIRS - 1)) % NUM_DIRS;
  *vertical = dir_v[d];
  *horizontal = dir_h[d];
}

static int secondary(int right) {
  int v = train.vdir, h = train.hdir;
  doturn(&v, &h, right);
  int tile = rule_tile(clipy(train.y + v), clipx(train.x + h));
  return (carried[tile] & dirbit(moving_dir(v, h))) ? 1 : 0;
}

// Moves the train to the next teleporter in scan order: the rest of its own
// row to the right, then each row above, every row starting at the train's
// column; its own tile comes last.
static void teleport() {
  int y0 = train.y, x0 = train.x;
  for (int r = 0; r < FIELD_HEIGHT; r++) {
    int y = clipy(y0 - r);
    for (int c = (r == 0 ? 1 : 0); c < FIELD_WIDTH; c++) {
      int x = clipx(x0 + c);
      if (field_get(y, x) == TILE_TELEPORTER) {
        train.y = y;
        train.x = x;
        sound_play(SND_TELEPORT);
        return;
      }
    }
  }
  // No other teleporter: the train stays where it is, silently.
}

void orienttrain() {
  int d;
  for (;;) {
    int tile = rule_tile(train.y, train.x);
    assert(train.turnpref == 0 || train.turnpref == 1);
    d = tile_rule[tile][train.turnpref][moving_dir(train.vdir, train.hdir)];
    if (d == X) {
      train.crashed = 1;
      sound_play(SND_WRECK);
      return;
    }
    if (tile != TILE_TELEPORTER || train.teleported) break;
    teleport();
    train.teleported = 1;
  }
  train.vdir = dir_v[d];
  train.hdir = dir_h[d];
  train.teleported = 0;

  int next = rule_tile(clipy(train.y + train.vdir), clipx(train.x + train.hdir));
  if (next == TILE_REFLECTOR && !train.reflected) {
    train.vdir = -train.vdir;
    train.hdir = -train.hdir;
    train.reflected = 1;
    sound_play(SND_REFLECT);
    orienttrain();
  } else if (!accepts(next, d)) {
    int first = train.turnpref;
    if (secondary(first))
      doturn(&train.vdir, &train.hdir, first);
    else if (secondary(!first))
      doturn(&train.vdir, &train.hdir, !first);
  }
  train.reflected = 0;
}

void explodetrain() {
  if (!train.crashed) return;
  if (train.vdir || train.hdir) {
    train.vdir = 0;
    train.hdir = 0;
    train.turnpref = 0;
  } else if (train.turnpref == 0) {
    train.turnpref = 1;
  }
}

// ===========================================================================
// Squirrels
// ===========================================================================

static constexpr int DYING_PHASES = 3;
static constexpr int TURN_PAUSE = 2;
static constexpr int FIRST_NEED = 3;  // open ground asked for around a new squirrel

int monsterdsty(int i) { return clipy(monsters[i].y + monsters[i].vdir); }
int monsterdstx(int i) { return clipx(monsters[i].x + monsters[i].hdir); }

int monsterinspot(int y, int x, int except) {
  for (int i = 0; i < nummonsters; i++) {
    if (monsters[i].alive == 0 || i == except) continue;
    if (monsters[i].x == x && monsters[i].y == y) return i;
    if (monsters[i].steps >= 0 && monsterdstx(i) == x && monsterdsty(i) == y) return i;
  }
  return -1;
}

static bool visited[FIELD_HEIGHT][FIELD_WIDTH];
static int inside;

int openingsize(int y, int x, int budget) {
  y = clipy(y);
  x = clipx(x);
  if (budget == 0 || field_get(y, x) != TILE_EMPTY) return 0;
  bool outermost = !inside;
  if (outermost) {
    inside = 1;
    for (auto &row : visited)
      for (bool &v : row) v = false;
  }
  int count = 0;
  if (!visited[y - 1][x - 1]) {
    visited[y - 1][x - 1] = true;
    int c1 = openingsize(y - 1, x, budget - 1);
    int c2 = openingsize(y + 1, x, budget - 1 - c1);
    int c3 = openingsize(y, x - 1, budget - 1 - c1 - c2);
    int c4 = openingsize(y, x + 1, budget - 1 - c1 - c2 - c3);
    count = 1 + c1 + c2 + c3 + c4;
  }
  if (outermost) inside = 0;
  return count;
}

static int count_open_ground() {
  int n = 0;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++)
      if (field_get(y, x) == TILE_EMPTY) n++;
  return n;
}

// Heading of a placement draw: 0 left, 1 right, 2 up, 3 down.
static const int place_h[4] = {-1, 1, 0, 0};
static const int place_v[4] = {0, 0, -1, 1};

void setup_monsters(int n) {
  nummonsters = 0;
  numlivingmonsters = 0;
  int need = FIRST_NEED;
  if (n <= 0) return;
  // Squirrels stand on distinct open tiles, so the draws below can only end
  // when there are enough of them.
  if (count_open_ground() < n)
    abort_with_error("Not enough open ground on this level for %d squirrels", n);
  while (nummonsters < n) {
    int y = rnd(FIELD_HEIGHT) + 1;
    int x = rnd(FIELD_WIDTH) + 1;
    if (field_get(y, x) != TILE_EMPTY) continue;
    if (monsterinspot(y, x, -1) != -1) continue;
    if (openingsize(y, x, need) < need) {
      if (rnd(8) == 0) need--;
      continue;
    }
    int heading = rnd(4);
    if (nummonsters == MAXMONSTERS) abort_with_error("Too many monsters");
    monsters[nummonsters] = {y, x, place_h[heading], place_v[heading], 1, -1};
    numlivingmonsters++;
    nummonsters++;
  }
}

// A squirrel whose pause is over sets out, unless a one-in-four whim or a
// blocked way makes it turn to a new heading and pause briefly.
static void decide(int i) {
  monster_rec &m = monsters[i];
  int dy = monsterdsty(i), dx = monsterdstx(i);
  if (rnd(4) != 0 && field_get(dy, dx) == TILE_EMPTY && monsterinspot(dy, dx, i) == -1) return;
  int oldv = m.vdir, oldh = m.hdir;
  do {
    int r = rnd(4);
    int sign = (r & 2) ? -1 : 1;
    m.vdir = (r & 1) ? 0 : sign;
    m.hdir = (r & 1) ? sign : 0;
  } while (m.vdir == oldv && m.hdir == oldh);
  m.steps = -TURN_PAUSE;
}

void movemonsters() {
  for (int i = 0; i < nummonsters; i++) {
    monster_rec &m = monsters[i];
    if (m.alive < 0) {
      m.alive++;
      if (m.alive == 0 && numlivingmonsters == 0) newlevel();
      continue;
    }
    if (m.alive == 0) continue;
    checkmonstersanity(i);
    if (m.steps + 1 == STEPS_PER_MOVE) {
      m.steps = -MONSTER_WAIT;
      m.x = clipx(m.x + m.hdir);
      m.y = clipy(m.y + m.vdir);
    } else if (++m.steps == 0) {
      decide(i);
    }
    checkmonstersanity(i);
  }
}

// ===========================================================================
// Acorns
// ===========================================================================

// Flight direction by fire code: 1 left, 2 right, 3 down, 4 up.
static const int fire_h[5] = {0, -1, 1, 0, 0};
static const int fire_v[5] = {0, 0, 0, 1, -1};

void throwbullet(int code) {
  assert(code >= 1 && code <= 4);
  int h = fire_h[code], v = fire_v[code];
  if (!train.loaded) return;
  // Past the middle of its move the train throws from the tile it enters.
  int d = train.steps > 3 ? train.vdir : 0;
  int e = train.steps > 3 ? train.hdir : 0;
  int y = clipy(train.y + v + d);
  int x = clipx(train.x + h + e);
  // Acorns circling a ring of open ground keep their slots; a full table
  // refuses the throw rather than ending the game.
  if (numbullets == MAXBULLETS) return;
  int bt = numbullets++;
  bullets[bt] = {y, x, h, v, 1, 0};
  if (!possiblyremovebullet(bt)) sound_play(SND_SHOOT);
  train.loaded = 0;
}

int possiblyremovebullet(int i) {
  const bullet_rec &b = bullets[i];
  if (field_get(b.y, b.x) != TILE_EMPTY) {
    remove_bullet(i);
    sound_play(SND_VANISH);
    return 1;
  }
  int m = monsterinspot(b.y, b.x, -1);
  if (m < 0) return 0;
  remove_bullet(i);
  if (monsters[m].alive > 0) {
    monsters[m].alive = -DYING_PHASES;
    numlivingmonsters--;
    sound_play(SND_KILL);
    timetics += KILL_BONUS;
  }
  return 1;
}

void remove_bullet(int i) {
  bullets[i].alive = 0;
  while (numbullets > 0 && !bullets[numbullets - 1].alive) numbullets--;
}

void movebullets() {
  for (int i = 0; i < numbullets; i++) {
    if (!bullets[i].alive) continue;
    checkbulletsanity(i);
    bullet_rec &b = bullets[i];
    if (b.steps + 1 == STEPS_PER_MOVE) {
      b.steps = 0;
      b.x = clipx(b.x + b.hdir);
      b.y = clipy(b.y + b.vdir);
      if (!possiblyremovebullet(i)) checkbulletsanity(i);
    } else {
      b.steps++;
      checkbulletsanity(i);
    }
  }
}
