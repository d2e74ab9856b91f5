// The logic step over a minute of play: 16 squirrels walking and an acorn
// thrown whenever the train is loaded, turning through the four directions.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "game.h"
#include "main.h"

namespace {

constexpr int MINUTE = 60 * LOGIC_RATE;
const int fire_keys[4] = {KEY_A, KEY_D, KEY_S, KEY_W};

void BM_LogicStep_MinuteOfPlay(benchmark::State &state) {
  uint64_t level = 0;
  long acorn_steps = 0, squirrel_steps = 0, shots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench_start_level(++level);
    state.ResumeTiming();
    for (int step = 0; step < MINUTE; step++) {
      if (train.loaded && !train.crashed) bench_press(fire_keys[shots++ % 4]);
      game_run_logic_frame();
      acorn_steps += numbullets;
      squirrel_steps += numlivingmonsters;
    }
  }
  double steps = (double)state.iterations() * MINUTE;
  state.counters["per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["acorn_slots"] = (double)acorn_steps / steps;
  state.counters["squirrels"] = (double)squirrel_steps / steps;
}
BENCHMARK(BM_LogicStep_MinuteOfPlay)->Unit(benchmark::kMillisecond);

}  // namespace
