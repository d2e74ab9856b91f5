// Game state, level flow, the logic step, steering, squirrels, acorns and key commands.
#include "game.h"

train_rec train;
monster_rec monsters[MAXMONSTERS];
bullet_rec bullets[MAXBULLETS];
int nummonsters;
int numlivingmonsters;
int numbullets;
int timetics;
int titlescreen = 1;
int gameover;

static int tics;

int game_tics() { return tics; }
void game_set_tics(int t) { tics = t; }

// Stand-ins until the rules land.
void game_init() {}
int game_run_logic_frame() { return 0; }
