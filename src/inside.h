// The one seam to the game library's insides: the parts of its X driver and
// colour code that are not its documented interface, but without which the
// game could not name, place, watch or enlarge its window.  No other module
// touches them; each use says why no documented call serves.
//
// The X driver keeps its connection and window ids in a record (`_xwin` of
// xalleg.h) whose layout depends on the options the library was built with.
// inside_check() proves at start-up that the record holds what this game
// was built to read.  Where it does not, the calls below that read it answer
// "none" (no connection, no windows) and the game shows its frames at their
// own size through the library's documented calls alone.
#pragma once
#include <cstdint>

struct _XDisplay;  // Xlib's Display

// The XPM the X driver shows as the window's icon.  It reads it when it
// makes the window, inside allegro_init, so this comes first.
void inside_set_icon(const char *const *xpm);

// Proves on `ours` (a connection of the game's own to the same X server)
// that the driver's record names the window the library made, whose title
// was just set to `title`, and the drawing window inside it, and that the
// library's connection answers about them.  Where it cannot, says so once
// on standard error.  Call once, after set_window_title and before any
// display is set.  Returns whether the record can be trusted.
bool inside_check(_XDisplay *ours, const char *title);
// What the check found (false before it ran).
bool inside_trusted();

// The library's own connection to the X server; null unless trusted.
_XDisplay *inside_display();
// The library's windows; 0 (None) unless trusted or where there is none:
// the one the window manager manages, the library's own full-screen window
// (while it shows one), and the drawing window, which fills whichever of
// the two is on view.
unsigned long inside_managed_window();
unsigned long inside_full_screen_window();
unsigned long inside_drawing_window();

// Has the library handle, now and on this thread, up to 50 of the events the
// X server has sent it.
void inside_take_in_events();

// The instance and class name (WM_CLASS) the library gives its windows.
void inside_set_class(const char *instance, const char *klass);

// What draws a part of the library's screen into its drawing window when the
// window is uncovered or the screen changes: `r` from now on, or the
// library's own drawing when r is null.  r runs with the library's lock held,
// on any thread, on the library's connection (inside_display()).
using inside_redrawer = void (*)(int x, int y, int w, int h);
void inside_redraw_with(inside_redrawer r);

// Hands each client message that reaches the library's connection (the
// window manager's pings of its window, for one) to `hear` as it arrives,
// on whatever thread reads the library's events.  `hear` must not call Xlib
// on the library's connection.
struct inside_message {
  unsigned long window, type;
  long data[5];
};
void inside_hear_messages(void (*hear)(const inside_message &));

// The library's pixel layout of its true-colour depths: kept at the first
// call, put back by the second (see main.cpp).
void inside_keep_color_shifts();
void inside_restore_color_shifts();

// A 6-bit palette component widened to 8 bits exactly as the library widens
// it for its own true-colour screens.
std::uint8_t inside_widen_6(int component);
