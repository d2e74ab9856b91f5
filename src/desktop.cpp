// The game's window on an X desktop.
//
// The game library's X driver owns the window and its own connection to the
// X server.  Everything this module asks or tells the X server goes through
// a second connection of its own, so that it never has to take the
// library's lock.  The ids of the library's windows, its input handler and
// the client messages of its connection come through the seam to the
// library's insides (inside.h).
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "inside.h"

const unsigned long *desktop_icon;
size_t desktop_icon_size;

static Display *dpy;
static Window root;
static int (*library_error_handler)(Display *, XErrorEvent *);

// --- Errors and the X server going away -------------------------------------

// Noting the first error of this module's connection (main thread only: its
// errors arrive on the thread that makes its requests).
static bool catching;
static int caught;

// The game's windows, as errors on the library's connection may name them
// (read by the error handler on the library's thread).
static std::atomic<unsigned long> managed_id, drawing_id, full_screen_id;
// RENDER's requests on the library's connection: the game's own drawing of
// the enlarged frame, in the library's redraw hook.
static std::atomic<int> render_opcode;
// Set once another program has destroyed the game's window: the library then
// fails on everything it made with it too, as it shuts down.
static std::atomic<bool> window_lost;

static bool names_game_window(unsigned long id) {
  return id != None && (id == managed_id || id == drawing_id || id == full_screen_id);
}

// Errors on this module's connection are noted where they matter and else
// dropped (a window of ours that has gone meanwhile, a window manager that
// left its stale check window behind).  On the library's connection, the
// errors that another program's destroying the game's window brings about
// are dropped too (the game ends as from its close button: see
// desktop_window_gone); the rest go to the handler that was there before.
static int on_x_error(Display *d, XErrorEvent *e) {
  if (d == dpy) {
    if (catching && !caught) caught = e->error_code;
    return 0;
  }
  if (window_lost || names_game_window(e->resourceid) ||
      (render_opcode && e->request_code == render_opcode))
    return 0;
  return library_error_handler ? library_error_handler(d, e) : 0;
}

void desktop_catch_errors() {
  catching = true;
  caught = 0;
}

int desktop_caught_error() {
  if (dpy) XSync(dpy, False);
  catching = false;
  return caught;
}

// The System V shared memory this process made (the library's screen image
// among it) is removed, as the library would remove it on a normal exit.
static void remove_own_segments() {
  shm_info info;
  const int last = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
  for (int i = 0; i <= last; i++) {
    shmid_ds ds;
    const int id = shmctl(i, SHM_STAT, &ds);
    if (id >= 0 && ds.shm_cpid == getpid()) shmctl(id, IPC_RMID, nullptr);
  }
}

// The X server has gone (or the connection to it broke): nothing more can be
// shown or asked, and Xlib cannot be used on that connection again.  The
// game ends at once, from whichever thread found out, without the exit
// handlers (they would talk to the X server): log.txt keeps only whole
// records, as each is written by one call when its file is closed.
static int on_x_gone(Display *d) {
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (said.test_and_set()) {
    for (;;) pause();  // the first thread to find out ends the process
  }
  char line[512];
  const int n = snprintf(line, sizeof line, "Zorv Tivorak: the X display %s was closed\n",
                         DisplayString(d));
  if (n > 0) {
    const ssize_t written = write(STDERR_FILENO, line, std::min((size_t)n, sizeof line - 1));
    (void)written;  // nothing else is left to tell it with
  }
  remove_own_segments();
  _exit(1);
}

std::string desktop_display_name() { return XDisplayName(nullptr); }

bool desktop_display_opens() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

// This module's connection, opened on first use (the game library is up by
// then); null without an X server.
static Display *connection() {
  static bool tried;
  if (!tried) {
    tried = true;
    XSetIOErrorHandler(on_x_gone);
    dpy = XOpenDisplay(nullptr);
    if (dpy) {
      root = DefaultRootWindow(dpy);
      library_error_handler = XSetErrorHandler(on_x_error);
      int opcode = 0, event_base = 0, error_base = 0;
      if (XQueryExtension(dpy, "RENDER", &opcode, &event_base, &error_base))
        render_opcode = opcode;
    }
  }
  return dpy;
}

_XDisplay *desktop_connection() { return connection(); }

