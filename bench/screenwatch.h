// Watching the X screen for the benchmarks that time the real binary
// (startwatch, keywatch): part of the root window grabbed through shared
// memory, but only after the X server reported a change there (DAMAGE), so
// that the watcher leaves the processors and the X server alone while
// nothing is drawn.  Needs a 24-bit screen with MIT-SHM and DAMAGE.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>

long long watch_now_ns();  // CLOCK_MONOTONIC

// The display; ends the process with status 2 when it cannot be opened.
Display *watch_open_display();
// The value of "--timeout SECONDS" among the arguments from argv[first] on,
// or the fallback.
double watch_timeout(int argc, char **argv, int first, double fallback);

struct ScreenWatch {
  Display *d;
  Window root;
  int x, y, w, h;  // the part of the root grabbed
  XImage *img = nullptr;
  XShmSegmentInfo shm{};
  Damage damage = 0;
  int damage_event = 0;
  long grabs = 0;

  // The whole screen when w is 0.  Ends the process with status 2 when the
  // display cannot be watched.
  ScreenWatch(Display *display, int x = 0, int y = 0, int w = 0, int h = 0);

  // Grabs the part now.
  void grab();
  // Waits until something was drawn since the last call (or the start),
  // then grabs; false at the deadline (CLOCK_MONOTONIC ns) without a change.
  bool grab_after_change(long long deadline);

  const uint32_t *row(int r) const {
    return reinterpret_cast<const uint32_t *>(img->data + (size_t)r * img->bytes_per_line);
  }
};

// A pixel's channels, as a 24-bit screen holds them.
inline int red(uint32_t p) { return (int)(p >> 16 & 0xff); }
inline int green(uint32_t p) { return (int)(p >> 8 & 0xff); }
inline int blue(uint32_t p) { return (int)(p & 0xff); }
