// Watches the X screen for the game's title screen, for the start-up
// benchmarks (bench/realgame.py).  Connects, waits until no title is on the
// screen, prints "ready", then grabs the whole root window each time the X
// server reports that something was drawn, until the title's light green and
// the light cyan of its last line are both there, and prints
// "title <CLOCK_MONOTONIC ns> grabs <n> grab_us <mean time one grab took>".
// Exit status 1 after --timeout seconds (default 10) without a title.  With
// STARTWATCH_DEBUG set it prints the pixel counts of every grab.
#include <cstdio>
#include <cstdlib>

#include "screenwatch.h"

namespace {

// Pixels of the title (default palette 10, light green) and of "PRESS SPACE"
// (11, light cyan), as a 24-bit screen shows them, counted on every row but
// only every third column: the whole title has about 2000 ink pixels, its
// last line about 170.
constexpr int STRIDE = 3;
constexpr int TITLE_GREEN_MIN = 300;
constexpr int CYAN_MIN = 30;

bool title_shown(const ScreenWatch &s) {
  int greens = 0, cyans = 0;
  for (int y = 0; y < s.h; y++) {
    const uint32_t *row = s.row(y);
    for (int x = 0; x < s.w; x += STRIDE) {
      const uint32_t p = row[x];
      if (green(p) < 200 || red(p) > 128) continue;
      if (blue(p) < 128)
        greens++;
      else if (blue(p) > 200)
        cyans++;
    }
  }
  if (getenv("STARTWATCH_DEBUG")) fprintf(stderr, "green %d cyan %d\n", greens, cyans);
  return greens >= TITLE_GREEN_MIN && cyans >= CYAN_MIN;
}

}  // namespace

int main(int argc, char **argv) {
  const double timeout = watch_timeout(argc, argv, 1, 10);
  ScreenWatch watch(watch_open_display());

  long long deadline = watch_now_ns() + (long long)(timeout * 1e9);
  watch.grab();
  while (title_shown(watch))
    if (!watch.grab_after_change(deadline)) return 1;
  printf("ready\n");
  fflush(stdout);

  deadline = watch_now_ns() + (long long)(timeout * 1e9);
  const long grabs0 = watch.grabs;
  long long seen = 0;
  do {
    if (!watch.grab_after_change(deadline)) return 1;
    seen = watch_now_ns();  // the grab that shows it has just ended
  } while (!title_shown(watch));
  // How long one grab takes: the figure is late by up to about that much.
  const long long g0 = watch_now_ns();
  watch.grab();
  const double grab_us = (watch_now_ns() - g0) / 1e3;
  printf("title %lld grabs %ld grab_us %.0f\n", seen, watch.grabs - grabs0 - 1, grab_us);
  return 0;
}
