// Frame painting against its floor: one full-page clear plus one blit of the
// same 512 by 384 page, the least any frame of the game could cost.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "draw.h"
#include "field.h"
#include "game.h"
#include "main.h"

namespace {

BITMAP *page() {
  static BITMAP *p = create_bitmap(FRAME_W, FRAME_H);
  return p;
}

void BM_Floor_ClearAndBlit(benchmark::State &state) {
  static BITMAP *shown = create_bitmap(FRAME_W, FRAME_H);
  int color = 0;
  for (auto _ : state) {
    clear_to_color(page(), color++ & 0xff);
    blit(page(), shown, 0, 0, 0, 0, FRAME_W, FRAME_H);
    benchmark::DoNotOptimize(shown->line[FRAME_H - 1][FRAME_W - 1]);
  }
}
BENCHMARK(BM_Floor_ClearAndBlit);

void BM_DrawFrame_Title(benchmark::State &state) {
  titlescreen = 1;
  game_draw_frame(page());  // the glyph cache fills on first use
  for (auto _ : state) {
    game_draw_frame(page());
    benchmark::DoNotOptimize(page()->line[0][0]);
  }
}
BENCHMARK(BM_DrawFrame_Title);

constexpr int SQUIRRELS = 16;
constexpr int ACORNS = 20;

// A level with 16 walking squirrels and 20 acorns, all inside the 15 by 15
// tiles around the train.  steps: the train's sub-step; a train between tiles
// on a diagonal needs a 16 by 16 view, the most tiles a frame ever draws.
void set_up_crowded_view(int steps) {
  bench_start_level(1);
  train.vdir = 1;
  train.hdir = 1;
  train.steps = steps;
  train.crashed = 0;
  static const int heading_v[4] = {-1, 1, 0, 0};
  static const int heading_h[4] = {0, 0, -1, 1};
  nummonsters = numlivingmonsters = SQUIRRELS;
  for (int i = 0; i < SQUIRRELS; i++) {
    // A 4 by 4 grid of tiles spread over the view, three tiles apart.
    int dy = -6 + 4 * (i / 4), dx = -6 + 4 * (i % 4);
    monsters[i] = {clipy(train.y + dy), clipx(train.x + dx), heading_h[i % 4], heading_v[i % 4], 1,
                   1 + i % 7};
  }
  numbullets = ACORNS;
  for (int i = 0; i < ACORNS; i++) {
    int dy = -7 + (i * 3) % 15, dx = -5 + (i * 7) % 13;
    bullets[i] = {clipy(train.y + dy), clipx(train.x + dx), heading_h[i % 4], heading_v[i % 4], 1,
                  i % 8};
  }
}

void BM_DrawFrame_Game(benchmark::State &state) {
  set_up_crowded_view((int)state.range(0));
  titlescreen = 0;
  game_draw_frame(page());
  for (auto _ : state) {
    game_draw_frame(page());
    benchmark::DoNotOptimize(page()->line[0][0]);
  }
  state.SetLabel(state.range(0) ? "train between tiles, 16x16 tiles" : "train on a tile, 15x15 tiles");
}
BENCHMARK(BM_DrawFrame_Game)->Arg(0)->Arg(5);

}  // namespace
