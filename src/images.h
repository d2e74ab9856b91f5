// The sprites of the train, the squirrels and the acorn.
#pragma once

// Declares the sprite bitmaps and their file tables; load_images() fills them all once, aborting
// on any missing file, and the two lookups pick a sprite by heading.
struct BITMAP;

// Three horizontal headings by three vertical ones by two turn preferences.
constexpr int NUMTRAINIMAGES = 18;
// Four headings by three poses.
constexpr int NUMENEMYBITMAPS = 12;

extern BITMAP *trains[NUMTRAINIMAGES];
extern BITMAP *enemies[NUMENEMYBITMAPS];
extern BITMAP *image_bullet;
extern const char *const trainfilenames[NUMTRAINIMAGES];
extern const char *const enemyfilenames[NUMENEMYBITMAPS];
extern const char *const bulletfilename;

void load_images();
BITMAP *load_or_die(const char *name);
BITMAP *image_train(int vdir, int hdir, int turnpref);
BITMAP *image_enemy(int vdir, int hdir, int pose);
