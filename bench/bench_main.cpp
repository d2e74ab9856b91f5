// The benchmark program: the game library without a screen or sound, the
// shipped sprites and segments, then Google Benchmark's own command line.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>

#include "bench_support.h"
#include "game.h"
#include "sound.h"

int main(int argc, char **argv) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "cannot start the game library\n");
    return 1;
  }
  set_color_depth(8);
  bench_enter_scratch_dir();
  sounddisabled = 1;
  game_init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
