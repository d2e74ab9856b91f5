// Where the display goes: the whole-number enlargement that fits, and the
// monitor, the mode and the picture's place chosen from a list of monitors.
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "monitor.h"

static std::ostream &operator<<(std::ostream &o, const monitor_area &a) {
  return o << a.w << "x" << a.h << "+" << a.x << "+" << a.y;
}

namespace {

struct ScaleCase {
  int w, h;
  int windowed, full_screen;  // the scale expected for each kind of display
};

// Full screen: k times 512 by 384 must fit the monitor.  A window: the same,
// with only nine tenths of the monitor's height to fill.
TEST(MonitorScale, LargestWholeNumberThatFitsEachKindOfDisplay) {
  const ScaleCase cases[] = {
      {0, 0, 1, 1},           // the size is not known
      {512, 384, 1, 1},       // exactly the frame
      {800, 600, 1, 1},
      {1023, 768, 1, 1},      // one column short of twice the width
      {1024, 767, 1, 1},      // one line short of twice the height
      {1024, 768, 1, 2},      // twice fits, but not as a window
      {1366, 768, 1, 2},
      {1280, 1024, 2, 2},
      {1920, 1080, 2, 2},
      {1600, 1200, 2, 3},
      {1536, 1280, 3, 3},     // 9/10 of 1280 is 1152, three times 384
      {1536, 1279, 2, 3},
      {2560, 1440, 3, 3},
      {1200, 2400, 2, 2},     // a tall monitor: the width decides
      {3840, 2160, 5, 5},
  };
  for (const ScaleCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(monitor_scale(c.w, c.h, true), c.windowed);
    EXPECT_EQ(monitor_scale(c.w, c.h, false), c.full_screen);
  }
}

// Where two areas overlap, either way round: what of an uncovered part of
// the window the enlarged picture has to draw again.
TEST(MonitorIntersection, TheOverlapOrNothing) {
  struct IntersectionCase {
    const char *what;
    monitor_area a, b;
    bool overlap;
    monitor_area expected;  // when they overlap
  };
  const monitor_area picture{448, 156, 1024, 768};
  const IntersectionCase cases[] = {
      {"the same", picture, picture, true, picture},
      {"inside", picture, {500, 200, 10, 20}, true, {500, 200, 10, 20}},
      {"across the left edge", picture, {400, 300, 100, 50}, true, {448, 300, 52, 50}},
      {"across the bottom right corner", picture, {1400, 900, 200, 200}, true,
       {1400, 900, 72, 24}},
      {"covering it all", picture, {0, 0, 1920, 1080}, true, picture},
      {"touching the right edge", picture, {1472, 156, 10, 10}, false, {}},
      {"above it", picture, {448, 0, 1024, 100}, false, {}},
  };
  for (const IntersectionCase &c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto &[a, b] : {std::pair(c.a, c.b), std::pair(c.b, c.a)}) {
      const monitor_area o = monitor_intersection(a, b);
      if (c.overlap)
        EXPECT_EQ(o, c.expected);
      else
        EXPECT_TRUE(o.w <= 0 || o.h <= 0) << o;
    }
  }
}

using Monitors = std::vector<monitor_rec>;

// Two 1920 by 1080 monitors side by side, the same stacked, a 1280 by 1024
// one left of a 1920 by 1080 one, and a desktop that lists none.
const Monitors SIDE_BY_SIDE = {{{0, 0, 1920, 1080}}, {{1920, 0, 1920, 1080}}};
const monitor_area SIDE_DESKTOP{0, 0, 3840, 1080};
const Monitors RIGHT_PRIMARY = {{{0, 0, 1920, 1080}}, {{1920, 0, 1920, 1080}, true}};
const Monitors STACKED = {{{0, 0, 1920, 1080}}, {{0, 1080, 1920, 1080}}};
const monitor_area STACKED_DESKTOP{0, 0, 1920, 2160};
const Monitors MIXED = {{{0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}}};
const monitor_area MIXED_DESKTOP{0, 0, 3200, 1080};
const Monitors NONE = {};
// Side by side, and the X server's own monitor of the whole screen still
// listed (first, as Xvfb lists it last) over both.
const Monitors OVERLAPPING = {
    {{0, 0, 3840, 1080}}, {{0, 0, 1920, 1080}}, {{1920, 0, 1920, 1080}}};

constexpr auto AUTO = display_kind::AUTO;
constexpr auto WINDOW = display_kind::WINDOW;
constexpr auto FULL = display_kind::FULL_SCREEN;

monitor_area pointer_at(int x, int y) { return {x, y, 1, 1}; }

struct PlanCase {
  const char *what;
  const Monitors &monitors;
  monitor_area desktop;
  monitor_area near;  // the pointer at start, the window later
  bool starting;
  display_kind kind;
  bool wm_full_screen;
  // Expected:
  display_kind shown;
  int scale;
  monitor_area monitor, window, picture;
};

