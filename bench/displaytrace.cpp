// A timeline of the real game's display, for bench/realgame.py: preloaded
// into the unchanged binary (LD_PRELOAD), it stands in for the game
// library's and the X library's calls that make up a start and a frame,
// hands each on to the real one, and notes when it began and ended on the
// monotonic clock.  The notes stay in memory and are written, one line each,
// to the file ZORV_DISPLAYTRACE names when the process exits:
//   <name> <start ns> <end ns> <a> <b> <thread> <connection>
// where a and b are the call's numbers worth keeping (sizes, a result), the
// thread is 0 for the main thread and 1 for any other, and the connection
// to the X server is numbered in the order they were opened (1 the game
// library's, 2 the game's own; 0 for calls without one).
// Only the first MAX_NOTES calls are kept.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Note {
  const char *name;
  long long start, end;
  long a, b;
  int thread, connection;
};

constexpr int MAX_NOTES = 1 << 18;
Note notes[MAX_NOTES];
std::atomic<int> used;

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The connections opened so far, in order.
constexpr int MAX_CONNECTIONS = 8;
std::atomic<Display *> connections[MAX_CONNECTIONS];
std::atomic<int> opened;

int connection_number(Display *d) {
  for (int i = 0; i < MAX_CONNECTIONS; i++)
    if (d && connections[i].load() == d) return i + 1;
  return 0;
}

void note(const char *name, long long start, long a = 0, long b = 0, Display *d = nullptr) {
  const long long end = now_ns();
  const int i = used.fetch_add(1);
  const bool main_thread = syscall(SYS_gettid) == getpid();
  if (i < MAX_NOTES) notes[i] = {name, start, end, a, b, main_thread ? 0 : 1, connection_number(d)};
}

template <typename F>
F real(const char *name) {
  void *f = dlsym(RTLD_NEXT, name);
  if (!f) {
    fprintf(stderr, "displaytrace: no %s\n", name);
    abort();
  }
  return reinterpret_cast<F>(f);
}

__attribute__((constructor)) void loaded() { note("loaded", now_ns()); }

__attribute__((destructor)) void write_notes() {
  const char *path = getenv("ZORV_DISPLAYTRACE");
  if (!path) return;
  FILE *f = fopen(path, "w");
  if (!f) return;
  const int n = used.load() < MAX_NOTES ? used.load() : MAX_NOTES;
  for (int i = 0; i < n; i++)
    fprintf(f, "%s %lld %lld %ld %ld %d %d\n", notes[i].name, notes[i].start, notes[i].end,
            notes[i].a, notes[i].b, notes[i].thread, notes[i].connection);
  fclose(f);
}

}  // namespace