static Atom atom(const char *name) { return XInternAtom(dpy, name, False); }

// A client message about a window to the window manager, sent as it wants
// them: to the root window.
static void tell_window_manager(Window about, Atom type, std::initializer_list<long> data) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  int i = 0;
  for (long d : data) e.xclient.data.l[i++] = d;
  XSendEvent(dpy, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

// The managed window: the library makes it once and keeps it.
static Window managed() { return inside_managed_window(); }

// The game's top-level windows: the managed one and, while the library
// shows its own full screen, that one.
static std::vector<Window> game_windows() {
  std::vector<Window> w;
  if (managed() != None) w.push_back(managed());
  if (inside_full_screen_window() != None) w.push_back(inside_full_screen_window());
  return w;
}

// --- Pings --------------------------------------------------------------------

static Atom wm_protocols, net_wm_ping;
// The window manager's last ping (its time stamp and window), heard on the
// library's thread and answered on the main thread, so that a game whose
// main loop hangs is seen to hang.
static std::atomic<long> ping_time, ping_window;
static std::atomic<bool> ping_heard;

static void hear(const inside_message &m) {
  if (m.type != wm_protocols || (Atom)m.data[0] != net_wm_ping) return;
  ping_time = m.data[1];
  ping_window = m.data[2];
  ping_heard = true;
}

static void answer_ping() {
  if (!ping_heard.exchange(false)) return;
  // The ping itself, back to the root.
  tell_window_manager(root, wm_protocols, {(long)net_wm_ping, ping_time, ping_window});
  XFlush(dpy);
}

// --- The windows -------------------------------------------------------------

static bool wm_supports(const char *name);

// The frame the window manager will give the managed window, asked for
// before the window is first shown (it may start full screen, without one),
// where the window manager offers to tell.  It answers within milliseconds;
// the wait is bounded all the same.
static void learn_frame() {
  if (!wm_supports("_NET_REQUEST_FRAME_EXTENTS")) return;
  tell_window_manager(managed(), atom("_NET_REQUEST_FRAME_EXTENTS"), {});
  for (int i = 0; i < 250 && desktop_frame() == monitor_frame{}; i++) usleep(2000);
}

// What a desktop reads to tie a window to its process: the process id and
// the machine it runs on (together, or neither means anything).
static void set_process(Window w) {
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) != 0) return;
  XTextProperty machine;
  char *list[] = {host};
  if (XStringListToTextProperty(list, 1, &machine)) {
    XSetWMClientMachine(dpy, w, &machine);
    XFree(machine.value);
  }
  const unsigned long pid = (unsigned long)getpid();
  XChangeProperty(dpy, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&pid), 1);
}

// The window manager may ask whether the game still answers (_NET_WM_PING,
// besides the close button's WM_DELETE_WINDOW the library asks for); the
// destruction of the managed or the drawing window by another program is
// watched for; and the window manager is asked what frame it would give the
// window.  Once, for the managed window lives as long as the library.
static void adopt_managed_window() {
  static bool done;
  if (done || managed() == None) return;
  done = true;
  managed_id = managed();
  drawing_id = inside_drawing_window();
  wm_protocols = atom("WM_PROTOCOLS");
  net_wm_ping = atom("_NET_WM_PING");
  Atom *had = nullptr;
  int n = 0;
  std::vector<Atom> protocols;
  if (XGetWMProtocols(dpy, managed(), &had, &n)) protocols.assign(had, had + n);
  if (had) XFree(had);
  if (std::find(protocols.begin(), protocols.end(), net_wm_ping) == protocols.end())
    protocols.push_back(net_wm_ping);
  XSetWMProtocols(dpy, managed(), protocols.data(), (int)protocols.size());
  inside_hear_messages(hear);
  XSelectInput(dpy, managed(), StructureNotifyMask);
  XSelectInput(dpy, inside_drawing_window(), StructureNotifyMask);
  learn_frame();
}

// The windows already named: the managed window lives as long as the
// library, the library's full-screen window is made anew each time.
static Window named_wm_window = None, named_fs_window = None;