const PlanCase PLANS[] = {
    // One monitor, none listed: the X screen is the monitor.
    {"no list, 1920x1080: a 2x window in the middle", NONE, {0, 0, 1920, 1080},
     pointer_at(960, 540), true, AUTO, true,
     WINDOW, 2, {0, 0, 1920, 1080}, {448, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"no list, 1024x768: 2x full screen kept by the window manager", NONE, {0, 0, 1024, 768},
     pointer_at(512, 384), true, AUTO, true,
     FULL, 2, {0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
    {"no list, 800x600, no window manager: 1x full screen, centred", NONE, {0, 0, 800, 600},
     pointer_at(0, 0), true, AUTO, false,
     FULL, 1, {0, 0, 800, 600}, {0, 0, 800, 600}, {144, 108, 512, 384}},
    {"no list, 400x300: the window's corner on the monitor", NONE, {0, 0, 400, 300},
     pointer_at(0, 0), false, WINDOW, true,
     WINDOW, 1, {0, 0, 400, 300}, {0, 0, 512, 384}, {0, 0, 512, 384}},
    // Side by side: the pointer decides at start.
    {"side by side, pointer in the middle of the X screen: the right one", SIDE_BY_SIDE,
     SIDE_DESKTOP, pointer_at(1920, 540), true, AUTO, true,
     WINDOW, 2, {1920, 0, 1920, 1080}, {2368, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"side by side, pointer on the left one", SIDE_BY_SIDE, SIDE_DESKTOP,
     pointer_at(100, 1000), true, AUTO, true,
     WINDOW, 2, {0, 0, 1920, 1080}, {448, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"side by side, the right one primary: it wins over the pointer", RIGHT_PRIMARY,
     SIDE_DESKTOP, pointer_at(100, 1000), true, AUTO, true,
     WINDOW, 2, {1920, 0, 1920, 1080}, {2368, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"side by side, later the window decides, not the primary", RIGHT_PRIMARY, SIDE_DESKTOP,
     {448, 156, 1024, 768}, false, FULL, true,
     FULL, 2, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {448, 156, 1024, 768}},
    {"side by side, window on the right: full screen of the window manager there",
     SIDE_BY_SIDE, SIDE_DESKTOP, {2368, 156, 1024, 768}, false, FULL, true,
     FULL, 2, {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {448, 156, 1024, 768}},
    {"side by side, window on the right, no window manager: the picture on the right half",
     SIDE_BY_SIDE, SIDE_DESKTOP, {2368, 156, 1024, 768}, false, FULL, false,
     FULL, 2, {1920, 0, 1920, 1080}, {0, 0, 3840, 1080}, {2368, 156, 1024, 768}},
    {"side by side, back from full screen on the right: a window there", SIDE_BY_SIDE,
     SIDE_DESKTOP, {1920, 0, 1920, 1080}, false, WINDOW, true,
     WINDOW, 2, {1920, 0, 1920, 1080}, {2368, 156, 1024, 768}, {0, 0, 1024, 768}},
    // Stacked: a window of the whole X screen's height would not fit either.
    {"stacked, pointer in the middle of the X screen: the bottom one", STACKED,
     STACKED_DESKTOP, pointer_at(960, 1080), true, AUTO, true,
     WINDOW, 2, {0, 1080, 1920, 1080}, {448, 1236, 1024, 768}, {0, 0, 1024, 768}},
    {"stacked, pointer on the top one", STACKED, STACKED_DESKTOP, pointer_at(960, 10), true,
     AUTO, false,
     WINDOW, 2, {0, 0, 1920, 1080}, {448, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"stacked, window on the bottom one, no window manager", STACKED, STACKED_DESKTOP,
     {448, 1236, 1024, 768}, false, FULL, false,
     FULL, 2, {0, 1080, 1920, 1080}, {0, 0, 1920, 2160}, {448, 1236, 1024, 768}},
    // Monitors of different sizes.
    {"mixed, window on the smaller one: full screen there", MIXED, MIXED_DESKTOP,
     {128, 128, 1024, 768}, false, FULL, true,
     FULL, 2, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {128, 128, 1024, 768}},
    {"mixed, a window mostly on the larger one goes there", MIXED, MIXED_DESKTOP,
     {1000, 0, 1024, 768}, false, FULL, true,
     FULL, 2, {1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}, {448, 156, 1024, 768}},
    {"mixed, no window manager, the larger one", MIXED, MIXED_DESKTOP, {1500, 100, 1024, 768},
     false, FULL, false,
     FULL, 2, {1280, 0, 1920, 1080}, {0, 0, 3200, 1080}, {1728, 156, 1024, 768}},
    {"mixed, pointer on the smaller one at start", MIXED, MIXED_DESKTOP, pointer_at(640, 512),
     true, AUTO, true,
     WINDOW, 2, {0, 0, 1280, 1024}, {128, 128, 1024, 768}, {0, 0, 1024, 768}},
    // Odd places.
    {"a window over both halves alike: the first listed", SIDE_BY_SIDE, SIDE_DESKTOP,
     {1408, 156, 1024, 768}, false, FULL, true,
     FULL, 2, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {448, 156, 1024, 768}},
    {"a window off every monitor: the first listed", SIDE_BY_SIDE, SIDE_DESKTOP,
     {-3000, -3000, 1024, 768}, false, WINDOW, true,
     WINDOW, 2, {0, 0, 1920, 1080}, {448, 156, 1024, 768}, {0, 0, 1024, 768}},
    // Monitors that overlap: the smallest that holds the window's centre,
    // never the one over both.
    {"overlapping, window on the right: full screen on the right one", OVERLAPPING,
     SIDE_DESKTOP, {2368, 156, 1024, 768}, false, FULL, true,
     FULL, 2, {1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {448, 156, 1024, 768}},
    {"overlapping, window mostly on the left: the left one, though the big one holds more",
     OVERLAPPING, SIDE_DESKTOP, {1000, 0, 1024, 768}, false, FULL, false,
     FULL, 2, {0, 0, 1920, 1080}, {0, 0, 3840, 1080}, {448, 156, 1024, 768}},
    {"overlapping, pointer on the right at start: a window there", OVERLAPPING, SIDE_DESKTOP,
     pointer_at(3000, 500), true, AUTO, true,
     WINDOW, 2, {1920, 0, 1920, 1080}, {2368, 156, 1024, 768}, {0, 0, 1024, 768}},
    {"overlapping, a window across the middle evenly: the first listed of the two halves",
     OVERLAPPING, SIDE_DESKTOP, {1408, 156, 1024, 768}, false, WINDOW, true,
     WINDOW, 2, {0, 0, 1920, 1080}, {448, 156, 1024, 768}, {0, 0, 1024, 768}},
};

TEST(MonitorChoose, MonitorModeAndPictureForEachLayout) {
  for (const PlanCase &c : PLANS) {
    SCOPED_TRACE(c.what);
    const display_plan p =
        monitor_choose(c.monitors, c.desktop, c.near, c.starting, c.kind, c.wm_full_screen);
    EXPECT_EQ(p.kind, c.shown);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.monitor, c.monitor);
    EXPECT_EQ(p.window, c.window);
    EXPECT_EQ(p.picture, c.picture);
  }
}

// Where a window goes: where the player had it, moved the least to lie on its
// monitor with the window manager's frame; centred where the player had it
// nowhere; without the frame where only the window fits.
TEST(MonitorPlace, OnTheMonitorWithItsFrameWherePossible) {
  struct PlaceCase {
    const char *what;
    monitor_area monitor;
    int w, h;
    monitor_frame frame;
    monitor_area wanted;
    monitor_placement expected;
  };
  const monitor_area HD{0, 0, 1920, 1080}, RIGHT{1920, 0, 1920, 1080}, SMALL{0, 0, 512, 384};
  const monitor_frame OPENBOX{1, 1, 21, 1};  // left, right, top, bottom
  const PlaceCase cases[] = {
      {"nowhere yet: centred", HD, 1024, 768, OPENBOX, {}, {{448, 156, 1024, 768}, true}},
      {"nowhere yet, no window manager: centred", HD, 1024, 768, {}, {},
       {{448, 156, 1024, 768}, true}},
      {"where the player had it", HD, 1024, 768, OPENBOX, {100, 120, 1024, 768},
       {{100, 120, 1024, 768}, true}},
      {"past the right edge: in, frame and all", HD, 1024, 768, OPENBOX, {1500, 120, 1024, 768},
       {{1920 - 1 - 1024, 120, 1024, 768}, true}},
      {"its title bar above the top: down below the top", HD, 1024, 768, OPENBOX,
       {100, 5, 1024, 768}, {{100, 21, 1024, 768}, true}},
      {"past the bottom left corner", HD, 1024, 768, OPENBOX, {-50, 900, 1024, 768},
       {{1, 1080 - 1 - 768, 1024, 768}, true}},
      {"on the right monitor, from the left one's place: onto the right one", RIGHT, 1024, 768,
       OPENBOX, {100, 120, 1024, 768}, {{1921, 120, 1024, 768}, true}},
      {"exactly the monitor's size, no window manager: at its corner", SMALL, 512, 384, {}, {},
       {{0, 0, 512, 384}, true}},
      {"exactly the monitor's size with a frame: at its corner, unframed", SMALL, 512, 384,
       OPENBOX, {}, {{0, 0, 512, 384}, false}},
      {"back to where it was on a monitor of its size: unframed, not at +1+21", SMALL, 512, 384,
       OPENBOX, {1, 21, 512, 384}, {{0, 0, 512, 384}, false}},
      {"larger than the monitor: the top-left corner on it", {0, 0, 400, 300}, 512, 384, OPENBOX,
       {50, 50, 512, 384}, {{0, 0, 512, 384}, false}},
  };
  for (const PlaceCase &c : cases) {
    SCOPED_TRACE(c.what);
    const monitor_placement p = monitor_place(c.monitor, c.w, c.h, c.frame, c.wanted);
    EXPECT_EQ(p.window, c.expected.window);
    EXPECT_EQ(p.framed, c.expected.framed);
  }
}

}  // namespace
