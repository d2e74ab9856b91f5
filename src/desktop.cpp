// The game's window on an X desktop.
//
// The game library's X driver owns the window and its own connection to the
// X server.  Everything this module asks or tells the X server goes through
// a second connection of its own, so that it never has to take the
// library's lock; only the ids of the library's windows are read from the
// driver's `_xwin` record, and its input handler is called to take in focus
// changes on the main thread.  Neither is part of the library's documented
// interface; CMakeLists.txt checks at build time that both are there.
#include "desktop.h"

#include <allegro.h>
#include <xalleg.h>  // the X driver's record of its windows, _xwin
#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

const unsigned long *desktop_icon;
size_t desktop_icon_size;

static Display *dpy;
static Window root;
static int (*library_error_handler)(Display *, XErrorEvent *);

// A window of ours that has gone meanwhile, or a window manager that left
// its stale check window behind, is no reason to end the game.  Errors on
// the library's own connection go to the handler that was there before.
static int on_x_error(Display *d, XErrorEvent *e) {
  if (d == dpy) return 0;
  return library_error_handler ? library_error_handler(d, e) : 0;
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
    dpy = XOpenDisplay(nullptr);
    if (dpy) {
      root = DefaultRootWindow(dpy);
      library_error_handler = XSetErrorHandler(on_x_error);
    }
  }
  return dpy;
}

_XDisplay *desktop_connection() { return connection(); }

static Atom atom(const char *name) { return XInternAtom(dpy, name, False); }

// The game's top-level windows: the managed one and, while the library
// shows its own full screen, that one.
static std::vector<Window> game_windows() {
  std::vector<Window> w;
  if (_xwin.wm_window != None) w.push_back(_xwin.wm_window);
  if (_xwin.fs_window != None) w.push_back(_xwin.fs_window);
  return w;
}

// The windows already named: the managed window lives as long as the
// library, the library's full-screen window is made anew each time.
static Window named_wm_window = None, named_fs_window = None;

void desktop_name_windows() {
  // The library keeps these for the class hint it sets on every change of
  // display.
  xwin_set_window_name(DESKTOP_INSTANCE, DESKTOP_CLASS);
  if (!connection()) return;
  std::vector<Window> unnamed;
  for (Window w : game_windows())
    if (w != named_wm_window && w != named_fs_window) unnamed.push_back(w);
  named_wm_window = _xwin.wm_window;
  named_fs_window = _xwin.fs_window;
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
  }
  XSync(dpy, False);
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

bool desktop_wm_full_screen() {
  if (!connection()) return false;
  // A window manager that runs names a check window on the root, and the
  // check window names itself; one that has ended may leave the root's
  // property behind.
  const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
  const std::vector<unsigned long> wm = long_property(root, check, XA_WINDOW);
  if (wm.empty()) return false;
  const std::vector<unsigned long> self = long_property(wm[0], check, XA_WINDOW);
  if (self.empty() || self[0] != wm[0]) return false;
  const Atom full = atom("_NET_WM_STATE_FULLSCREEN");
  for (unsigned long a : long_property(root, atom("_NET_SUPPORTED"), XA_ATOM))
    if (a == full) return true;
  return false;
}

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
  if (!connection() || _xwin.wm_window == None) return a;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, _xwin.wm_window, &attrs)) return a;
  Window child = None;
  XTranslateCoordinates(dpy, _xwin.wm_window, root, 0, 0, &a.x, &a.y, &child);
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
    XGetWMNormalHints(dpy, _xwin.wm_window, hints, &supplied);
    hints->flags |= USPosition | PPosition | PWinGravity;
    hints->x = x;
    hints->y = y;
    hints->win_gravity = StaticGravity;
    if (w) {
      hints->flags |= PMinSize | PMaxSize | PBaseSize;
      hints->min_width = hints->max_width = hints->base_width = w;
      hints->min_height = hints->max_height = hints->base_height = h;
    }
    XSetWMNormalHints(dpy, _xwin.wm_window, hints);
    XFree(hints);
  }
  if (w) {
    // The library's drawing window fills the managed one.
    if (_xwin.window != None) XResizeWindow(dpy, _xwin.window, (unsigned)w, (unsigned)h);
    XMoveResizeWindow(dpy, _xwin.wm_window, x, y, (unsigned)w, (unsigned)h);
  } else {
    XMoveWindow(dpy, _xwin.wm_window, x, y);
  }
  XSync(dpy, False);
}

void desktop_place_window(int x, int y) {
  if (!connection() || _xwin.wm_window == None) return;
  set_window(x, y, 0, 0);
}

void desktop_set_window(monitor_area a) {
  if (!connection() || _xwin.wm_window == None) return;
  set_window(a.x, a.y, a.w, a.h);
}

void desktop_preplace_window(int x, int y) {
  if (!connection() || _xwin.wm_window == None) return;
  XWindowAttributes attrs;
  if (XGetWindowAttributes(dpy, _xwin.wm_window, &attrs) && attrs.map_state == IsUnmapped)
    desktop_place_window(x, y);
}

void desktop_ask_full_screen(bool on) {
  if (!connection() || _xwin.wm_window == None) return;
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = _xwin.wm_window;
  e.xclient.message_type = atom("_NET_WM_STATE");
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  e.xclient.data.l[1] = (long)atom("_NET_WM_STATE_FULLSCREEN");
  e.xclient.data.l[3] = 1;  // asked by an application
  XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(dpy, False);
}

void desktop_take_in_events() {
  // Each call handles at most 50 events; a change of display brings some
  // tens (the window's maps, configures, exposures and properties).
  for (int i = 0; i < 8; i++) _xwin_handle_input();
}
