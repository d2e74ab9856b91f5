// Key to picture, for the benchmark harness (bench/realgame.py keys): sends
// Space through the X server (XTest) to a game that is playing, watches the
// part of the screen where the pause overlay ("   P A U S E D   ", light
// yellow) goes, and times from the key until the overlay is there; then
// Space again and the time until it is gone.  Pauses of 150 to 400 ms
// between presses, so that the keys fall on every moment of the game's
// 60 Hz step and its frames.
//   keywatch X Y W H SCALE PRESSES [--timeout SECONDS]
// X Y W H: the overlay's rectangle on the root; SCALE: the picture's scale.
// Prints "ready", then per press "pause <ms> <ns>" or "resume <ms> <ns>", ns
// the key's moment on CLOCK_MONOTONIC.  Exit status
// 1 when a change did not come within the timeout (default 5 s).
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "screenwatch.h"

namespace {

// Light yellow (default palette 14) on a 24-bit screen.
bool overlay_pixel(uint32_t p) { return red(p) == 255 && green(p) == 255 && blue(p) == 85; }

int overlay_pixels(const ScreenWatch &s) {
  int n = 0;
  for (int y = 0; y < s.h; y++) {
    const uint32_t *row = s.row(y);
    for (int x = 0; x < s.w; x++) n += overlay_pixel(row[x]);
  }
  return n;
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (long)(ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 7) {
    fprintf(stderr, "usage: keywatch X Y W H SCALE PRESSES [--timeout SECONDS]\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
  const int scale = atoi(argv[5]), presses = atoi(argv[6]);
  const double timeout = watch_timeout(argc, argv, 7, 5);
  Display *d = watch_open_display();
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "keywatch: the X server has no XTEST\n");
    return 2;
  }
  ScreenWatch watch(d, x, y, w, h);
  const KeyCode space = XKeysymToKeycode(d, XK_space);
  // The text's ink at 1x is about 90 pixels; this much of it at the scale
  // is the overlay, whatever the picture under it holds.
  const int ink = 60 * scale * scale;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> gap_ms(150, 400);

  printf("ready\n");
  fflush(stdout);
  for (int i = 0; i < presses; i++) {
    const bool pausing = i % 2 == 0;
    watch.grab();
    const int before = overlay_pixels(watch);
    // Drain the changes seen so far: only a change after the key counts.
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    XDamageSubtract(d, watch.damage, None, None);
    const long long t0 = watch_now_ns();
    XTestFakeKeyEvent(d, space, True, CurrentTime);
    XTestFakeKeyEvent(d, space, False, CurrentTime);
    XFlush(d);
    const long long deadline = t0 + (long long)(timeout * 1e9);
    long long seen = 0;
    for (;;) {
      if (!watch.grab_after_change(deadline)) {
        fprintf(stderr, "keywatch: no %s after press %d\n", pausing ? "pause" : "resume", i + 1);
        return 1;
      }
      seen = watch_now_ns();
      const int now = overlay_pixels(watch);
      if (pausing ? now >= before + ink : now <= before - ink) break;
    }
    printf("%s %.2f %lld\n", pausing ? "pause" : "resume", (seen - t0) / 1e6, t0);
    fflush(stdout);
    sleep_ms(gap_ms(rng));
  }
  return 0;
}
