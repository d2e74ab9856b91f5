// The sprites of the train, the squirrels and the acorn.
#include "images.h"

#include <allegro.h>

#include <cassert>

#include "datafile.h"
#include "main.h"

BITMAP *trains[NUMTRAINIMAGES];
BITMAP *enemies[NUMENEMYBITMAPS];
BITMAP *image_bullet;

// Index 8 + 6*hdir + 2*vdir + turnpref; letters: hdir (l _ r), vdir (u _ d), turnpref (l r).
const char *const trainfilenames[NUMTRAINIMAGES] = {
    "data/Tlul.bmp", "data/Tlur.bmp", "data/Tl_l.bmp", "data/Tl_r.bmp", "data/Tldl.bmp",
    "data/Tldr.bmp", "data/T_ul.bmp", "data/T_ur.bmp", "data/T__l.bmp", "data/T__r.bmp",
    "data/T_dl.bmp", "data/T_dr.bmp", "data/Trul.bmp", "data/Trur.bmp", "data/Tr_l.bmp",
    "data/Tr_r.bmp", "data/Trdl.bmp", "data/Trdr.bmp"};

// Index direction + 4*pose; direction 0 up, 1 down, 2 left, 3 right; pose standing, walking, dying.
const char *const enemyfilenames[NUMENEMYBITMAPS] = {
    "data/Ens.bmp", "data/Ess.bmp", "data/Ews.bmp", "data/Ees.bmp",
    "data/En.bmp",  "data/Es.bmp",  "data/Ew.bmp",  "data/Ee.bmp",
    "data/Enh.bmp", "data/Esh.bmp", "data/Ewh.bmp", "data/Eeh.bmp"};

const char *const bulletfilename = "data/B.bmp";

BITMAP *load_or_die(const char *name) {
  BITMAP *b = load_bitmap(name, nullptr);
  // The library gives no reason of its own: what allegro_error holds was
  // left there by some earlier call.
  if (!b) abort_with_error("Cannot load %s: %s", name, datafile_reason(name, datafile_kind::BMP).c_str());
  return b;
}

void load_images() {
  for (int i = 0; i < NUMTRAINIMAGES; i++) trains[i] = load_or_die(trainfilenames[i]);
  for (int i = 0; i < NUMENEMYBITMAPS; i++) enemies[i] = load_or_die(enemyfilenames[i]);
  image_bullet = load_or_die(bulletfilename);
}

BITMAP *image_train(int vdir, int hdir, int turnpref) {
  int idx = 2 * vdir + turnpref + 6 * hdir + 8;
  assert(idx >= 0);
  assert(idx < NUMTRAINIMAGES);
  return trains[idx];
}

// Squirrels look up, down, left or right; nothing else has a picture.
static int enemy_direction(int vdir, int hdir) {
  static const int dv[4] = {-1, 1, 0, 0};
  static const int dh[4] = {0, 0, -1, 1};
  for (int d = 0; d < 4; d++)
    if (vdir == dv[d] && hdir == dh[d]) return d;
  assert(!"squirrel heading must be up, down, left or right");
  return 0;
}

BITMAP *image_enemy(int vdir, int hdir, int pose) {
  int idx = enemy_direction(vdir, hdir) + 4 * pose;
  assert(idx >= 0);
  assert(idx < NUMENEMYBITMAPS);
  return enemies[idx];
}
