// Where the display goes on a desktop of one or more monitors.
#include "monitor.h"

#include <algorithm>
#include <cstdint>

#include "main.h"

int monitor_scale(int w, int h, bool windowed) {
  if (w <= 0 || h <= 0) return 1;
  // A window leaves about a tenth of the height to its frame and the panels.
  const int room_h = windowed ? h * 9 / 10 : h;
  return std::max(1, std::min(w / FRAME_W, room_h / FRAME_H));
}

monitor_area monitor_intersection(monitor_area a, monitor_area b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return {x, y, std::min(a.x + a.w, b.x + b.w) - x, std::min(a.y + a.h, b.y + b.h) - y};
}

static int64_t overlap(monitor_area a, monitor_area b) {
  const monitor_area o = monitor_intersection(a, b);
  return o.w > 0 && o.h > 0 ? (int64_t)o.w * o.h : 0;
}

monitor_area monitor_pick(const std::vector<monitor_rec> &monitors, monitor_area desktop,
                          monitor_area near, bool starting) {
  if (monitors.empty()) return desktop;
  if (starting)
    for (const monitor_rec &m : monitors)
      if (m.primary) return m.area;
  // The first of equals, so that a window straddling two monitors evenly
  // goes to the one the X server lists first.
  const monitor_rec *best = &monitors[0];
  int64_t most = 0;
  for (const monitor_rec &m : monitors) {
    const int64_t o = overlap(m.area, near);
    if (o > most) best = &m, most = o;
  }
  return best->area;
}

// The picture of k times the frame, centred on an area.
static monitor_area centred(monitor_area on, int k) {
  return {on.x + (on.w - k * FRAME_W) / 2, on.y + (on.h - k * FRAME_H) / 2, k * FRAME_W,
          k * FRAME_H};
}

monitor_area monitor_window(monitor_area monitor, int k) {
  const monitor_area c = centred(monitor, k);
  // On a monitor smaller than the window, its top-left corner at least
  // stays on the monitor, where the title bar can be reached.
  return {std::max(monitor.x, c.x), std::max(monitor.y, c.y), c.w, c.h};
}

static monitor_area relative_to(monitor_area a, monitor_area origin) {
  return {a.x - origin.x, a.y - origin.y, a.w, a.h};
}

display_plan monitor_plan(monitor_area monitor, monitor_area desktop, display_kind kind,
                          bool wm_full_screen) {
  display_plan p;
  p.monitor = monitor;
  if (kind == display_kind::AUTO)
    kind = monitor_scale(monitor.w, monitor.h, true) > 1 ? display_kind::WINDOW
                                                         : display_kind::FULL_SCREEN;
  p.kind = kind;
  p.scale = monitor_scale(monitor.w, monitor.h, kind == display_kind::WINDOW);
  if (kind == display_kind::WINDOW) {
    p.window = monitor_window(monitor, p.scale);
    p.picture = {0, 0, p.window.w, p.window.h};
  } else {
    p.window = wm_full_screen ? monitor : desktop;
    p.picture = relative_to(centred(monitor, p.scale), p.window);
  }
  return p;
}

display_plan monitor_choose(const std::vector<monitor_rec> &monitors, monitor_area desktop,
                          monitor_area near, bool starting, display_kind kind,
                          bool wm_full_screen) {
  return monitor_plan(monitor_pick(monitors, desktop, near, starting), desktop, kind,
                      wm_full_screen);
}
