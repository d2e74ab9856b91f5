// Sound effects and streamed module music.
#include "sound.h"

int soundinited;
int sounddisabled;
int playing = 2;
int soundstopped;
void (*sound_play_hook)(int index);

// Stand-ins until sound lands: the game runs silent.
void sound_init() { sounddisabled = 1; }
void sound_play(int index) {
  if (sound_play_hook) sound_play_hook(index);
}
void sound_update() {}
void sound_stop() {}
void sound_start() {}
void sound_restartmusic() {}
void sound_nextmusic() {}
void sound_playtitlemusic() {}
