// Where the start-up time goes: the steps of the game's start-up, in the
// game's order, each timed on the wall clock.  Sound is set up the way
// sound_init does it, step by step, so that the library's set-up and the
// game's own loading show apart.  Run it under an X server with a sound
// device: bench/realgame.py phases.
#include <allegro.h>

#include <chrono>
#include <cstdio>

#include "ctimer.h"
#include "draw.h"
#include "game.h"
#include "main.h"
#include "pad.h"
#include "sound.h"

namespace {

std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

void step(const char *what) {
  auto now = std::chrono::steady_clock::now();
  printf("%-40s %7.1f ms\n", what, std::chrono::duration<double, std::milli>(now - last).count());
  last = now;
}

// sound_init, piece by piece (the effects and the stream as it does them).
void sound_steps() {
  reserve_voices(4, -1);
  bool device = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
  step(device ? "install_sound" : "install_sound (no device)");
  if (!device) return;
  apply_settings();
  for (const char *m : {"data/Music-1.it", "data/Music-2.it", "data/Music-0.it"}) {
    loadmod(m);
    step(m);
  }
  for (const char *w : samplefilenames) load_wav(w);
  char label[40];
  snprintf(label, sizeof label, "%d effects (load_wav)", NUM_SAMPLES);
  step(label);
  play_audio_stream(16384, 16, TRUE, 44100, 255, 128);
  step("play_audio_stream");
}

}  // namespace

int main() {
  step("static initialisation");
  if (allegro_init() != 0) return 1;
  step("allegro_init");
  set_window_title("Zorv Tivorak");
  setup_graphics(GFX_AUTODETECT);
  step("set_window_title, setup_graphics");
  install_keyboard();
  step("install_keyboard");
  pad_init();
  step(num_joysticks ? "pad_init (a pad)" : "pad_init (no pad)");
  set_display_switch_mode(SWITCH_BACKGROUND);
  timer = get_timer();
  step("display switch mode, timer");
  game_init();
  step("game_init (31 sprites)");
  sound_steps();
  set_delay(timer, LOGIC_RATE);
  restart_timer(timer);
  redraw();
  step("first redraw (title screen)");
  return 0;
}