void desktop_name_windows() {
  // The library keeps these for the class hint it sets on every change of
  // display.
  inside_set_class(DESKTOP_INSTANCE, DESKTOP_CLASS);
  if (!connection()) return;
  adopt_managed_window();
  full_screen_id = inside_full_screen_window();
  std::vector<Window> unnamed;
  for (Window w : game_windows())
    if (w != named_wm_window && w != named_fs_window) unnamed.push_back(w);
  named_wm_window = managed();
  named_fs_window = inside_full_screen_window();
  const Atom utf8 = atom("UTF8_STRING"), net_name = atom("_NET_WM_NAME"),
             net_icon = atom("_NET_WM_ICON");
  std::string instance = DESKTOP_INSTANCE, klass = DESKTOP_CLASS;  // Xlib wants them writable
  XClassHint hint{instance.data(), klass.data()};
  for (Window w : unnamed) {
    XSetClassHint(dpy, w, &hint);
    XStoreName(dpy, w, DESKTOP_NAME);
    XChangeProperty(dpy, w, net_name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(DESKTOP_NAME),
                    (int)strlen(DESKTOP_NAME));
    if (desktop_icon)
      XChangeProperty(dpy, w, net_icon, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(desktop_icon),
                      (int)desktop_icon_size);
    set_process(w);
  }
  XSync(dpy, False);
}

bool desktop_window_gone() {
  if (!dpy || window_lost) return window_lost;
  answer_ping();
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == DestroyNotify && (e.xdestroywindow.window == managed_id ||
                                    e.xdestroywindow.window == drawing_id))
      window_lost = true;
  }
  return window_lost;
}

long desktop_server_user() {
  if (!connection()) return -1;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(ConnectionNumber(dpy), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return -1;
  return (long)peer.uid;
}

// A property of 32-bit items (windows, atoms) as a list.
static std::vector<unsigned long> long_property(Window w, Atom name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(dpy, w, name, 0, 4096, False, type, &actual, &format, &n, &after,
                         &data) == Success &&
      actual == type && format == 32 && data) {
    const unsigned long *v = reinterpret_cast<const unsigned long *>(data);
    items.assign(v, v + n);
  }
  if (data) XFree(data);
  return items;
}

// Whether a window manager runs that lists `name` in _NET_SUPPORTED.
static bool wm_supports(const char *name) {
  if (!connection()) return false;
  // A window manager that runs names a check window on the root, and the
  // check window names itself; one that has ended may leave the root's
  // property behind.
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const std::vector<unsigned long> wm = long_property(root, check, XA_WINDOW);
  if (wm.empty()) return false;
  const std::vector<unsigned long> self = long_property(wm[0], check, XA_WINDOW);
  if (self.empty() || self[0] != wm[0]) return false;
  const Atom wanted = atom(name);
  for (unsigned long a : long_property(root, atom("_NET_SUPPORTED"), XA_ATOM))
    if (a == wanted) return true;
  return false;
}

bool desktop_wm_full_screen() { return wm_supports("_NET_WM_STATE_FULLSCREEN"); }

static std::vector<monitor_rec> randr_monitors() {
  std::vector<monitor_rec> found;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &event_base, &error_base) ||
      !XRRQueryVersion(dpy, &major, &minor) || major * 100 + minor < 105)
    return found;  // monitors came with RandR 1.5
  int n = 0;
  XRRMonitorInfo *m = XRRGetMonitors(dpy, root, True, &n);
  for (int i = 0; i < n; i++)
    found.push_back({{m[i].x, m[i].y, m[i].width, m[i].height}, m[i].primary != 0});
  if (m) XRRFreeMonitors(m);
  return found;
}

static std::vector<monitor_rec> xinerama_monitors() {
  std::vector<monitor_rec> found;
  int event_base = 0, error_base = 0;
  if (!XineramaQueryExtension(dpy, &event_base, &error_base) || !XineramaIsActive(dpy))
    return found;
  int n = 0;
  XineramaScreenInfo *s = XineramaQueryScreens(dpy, &n);
  for (int i = 0; i < n; i++)
    found.push_back({{s[i].x_org, s[i].y_org, s[i].width, s[i].height}, false});
  if (s) XFree(s);
  return found;
}

std::vector<monitor_rec> desktop_monitors() {
  if (!connection()) return {};
  std::vector<monitor_rec> found = randr_monitors();
  if (found.empty()) found = xinerama_monitors();
  return found;
}

