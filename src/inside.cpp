// The one seam to the game library's insides.
//
// Everything here reads or writes a part of the library that its manual does
// not describe.  The X driver's record (`_xwin`) is read only once the
// start-up check has proved it; its lock is taken through the library's own
// compiled functions, never the XLOCK macro, which reads the record's lock
// fields where this game's copy of the header says they are.
#include "inside.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include <allegro.h>
#include <xalleg.h>
// XESetWireToEvent: how an Xlib extension sees events arrive.  The header
// is Xlib's own, and defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

// Exported by the library, but in no header of its own: the icon its X driver
// shows (xwin.c), and the lock its drawing functions take around the X
// driver (xvtable.c; what XLOCK and XUNLOCK expand to, compiled with the
// library's own layout of the record).
extern "C" {
extern void *allegro_icon;
void _xwin_lock(BITMAP *);
void _xwin_unlock(BITMAP *);
}

namespace {

bool trusted;

// The record's window fields.  A test build reads them where a library built
// without the XF86VidMode extension keeps them, one pointer earlier: the
// layout this game's header does not describe, which the check must refuse.
Window record_window(const Window &field) {
#ifdef ZORV_INSIDE_OTHER_LAYOUT
  if (&field == &_xwin.fs_window || &field == &_xwin.wm_window)
    return *reinterpret_cast<const Window *>(reinterpret_cast<const char *>(&field) -
                                              sizeof(void *));
#endif
  return field;
}

// The first X error on the checking connection while the check runs; errors
// on other connections go where they went before.
Display *checking;
int check_error;
int (*outer_error_handler)(Display *, XErrorEvent *);

int note_check_error(Display *d, XErrorEvent *e) {
  if (d == checking) {
    if (!check_error) check_error = e->error_code;
    return 0;
  }
  return outer_error_handler ? outer_error_handler(d, e) : 0;
}

// What is wrong with the record, or null when it holds what the game reads.
const char *record_fault(Display *ours, const char *title) {
  Display *library = _xwin.display;
  const Window managed = record_window(_xwin.wm_window), drawing = _xwin.window,
               full = record_window(_xwin.fs_window);
  if (!ours) return "no connection of the game's own";
  if (!library) return "no connection";
  if (managed == None || drawing == None) return "no window";
  if (full != None) return "a full-screen window before any display";

  // Everything the library asked of the server so far (the title among it)
  // is done before the game's own connection looks.
  _xwin_lock(nullptr);
  XSync(library, False);
  _xwin_unlock(nullptr);

  // On the game's own connection: the managed window carries the title just
  // set through the library's documented call, and holds the drawing window,
  // of its size.
  checking = ours;
  check_error = 0;
  outer_error_handler = XSetErrorHandler(note_check_error);
  char *name = nullptr;
  const bool named = XFetchName(ours, managed, &name) && name && !strcmp(name, title);
  if (name) XFree(name);
  Window root = None, parent = None, *children = nullptr;
  unsigned n = 0;
  const bool inside = XQueryTree(ours, drawing, &root, &parent, &children, &n) &&
                      parent == managed;
  if (children) XFree(children);
  XWindowAttributes made{}, filled{};
  const bool sized = XGetWindowAttributes(ours, managed, &made) &&
                     XGetWindowAttributes(ours, drawing, &filled) && made.width == filled.width &&
                     made.height == filled.height;
  XSync(ours, False);
  XSetErrorHandler(outer_error_handler);
  checking = nullptr;
  if (check_error || !named) return "the managed window is not the game's";
  if (!inside || !sized) return "the drawing window is not in the managed one";

  // The library's connection is on the same server: it answers about the
  // drawing window with the size the game's connection sees.
  XWindowAttributes seen{};
  _xwin_lock(nullptr);
  const Status answered = XGetWindowAttributes(library, drawing, &seen);
  _xwin_unlock(nullptr);
  if (!answered || seen.width != filled.width || seen.height != filled.height)
    return "its connection does not answer";
  return nullptr;
}

}  // namespace

// No documented call sets the icon; the X driver reads this variable when it
// makes its window.
void inside_set_icon(const char *const *xpm) { allegro_icon = const_cast<char **>(xpm); }

bool inside_check(_XDisplay *ours, const char *title) {
  const char *fault = record_fault(ours, title);
  trusted = !fault;
  if (fault) {
    fprintf(stderr,
            "Zorv Tivorak: the game library's X driver is not the one this game was built "
            "for (%s); the game is shown at its own size\n",
            fault);
    fflush(stderr);
  }
  return trusted;
}

