// Sound effects and streamed module music.
#pragma once

constexpr int NUM_SAMPLES = 8;
constexpr int NUM_MODS = 3;

constexpr int SND_SHOOT = 0;
constexpr int SND_KILL = 1;
constexpr int SND_VANISH = 2;
constexpr int SND_TELEPORT = 3;
constexpr int SND_TIMEOUT = 4;
constexpr int SND_REFLECT = 5;
constexpr int SND_TICK = 6;
constexpr int SND_WRECK = 7;

extern int soundinited;
extern int sounddisabled;
extern const char *const samplefilenames[NUM_SAMPLES];
extern int playing;
extern int soundstopped;

void sound_init();
void sound_play(int index);

void sound_update();
void sound_stop();
void sound_start();
void sound_restartmusic();
void sound_nextmusic();
void sound_playtitlemusic();

typedef struct _ModPlugFile ModPlugFile;
// Reads a module file whole and hands it to the module player; ends the
// program when the file cannot be opened or the player refuses it.  Called by
// sound_init; open to the module fuzzer, which feeds it arbitrary files.
ModPlugFile *loadmod(const char *path);

// Hands the game's settings to the module player, which keeps them for every
// module loaded afterwards.  Called by sound_init; open to the tools, which
// render the music as the game plays it.
void apply_settings();

// The soft-knee gain stage: a signed 16-bit sample of the module player to
// the stream's unsigned form, six times louder below the knee.
unsigned short sound_gain(int s);

// Seam for tests: when set, called with the index of every sound_play, before
// the silent check, so that tests hear which effects the rules ask for.
extern void (*sound_play_hook)(int index);
