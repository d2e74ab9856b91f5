// Game state, level flow, the logic step, steering, squirrels, acorns and key commands.
#pragma once

constexpr int STEPS_PER_MOVE = 8;
constexpr int MONSTER_WAIT = 4;
constexpr int MAXMONSTERS = 256;
constexpr int MAXBULLETS = 256;
constexpr int SQUIRRELS_PER_LEVEL = 16;
constexpr int LEVEL_TIME = 3600;  // logic steps
constexpr int KILL_BONUS = 720;   // logic steps
constexpr int TIMEOVER_STEPS = 600;

struct train_rec {
  int y, x, hdir, vdir, turnpref, crashed, steps, teleported, reflected, loaded,
      starty, startx, timeover;
};
struct monster_rec {
  int y, x, hdir, vdir, alive, steps;
};
struct bullet_rec {
  int y, x, hdir, vdir, alive, steps;
};

extern train_rec train;
extern monster_rec monsters[MAXMONSTERS];
extern bullet_rec bullets[MAXBULLETS];
extern int nummonsters;
extern int numlivingmonsters;
extern int numbullets;
extern int timetics;
extern int titlescreen;
extern int gameover;

// Level flow and record checks
void newlevel();
void restartlevel();
void game_init();
void checkmonstersanity(int mt);
void checkbulletsanity(int bt);

// Logic step and keys
int game_run_logic_frame();
void readkeys();

// Train steering
void orienttrain();
void explodetrain();

// Squirrels
int monsterdsty(int i);
int monsterdstx(int i);
int monsterinspot(int y, int x, int except);
int openingsize(int y, int x, int budget);
void setup_monsters(int n);
void movemonsters();

// Acorns
void throwbullet(int code);
int possiblyremovebullet(int i);
void remove_bullet(int i);
void movebullets();

// Seams for tests: the phase counter of the logic step.
int game_tics();
void game_set_tics(int t);