// The stand-ins.  Each keeps the real function's signature.
#define TIMED(ret, name, params, args, a, b)    \
  extern "C" ret name params {                  \
    static auto f = real<ret(*) params>(#name); \
    const long long t0 = now_ns();              \
    ret result = f args;                        \
    note(#name, t0, (long)(a), (long)(b));      \
    return result;                              \
  }
// The same for the X library's calls on a connection, d.
#define TIMED_X(ret, name, params, args, a, b)  \
  extern "C" ret name params {                  \
    static auto f = real<ret(*) params>(#name); \
    const long long t0 = now_ns();              \
    ret result = f args;                        \
    note(#name, t0, (long)(a), (long)(b), d);   \
    return result;                              \
  }
#define TIMED_VOID(name, params, args, a, b)     \
  extern "C" void name params {                  \
    static auto f = real<void(*) params>(#name); \
    const long long t0 = now_ns();               \
    f args;                                      \
    note(#name, t0, (long)(a), (long)(b));       \
  }

struct BITMAP;
struct AUDIOSTREAM;

// The game library.
TIMED(int, _install_allegro_version_check, (int s, int *e, int (*x)(void (*)()), int v),
      (s, e, x, v), result, 0)
TIMED(int, set_gfx_mode, (int card, int w, int h, int vw, int vh), (card, w, h, vw, vh),
      w * 10000L + h, result)
TIMED(int, install_keyboard, (), (), result, 0)
TIMED(int, install_sound, (int d, int m, const char *c), (d, m, c), result, 0)
TIMED(AUDIOSTREAM *, play_audio_stream, (int len, int bits, int st, int freq, int vol, int pan),
      (len, bits, st, freq, vol, pan), 0, 0)
TIMED_VOID(vsync, (), (), 0, 0)
TIMED_VOID(set_palette, (const void *p), (p), 0, 0)
TIMED(BITMAP *, _make_bitmap, (int w, int h, unsigned long addr, void *drv, int depth, int bpl),
      (w, h, addr, drv, depth, bpl), w, h)
TIMED(int, readkey, (), (), result >> 8, 0)
TIMED_VOID(_xwin_handle_input, (), (), 0, 0)

// The X library: what the window system is asked and waited for.
extern "C" Display *XOpenDisplay(const char *n) {
  static auto f = real<Display *(*)(const char *)>("XOpenDisplay");
  const long long t0 = now_ns();
  Display *d = f(n);
  const int i = opened.fetch_add(1);
  if (d && i < MAX_CONNECTIONS) connections[i] = d;
  note("XOpenDisplay", t0, 0, 0, d);
  return d;
}
TIMED_X(int, XMapWindow, (Display * d, Window w), (d, w), w, 0)
TIMED_X(int, XMapRaised, (Display * d, Window w), (d, w), w, 0)
TIMED_X(int, XUnmapWindow, (Display * d, Window w), (d, w), w, 0)
TIMED_X(int, XMoveWindow, (Display * d, Window w, int x, int y), (d, w, x, y), x, y)
TIMED_X(int, XReparentWindow, (Display * d, Window w, Window p, int x, int y), (d, w, p, x, y), w,
        p)
TIMED_X(Bool, XShmAttach, (Display * d, XShmSegmentInfo *i), (d, i), 0, 0)
TIMED_X(int, XSync, (Display * d, Bool discard), (d, discard), 0, 0)
TIMED_X(Status, XSendEvent, (Display * d, Window w, Bool p, long m, XEvent *e), (d, w, p, m, e), 0,
        0)
TIMED_X(int, XGrabKeyboard, (Display * d, Window w, Bool o, int pm, int km, Time t),
        (d, w, o, pm, km, t), result, 0)
TIMED_X(int, XGetWindowProperty,
        (Display * d, Window w, Atom p, long o, long l, Bool del, Atom t, Atom *at, int *af,
         unsigned long *n, unsigned long *after, unsigned char **data),
        (d, w, p, o, l, del, t, at, af, n, after, data), 0, 0)
TIMED_X(Status, XGetWindowAttributes, (Display * d, Window w, XWindowAttributes *a), (d, w, a), 0,
        0)
TIMED_X(Bool, XQueryPointer,
        (Display * d, Window w, Window *r, Window *c, int *rx, int *ry, int *wx, int *wy,
         unsigned int *m),
        (d, w, r, c, rx, ry, wx, wy, m), 0, 0)
TIMED_X(Bool, XShmPutImage,
        (Display * d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned int wd,
         unsigned int ht, Bool e),
        (d, w, gc, i, sx, sy, dx, dy, wd, ht, e), (long)wd *ht, dy)
TIMED_X(int, XPutImage,
        (Display * d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned int wd,
         unsigned int ht),
        (d, w, gc, i, sx, sy, dx, dy, wd, ht), (long)wd *ht, dy)

// The X server drawing the enlarged frame (RENDER).
extern "C" void XRenderComposite(Display *d, int op, unsigned long src, unsigned long mask,
                                 unsigned long dst, int sx, int sy, int mx, int my, int dx, int dy,
                                 unsigned int w, unsigned int h) {
  using composite_fn = void (*)(Display *, int, unsigned long, unsigned long, unsigned long, int,
                                int, int, int, int, int, unsigned int, unsigned int);
  static auto f = real<composite_fn>("XRenderComposite");
  const long long t0 = now_ns();
  f(d, op, src, mask, dst, sx, sy, mx, my, dx, dy, w, h);
  note("XRenderComposite", t0, (long)w * h, dy, d);
}

// Shared memory for the screen's image.
TIMED(int, shmget, (key_t k, size_t size, int flags), (k, size, flags), size, 0)
TIMED(void *, shmat, (int id, const void *a, int flags), (id, a, flags), 0, 0)

// An event the library waits for: the window on view.
extern "C" Bool XCheckTypedEvent(Display *d, int type, XEvent *e) {
  static auto f = real<Bool (*)(Display *, int, XEvent *)>("XCheckTypedEvent");
  const long long t0 = now_ns();
  Bool r = f(d, type, e);
  if (r && type == MapNotify) note("MapNotify", t0, (long)e->xmap.window, 0, d);
  return r;
}
