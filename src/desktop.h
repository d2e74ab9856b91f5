// The game's window on an X desktop: its name, class and icon, what it asks
// of the window manager, the monitors and the pointer; the window destroyed
// by another program, and the X server gone.
// The game library opens the window; this module talks to the X server
// about it on a connection of its own, opened when first needed.  Without
// an X server, or without the library's window ids (see inside.h), the calls
// do nothing and report no monitors, no window manager and no window.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "monitor.h"

struct _XDisplay;  // Xlib's Display

// The window's name and class (WM_CLASS), as the desktop entry's
// StartupWMClass names it.
constexpr const char *DESKTOP_NAME = "Zorv Tivorak";
constexpr const char *DESKTOP_INSTANCE = "zorv-tivorak";
constexpr const char *DESKTOP_CLASS = "Zorv-tivorak";

// The icons of _NET_WM_ICON: for each, its width, its height and its pixels
// (0xAARRGGBB, rows top to bottom).  The game sets them before start-up;
// tests and tools show no icon.
extern const unsigned long *desktop_icon;
extern size_t desktop_icon_size;

// The display name that opening the X display tries ("" when DISPLAY is not
// set), and whether an X server answers there.
std::string desktop_display_name();
bool desktop_display_opens();

// Names the game's windows (WM_CLASS, _NET_WM_NAME in UTF-8, _NET_WM_ICON):
// the library's managed window and, when it shows its own full screen, that
// window too.  Called before the window is first shown, and after each
// change of display.
void desktop_name_windows();

// Whether a window manager runs that keeps windows full screen
// (_NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN).
bool desktop_wm_full_screen();

// The monitors as the X server lists them (RandR, else Xinerama); empty when
// it lists none.
std::vector<monitor_rec> desktop_monitors();
// The X screen's whole area; empty (w 0) without a connection.
monitor_area desktop_area();
// A point at the pointer (w and h 1).
monitor_area desktop_pointer();
// Where the managed window is on the X screen.
monitor_area desktop_window_area();

// This module's own connection to the X server, opened on first use; null
// without one.  Main thread only.  From its opening on, the X server going
// away (for either connection) ends the game at once: a line on standard
// error and exit status 1.
_XDisplay *desktop_connection();

// Starts noting the first X error on this module's connection; by default
// its errors are dropped (a window of the game's that went meanwhile is no
// reason to stop).
void desktop_catch_errors();
// The first error code noted since desktop_catch_errors(), after a round
// trip that brings in the answers to everything asked so far; 0 for none.
// Stops noting.
int desktop_caught_error();

// The user id the X server runs as, where it is on this machine (reached
// through a local socket); -1 where that is not known.
long desktop_server_user();

// Whether the game's window was destroyed by another program (which is no
// close button, but ends the game the same way).  Also answers the window
// manager's pings.  Cheap enough for every logic step.
bool desktop_window_gone();

// How far the window manager's frame reaches past the managed window's
// sides, as it last said while the window had a frame (none without a window
// manager, or before it said).
monitor_frame desktop_frame();
// Asks the window manager to frame the managed window, or to show it without
// a frame (where window and frame would not fit on the monitor).
void desktop_decorate(bool on);

// Moves the managed window (its top-left corner, not its frame's).
void desktop_place_window(int x, int y);
// The same, and gives it and the library's drawing window in it a new size,
// which the window manager is told is the only one.
void desktop_set_window(monitor_area a);
// The same, only while the window is not shown: so that it comes up there
// when the library shows it, instead of coming up elsewhere and moving.
void desktop_preplace_window(int x, int y);
// Asks the window manager to show the managed window full screen on the
// monitor it is on, or to end that.
void desktop_ask_full_screen(bool on);

// Has the game library handle, now and on this thread, what the X server has
// sent it so far.
void desktop_take_in_events();
