// Watching the X screen for the benchmarks that time the real binary.
#include "screenwatch.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Monotonic nanoseconds, the clock that grab_after_change's deadline is measured against: 2 s and
// 5 ns read as 2000000005.
long long watch_now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Status 2 keeps set-up failures apart from status 1, which startwatch gives on a timeout.
[[noreturn]] static void cannot(const char *what) {
  fprintf(stderr, "screenwatch: %s\n", what);
  exit(2);
}

Display *watch_open_display() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) cannot("cannot open the display");
  return d;
}

// Only pairs from argv[first] on are looked at, two at a time, so "--timeout" must stand an even
// distance from first. A last "--timeout" with no value is ignored, and atof gives 0 for a value
// that is not a number.
double watch_timeout(int argc, char **argv, int first, double fallback) {
  for (int i = first; i + 1 < argc; i += 2)
    if (!strcmp(argv[i], "--timeout")) return atof(argv[i + 1]);
  return fallback;
}

ScreenWatch::ScreenWatch(Display *display, int x_, int y_, int w_, int h_)
    : d(display), root(DefaultRootWindow(display)), x(x_), y(y_), w(w_), h(h_) {
  const int s = DefaultScreen(d);
  // A width of 0 means the whole screen, and any given x, y or h is then overridden.
  if (w == 0) {
    x = y = 0;
    w = DisplayWidth(d, s);
    h = DisplayHeight(d, s);
  }
  img = XShmCreateImage(d, DefaultVisual(d, s), (unsigned)DefaultDepth(d, s), ZPixmap, nullptr,
                        &shm, (unsigned)w, (unsigned)h);
  // row() reads every pixel as one uint32_t, so anything but 32 bits per pixel is refused.
  if (!img || img->bits_per_pixel != 32) cannot("needs a 24-bit screen with MIT-SHM");
  // The segment holds one whole image: a 1920-wide screen at 32 bits is 7680 bytes a line, times
  // 1080 lines, giving 8294400 bytes.
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
  shm.shmaddr = img->data = (char *)shmat(shm.shmid, nullptr, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  shmctl(shm.shmid, IPC_RMID, nullptr);  // goes away with the last user

  int error_base = 0;
  if (!XDamageQueryExtension(d, &damage_event, &error_base)) cannot("needs DAMAGE");
  // One event each time the damage goes from none to some; taking it away
  // before each grab arms the next.
  damage = XDamageCreate(d, root, XDamageReportNonEmpty);
  // Waits until the server has handled the attach and the damage request before the first grab.
  XSync(d, False);
}

void ScreenWatch::grab() {
  XShmGetImage(d, root, img, x, y, AllPlanes);
  grabs++;
}

// Each pass drains the whole queue and drops any event that is not DamageNotify. The damage is
// subtracted before grabbing, so drawing during the grab arms the next event.
bool ScreenWatch::grab_after_change(long long deadline) {
  for (;;) {
    bool changed = false;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == damage_event + XDamageNotify) changed = true;
    }
    if (changed) {
      XDamageSubtract(d, damage, None, None);
      grab();
      return true;
    }
    const long long left_ms = (deadline - watch_now_ns()) / 1000000;
    if (left_ms <= 0) return false;
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    // Sleeps 100 ms at most, or one past the milliseconds left: with 40 left it waits 41, and the
    // next pass finds none left and returns false.
    poll(&p, 1, (int)(left_ms < 100 ? left_ms + 1 : 100));
  }
}
