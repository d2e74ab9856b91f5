// Where the display goes on a desktop of one or more monitors, and how large
// the picture is there.  Pure arithmetic on what the desktop module reads
// from the X server, so that every case can be tested without one.
#pragma once
#include <vector>

// A rectangle of the X screen, in pixels from its top-left corner.
struct monitor_area {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const monitor_area &) const = default;
};

struct monitor_rec {
  monitor_area area;
  bool primary = false;  // the one the X server names primary
};

enum class display_kind { AUTO, WINDOW, FULL_SCREEN };

// What setup_graphics opens.
struct display_plan {
  display_kind kind = display_kind::WINDOW;  // never AUTO
  int scale = 1;          // the frame enlarged this many times
  monitor_area monitor;   // the monitor the display is on
  // The mode to set and where its window goes on the X screen: a window
  // centred on the monitor; a full screen that the window manager keeps is
  // the monitor itself; the library's own full screen covers the whole X
  // screen.
  monitor_area window;
  // Where the enlarged picture goes on the display's screen, centred on the
  // monitor's part of it.
  monitor_area picture;
};

// Where two areas overlap; w or h 0 or less where they do not.
monitor_area monitor_intersection(monitor_area a, monitor_area b);

// The largest whole-number enlargement of the frame that fits an area of
// this size (a window leaves room for its frame and the panels); 1 when the
// size is unknown (0) or too small.
int monitor_scale(int w, int h, bool windowed);

// The monitor a display goes on.  At start the primary monitor, or without
// one the monitor under the pointer (near: a point at the pointer); later
// the monitor the game's window is on (near: the window).  Where monitors
// overlap (one that covers the others, say), the smallest that holds the
// centre of near; where none holds it, the one near covers most.  With no
// monitor the X server's whole screen (the desktop) is the one monitor.
monitor_area monitor_pick(const std::vector<monitor_rec> &monitors, monitor_area desktop,
                          monitor_area near, bool starting);

// A window of k times the frame's size on a monitor: centred on it.
monitor_area monitor_window(monitor_area monitor, int k);

// How far the window manager's frame reaches past each side of a window.
struct monitor_frame {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const monitor_frame &) const = default;
};

// Where a window of w by h goes on a monitor, and whether it keeps the
// window manager's frame.
struct monitor_placement {
  monitor_area window;
  bool framed = true;
};

// A window at the corner of `wanted` (where the player had it; w 0: nowhere,
// then centred), moved the least so that it lies on the monitor with its
// frame.  Where the frame leaves no room, the window alone lies on it,
// without the frame; where even that cannot be, its top-left corner does.
monitor_placement monitor_place(monitor_area monitor, int w, int h, monitor_frame frame,
                                monitor_area wanted);

// The display of a kind on a monitor.  AUTO, at start: a window where it is
// enlarged at least twice, else full screen.  wm_full_screen: the window
// manager keeps full-screen windows, so full screen is a window of the
// monitor's size; otherwise the library's full screen covers the desktop.
display_plan monitor_plan(monitor_area monitor, monitor_area desktop, display_kind kind,
                          bool wm_full_screen);

// The whole choice: the monitor, then the display on it.
display_plan monitor_choose(const std::vector<monitor_rec> &monitors, monitor_area desktop,
                          monitor_area near, bool starting, display_kind kind,
                          bool wm_full_screen);
