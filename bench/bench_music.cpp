// The module player's render of one stream buffer (16384 stereo frames) for
// each of the three pieces, and the loading of each piece.  sound_update itself, render plus gain stage,
// needs a sound device: it is timed in bench_window.cpp.
#include <benchmark/benchmark.h>
#include <libmodplug/modplug.h>

#include <cstdint>
#include <string>

#include "bench_support.h"
#include "sound.h"

namespace {

constexpr int FRAMES = 16384;
constexpr int SAMPLES = FRAMES * 2;
constexpr int BYTES = SAMPLES * 2;

ModPlugFile *module(int n) {
  static ModPlugFile *mods[3];
  if (!mods[n]) {
    apply_settings();  // the game's player settings, before any module is loaded
    std::string path = "data/Music-" + std::to_string(n) + ".it";
    mods[n] = loadmod(path.c_str());
  }
  return mods[n];
}

int16_t rendered[SAMPLES];

void render(ModPlugFile *m) {
  int filled = ModPlug_Read(m, rendered, BYTES);
  if (filled < BYTES) {  // the module ended: on from its start, as the game does
    ModPlug_Seek(m, 0);
    ModPlug_Read(m, (char *)rendered + filled, BYTES - filled);
  }
}

void label(benchmark::State &state) {
  state.SetLabel("data/Music-" + std::to_string(state.range(0)) + ".it");
}

void BM_Music_RenderOnly(benchmark::State &state) {
  ModPlugFile *m = module((int)state.range(0));
  ModPlug_Seek(m, 0);
  for (auto _ : state) {
    render(m);
    benchmark::DoNotOptimize(rendered[SAMPLES - 1]);
  }
  label(state);
}
BENCHMARK(BM_Music_RenderOnly)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The game's loader on one piece, as sound_init runs it three times at
// start-up: the file read byte by byte into a growing buffer, then handed to
// the module player.
void BM_Music_Load(benchmark::State &state) {
  std::string path = "data/Music-" + std::to_string(state.range(0)) + ".it";
  apply_settings();
  for (auto _ : state) ModPlug_Unload(loadmod(path.c_str()));
  state.SetLabel(path);
}
BENCHMARK(BM_Music_Load)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