bool inside_trusted() { return trusted; }

// The library hands out neither its connection nor its window ids; the game
// needs them to place, name and watch its window and to draw into it.
_XDisplay *inside_display() { return trusted ? _xwin.display : nullptr; }
unsigned long inside_managed_window() { return trusted ? record_window(_xwin.wm_window) : None; }
unsigned long inside_full_screen_window() {
  return trusted ? record_window(_xwin.fs_window) : None;
}
unsigned long inside_drawing_window() { return trusted ? _xwin.window : None; }

// The library takes in X events on its own thread, some milliseconds late;
// only its input handler takes them in at once, on the caller's thread.
// The handler is a function of the library's (no field of the record), so
// it serves whether or not the record was proved.
void inside_take_in_events() { _xwin_handle_input(); }

// The documented set_window_title names the window but not its class; this is
// the X driver's own call for that, declared in xalleg.h.  A function too.
void inside_set_class(const char *instance, const char *klass) {
  xwin_set_window_name(instance, klass);
}

// The X driver's redraw hook is the only way to draw the window's contents
// in the library's place; it is swapped under the library's lock, which its
// callers hold.
void inside_redraw_with(inside_redrawer r) {
  if (!trusted) return;
  static inside_redrawer library_redrawer;
  _xwin_lock(nullptr);
  if (!library_redrawer) library_redrawer = _xwin_window_redrawer;
  _xwin_window_redrawer = r ? r : library_redrawer;
  _xwin_unlock(nullptr);
}

namespace {

void (*message_hearer)(const inside_message &);
Bool (*library_client_message)(Display *, XEvent *, xEvent *);

// Turns a ClientMessage off the wire into an event, as Xlib would, and tells
// the hearer.  Runs with the library's connection locked.
Bool convert_client_message(Display *d, XEvent *event, xEvent *wire) {
  const Bool queued = library_client_message(d, event, wire);
  if (queued && event->type == ClientMessage && event->xclient.format == 32) {
    inside_message m{event->xclient.window, event->xclient.message_type, {}};
    for (int i = 0; i < 5; i++) m.data[i] = event->xclient.data.l[i];
    message_hearer(m);
  }
  return queued;
}

}  // namespace

// The library's input handler drops every client message but the close
// button's.  Xlib lets an extension see each event as it arrives; that is
// how the game hears the rest.
void inside_hear_messages(void (*hear)(const inside_message &)) {
  Display *d = inside_display();
  if (!d || message_hearer) return;
  message_hearer = hear;
  // No event is converted before the library's own converter is known.
  XLockDisplay(d);
  library_client_message = XESetWireToEvent(d, ClientMessage, convert_client_message);
  XUnlockDisplay(d);
}

namespace {

// The library's pixel layout of each true-colour depth.  A true-colour mode
// sets it to the window system's; the 8-bit X display converts its palette
// with it and expects it as it was before any true-colour mode (red and blue
// come out swapped otherwise).  The library offers no call that sets them.
int *const color_shifts[] = {
    &_rgb_r_shift_15, &_rgb_g_shift_15, &_rgb_b_shift_15, &_rgb_r_shift_16, &_rgb_g_shift_16,
    &_rgb_b_shift_16, &_rgb_r_shift_24, &_rgb_g_shift_24, &_rgb_b_shift_24, &_rgb_r_shift_32,
    &_rgb_g_shift_32, &_rgb_b_shift_32};
int first_color_shifts[std::size(color_shifts)];
bool color_shifts_kept;

}  // namespace

void inside_keep_color_shifts() {
  if (color_shifts_kept) return;
  for (size_t i = 0; i < std::size(color_shifts); i++) first_color_shifts[i] = *color_shifts[i];
  color_shifts_kept = true;
}

void inside_restore_color_shifts() {
  if (!color_shifts_kept) return;
  for (size_t i = 0; i < std::size(color_shifts); i++) *color_shifts[i] = first_color_shifts[i];
}

// The documented getr8() and the like widen through the palette in use, and
// the game needs the default palette's colours whatever is in use (and with
// no display at all, in the tests); the library's own table does it.
std::uint8_t inside_widen_6(int component) { return (std::uint8_t)_rgb_scale_6[component & 63]; }
