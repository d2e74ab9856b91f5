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

static int64_t size_of(monitor_area a) { return (int64_t)a.w * a.h; }

// Whether an area holds the centre of another, its edges included.  Counted
// in half pixels, so that the centre of a pointer (a 1 by 1 area) falls in
// the pixel under it, and the centre of a window straddling two monitors
// evenly falls on the edge they share.
static bool holds_centre(monitor_area m, monitor_area a) {
  const int64_t cx = 2 * (int64_t)a.x + a.w, cy = 2 * (int64_t)a.y + a.h;
  return 2 * (int64_t)m.x <= cx && cx <= 2 * ((int64_t)m.x + m.w) && 2 * (int64_t)m.y <= cy &&
         cy <= 2 * ((int64_t)m.y + m.h);
}

monitor_area monitor_pick(const std::vector<monitor_rec> &monitors, monitor_area desktop,
                          monitor_area near, bool starting) {
  if (monitors.empty()) return desktop;
  if (starting)
    for (const monitor_rec &m : monitors)
      if (m.primary) return m.area;
  // Always the first of equals, so that a window straddling two monitors
  // evenly goes to the one the X server lists first.
  const monitor_rec *smallest = nullptr;
  for (const monitor_rec &m : monitors)
    if (holds_centre(m.area, near) && (!smallest || size_of(m.area) < size_of(smallest->area)))
      smallest = &m;
  if (smallest) return smallest->area;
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

// The least move of a span [at, at + len) that puts it within
// [from, from + room), which must be at least len long.
static int clamp_span(int at, int len, int from, int room) {
  return std::clamp(at, from, from + room - len);
}

monitor_placement monitor_place(monitor_area monitor, int w, int h, monitor_frame frame,
                                monitor_area wanted) {
  const monitor_area centre{monitor.x + (monitor.w - w) / 2, monitor.y + (monitor.h - h) / 2, w,
                           h};
  monitor_area at = wanted.w > 0 ? monitor_area{wanted.x, wanted.y, w, h} : centre;
  const int outer_w = frame.left + w + frame.right, outer_h = frame.top + h + frame.bottom;
  if (outer_w <= monitor.w && outer_h <= monitor.h) {
    at.x = clamp_span(at.x - frame.left, outer_w, monitor.x, monitor.w) + frame.left;
    at.y = clamp_span(at.y - frame.top, outer_h, monitor.y, monitor.h) + frame.top;
    return {at, true};
  }
  if (w <= monitor.w && h <= monitor.h) {
    at.x = clamp_span(at.x, w, monitor.x, monitor.w);
    at.y = clamp_span(at.y, h, monitor.y, monitor.h);
    return {at, false};
  }
  // Larger than the monitor: its top-left corner at least stays on it, where
  // the player can reach it.
  return {{std::max(monitor.x, centre.x), std::max(monitor.y, centre.y), w, h}, false};
}

monitor_area monitor_window(monitor_area monitor, int k) {
  return monitor_place(monitor, k * FRAME_W, k * FRAME_H, {}, {}).window;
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