monitor_area desktop_area() {
  if (!connection()) return {};
  const int s = DefaultScreen(dpy);
  return {0, 0, DisplayWidth(dpy, s), DisplayHeight(dpy, s)};
}

monitor_area desktop_pointer() {
  monitor_area at{0, 0, 1, 1};
  if (!connection()) return at;
  Window r = None, child = None;
  int wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(dpy, root, &r, &child, &at.x, &at.y, &wx, &wy, &mask);
  return at;
}

monitor_area desktop_window_area() {
  monitor_area a;
  if (!connection() || managed() == None) return a;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, managed(), &attrs)) return a;
  Window child = None;
  XTranslateCoordinates(dpy, managed(), root, 0, 0, &a.x, &a.y, &child);
  a.w = attrs.width;
  a.h = attrs.height;
  return a;
}

// Tells the window manager where the managed window goes and, when w is not
// 0, its only size; moves (and sizes) it there in one request.
static void set_window(int x, int y, int w, int h) {
  // Told that the position is meant and that it is the window's own
  // corner, a window manager puts the window there instead of placing it
  // where it likes and the frame's corner at the place.
  XSizeHints *hints = XAllocSizeHints();
  if (hints) {
    long supplied = 0;
    XGetWMNormalHints(dpy, managed(), hints, &supplied);
    hints->flags |= USPosition | PPosition | PWinGravity;
    hints->x = x;
    hints->y = y;
    hints->win_gravity = StaticGravity;
    if (w) {
      hints->flags |= PMinSize | PMaxSize | PBaseSize;
      hints->min_width = hints->max_width = hints->base_width = w;
      hints->min_height = hints->max_height = hints->base_height = h;
    }
    XSetWMNormalHints(dpy, managed(), hints);
    XFree(hints);
  }
  if (w) {
    // The library's drawing window fills the managed one.
    const Window drawing = inside_drawing_window();
    if (drawing != None) XResizeWindow(dpy, drawing, (unsigned)w, (unsigned)h);
    XMoveResizeWindow(dpy, managed(), x, y, (unsigned)w, (unsigned)h);
  } else {
    XMoveWindow(dpy, managed(), x, y);
  }
  XSync(dpy, False);
}

void desktop_place_window(int x, int y) {
  if (!connection() || managed() == None) return;
  set_window(x, y, 0, 0);
}

void desktop_set_window(monitor_area a) {
  if (!connection() || managed() == None) return;
  set_window(a.x, a.y, a.w, a.h);
}

void desktop_preplace_window(int x, int y) {
  if (!connection() || managed() == None) return;
  XWindowAttributes attrs;
  if (XGetWindowAttributes(dpy, managed(), &attrs) && attrs.map_state == IsUnmapped)
    desktop_place_window(x, y);
}

void desktop_ask_full_screen(bool on) {
  if (!connection() || managed() == None) return;
  // _NET_WM_STATE_ADD or _REMOVE, the state, no second state, asked by an
  // application.
  tell_window_manager(managed(), atom("_NET_WM_STATE"),
                      {on ? 1 : 0, (long)atom("_NET_WM_STATE_FULLSCREEN"), 0, 1});
  XSync(dpy, False);
}

void desktop_take_in_events() {
  // Each call handles at most 50 events; a change of display brings some
  // tens (the window's maps, configures, exposures and properties).
  for (int i = 0; i < 8; i++) inside_take_in_events();
}

monitor_frame desktop_frame() {
  static monitor_frame said;
  if (!connection() || managed() == None) return said;
  const std::vector<unsigned long> e =
      long_property(managed(), atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
  // None while the window is full screen: the frame it has as a window is
  // the one that counts.
  if (e.size() == 4 && (e[0] || e[1] || e[2] || e[3]))
    said = {(int)e[0], (int)e[1], (int)e[2], (int)e[3]};
  return said;
}

void desktop_decorate(bool on) {
  if (!connection() || managed() == None) return;
  const Atom hints = atom("_MOTIF_WM_HINTS");
  if (on) {
    XDeleteProperty(dpy, managed(), hints);
  } else {
    // flags: the decorations are given; functions; decorations: none; input
    // mode; status.
    const unsigned long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(dpy, managed(), hints, hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(motif), 5);
  }
  XSync(dpy, False);
}
