// Fatal errors: what the player is shown, what a terminal gets, and the exit
// status; and how finished frames reach the screen.
// With no system driver installed the library's message box prints to standard
// output, so a child process's two output streams show both sides exactly.
#include <allegro.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "enlarge.h"
#include "main.h"
#include "support.h"

namespace {

struct Outcome {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string box;  // what the message box showed
  std::string err;  // standard error
};

// Runs body in a child process and collects how it ended.
Outcome run_in_child(const std::function<void()> &body) {
  TempDir dir;
  const std::string out_path = dir.path() + "/out", err_path = dir.path() + "/err";
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    body();
    _exit(99);  // a fatal path that came back
  }
  Outcome o;
  int st = 0;
  if (pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st)) o.status = WEXITSTATUS(st);
  o.box = dir.read("out");
  o.err = dir.read("err");
  return o;
}

struct FatalCase {
  const char *what;
  std::function<void()> call;
  std::string shown;
};

TEST(AbortWithError, ShowsTheMessageWritesOneLineAndExitsWithOne) {
  const std::string long_text(5000, 'x');
  const FatalCase cases[] = {
      {"plain", [] { abort_with_error("Cannot get a timer"); }, "Cannot get a timer"},
      {"formatted",
       [] { abort_with_error("Cannot set video mode: %s", "no driver"); },
       "Cannot set video mode: no driver"},
      {"numbers", [] { abort_with_error("%d of %d", 3, 4); }, "3 of 4"},
      {"percent in an argument",
       [] { abort_with_error("Cannot load %s", "data/100%s%d%n.bmp"); },
       "Cannot load data/100%s%d%n.bmp"},
      {"cut at 1099 characters",
       [&] { abort_with_error("%s", long_text.c_str()); },
       std::string(1099, 'x')},
      {"exactly 1099 characters", [] { abort_with_error("%s", std::string(1099, 'y').c_str()); },
       std::string(1099, 'y')},
      {"1100 characters",
       [] { abort_with_error("%s%s", std::string(1098, 'z').c_str(), "AB"); },
       std::string(1098, 'z') + "A"},
  };
  for (const FatalCase &c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = run_in_child(c.call);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.box, c.shown);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.back(), '\n');
    EXPECT_NE(o.err.find(c.shown + "\n"), std::string::npos) << o.err;
  }
}

// A message of several lines keeps them in the box but makes one line on standard error.
TEST(AbortWithError, AMessageOfSeveralLinesIsOneLineOnStandardError) {
  Outcome o = run_in_child([] { abort_with_error("first\nsecond\r\nthird"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.box, "first\nsecond\r\nthird");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  EXPECT_EQ(o.err.find('\r'), std::string::npos);
  for (const char *word : {"first", "second", "third"})
    EXPECT_NE(o.err.find(word), std::string::npos) << o.err;
}

// --- Presenting frames --------------------------------------------------------
// The library has no screen without a system driver, so the test lends it one:
// a memory bitmap for the screen and a stand-in driver that records which page
// it was asked to show and when it was asked to wait for the retrace.

GFX_DRIVER stand_in;
std::vector<BITMAP *> shown;
int retraces;
bool screen_untouched_at_retrace;
constexpr int UNTOUCHED = 77;
// A screen pixel looked at when the retrace is waited for, and what it was.
int probe_x, probe_y, pixel_at_retrace;

int show_page(BITMAP *page) {
  shown.push_back(page);
  return 0;
}

void wait_retrace() {
  retraces++;
  screen_untouched_at_retrace = getpixel(screen, 0, 0) == UNTOUCHED;
  pixel_at_retrace = getpixel(screen, probe_x, probe_y);
}

class Present : public ::testing::Test {
 protected:
  void SetUp() override {
    start_headless_allegro_8bit();
    memset(&stand_in, 0, sizeof stand_in);
    stand_in.w = FRAME_W;
    stand_in.h = FRAME_H;
    stand_in.windowed = TRUE;
    stand_in.show_video_bitmap = show_page;
    stand_in.vsync = wait_retrace;
    gfx_driver = &stand_in;
    shown.clear();
    retraces = 0;
    titlescreen = 1;
    paused = 0;
  }

  void TearDown() override {
    for (BITMAP *&page : pages) {
      if (page) {
        page->id &= ~BMP_ID_VIDEO;
        destroy_bitmap(page);
      }
      page = nullptr;
    }
    destroy_bitmap(screen);
    screen = nullptr;
    gfx_driver = nullptr;
    draw_method = NOT_ESTABLISHED;
    target = 0;
    paused = 0;
  }

  // The two halves of a 512 by 768 virtual screen.
  void flip_halves() {
    screen = create_bitmap(FRAME_W, 2 * FRAME_H);
    clear_to_color(screen, UNTOUCHED);
    pages[0] = create_sub_bitmap(screen, 0, 0, FRAME_W, FRAME_H);
    pages[1] = create_sub_bitmap(screen, 0, FRAME_H, FRAME_W, FRAME_H);
    for (BITMAP *page : pages) page->id |= BMP_ID_VIDEO;  // pages the driver can show
    draw_method = FLIP_SCREEN_HALVES;
    target = 1;
  }

  void double_buffer() {
    screen = create_bitmap(FRAME_W, FRAME_H);
    clear_to_color(screen, UNTOUCHED);
    pages[0] = create_bitmap(FRAME_W, FRAME_H);
    draw_method = DOUBLE_BUFFER;
    target = 0;
  }

  static std::vector<int> pixels_of(BITMAP *bmp) {
    std::vector<int> v;
    for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++) v.push_back(getpixel(bmp, x, y));
    return v;
  }
};

TEST_F(Present, TwoPagesTakeTurnsBeginningWithTheBottomHalf) {
  flip_halves();
  for (int frame = 0; frame < 4; frame++) {
    BITMAP *expected = pages[frame % 2 == 0 ? 1 : 0];
    clear_to_color(expected, UNTOUCHED);
    newframe = 1;
    redraw();
    ASSERT_EQ(shown.size(), (size_t)frame + 1);
    EXPECT_EQ(shown.back(), expected) << "frame " << frame;
    EXPECT_NE(getpixel(expected, 0, 0), UNTOUCHED) << "the page shown was drawn first";
    EXPECT_EQ(newframe, 0);
  }
  EXPECT_EQ(retraces, 0);  // showing a page waits for the retrace itself
}

TEST_F(Present, OnePageIsCopiedToTheScreenAfterTheRetrace) {
  double_buffer();
  for (int frame = 0; frame < 2; frame++) {
    clear_to_color(screen, UNTOUCHED);
    newframe = 1;
    redraw();
    EXPECT_EQ(retraces, frame + 1);
    EXPECT_TRUE(screen_untouched_at_retrace);
    EXPECT_EQ(pixels_of(screen), pixels_of(pages[0]));
    EXPECT_EQ(target, 0);
    EXPECT_EQ(newframe, 0);
  }
  EXPECT_TRUE(shown.empty());
}

// The overlay is the library's 8 by 8 text in light yellow (14), centred on
// x 256 with its top at y 192, over the picture; the next frame after the
// pause has none.
TEST_F(Present, PausedFramesCarryTheOverlayAndOnlyThem) {
  double_buffer();
  redraw();
  const std::vector<int> plain = pixels_of(screen);

  BITMAP *text = create_bitmap(FRAME_W, FRAME_H);
  clear_to_color(text, 0);
  textout_centre_ex(text, font, "   P A U S E D   ", 256, 192, 14, -1);
  const std::vector<int> ink = pixels_of(text);
  destroy_bitmap(text);

  paused = 1;
  redraw();
  const std::vector<int> with_overlay = pixels_of(screen);
  int inked = 0;
  for (size_t i = 0; i < plain.size(); i++) {
    int x = (int)(i % FRAME_W), y = (int)(i / FRAME_W);
    ASSERT_EQ(with_overlay[i], ink[i] ? 14 : plain[i]) << "at " << x << ", " << y;
    if (ink[i]) {
      inked++;
      EXPECT_TRUE(y >= 192 && y < 200) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(inked, 100);

  paused = 0;
  redraw();
  EXPECT_EQ(pixels_of(screen), plain);
}

// --- Whole-number enlargement ---------------------------------------------------

// An enlarged frame on screens of each depth the game writes: every frame
// pixel becomes a k by k block in the colour the library itself gives that
// palette index at the screen's depth, the picture is where it was put
// (centred on the screen, or on one monitor's part of a screen that spans
// several), the rest of the screen stays black, and the copy waits for the
// retrace.
struct EnlargeCase {
  int depth, k, screen_w, screen_h;
  bool paused;
  int x0 = -1, y0 = -1;  // the picture's place; -1: centred on the screen
};

class Enlarged : public Present {
 protected:
  void TearDown() override {
    stop_enlarging();
    Present::TearDown();
  }
};

TEST_F(Enlarged, EveryFramePixelIsABlockInItsOwnColourInTheMiddle) {
  const EnlargeCase cases[] = {
      {32, 2, 1024, 768, false}, {32, 3, 1600, 1200, true}, {16, 2, 1100, 800, false},
      {15, 2, 1024, 768, true},  {8, 2, 1030, 770, false},
      // At 1x in the middle of a larger screen, and on the right half of a
      // screen of two monitors side by side.
      {32, 1, 800, 600, false},  {32, 2, 2 * 1100, 800, true, 1100 + 38, 16},
  };
  select_palette(default_palette);  // for the library's own conversion below
  for (const EnlargeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit, " << c.k << "x on " << c.screen_w
                                    << " x " << c.screen_h);
    screen = create_bitmap_ex(c.depth, c.screen_w, c.screen_h);
    const int mark = makecol_depth(c.depth, 1, 2, 3);
    clear_to_color(screen, mark);
    stand_in.w = c.screen_w;
    stand_in.h = c.screen_h;
    pages[0] = create_bitmap_ex(8, FRAME_W, FRAME_H);
    draw_method = DOUBLE_BUFFER;
    target = 0;
    const int x0 = c.x0 >= 0 ? c.x0 : (c.screen_w - c.k * FRAME_W) / 2;
    const int y0 = c.y0 >= 0 ? c.y0 : (c.screen_h - c.k * FRAME_H) / 2;
    start_enlarging(c.k, {x0, y0, c.k * FRAME_W, c.k * FRAME_H});
    EXPECT_EQ(enlarge_scale, c.k);
    probe_x = x0 + c.k * FRAME_W / 2;
    probe_y = y0 + c.k * FRAME_H / 2;
    putpixel(screen, probe_x, probe_y, mark);
    paused = c.paused;
    redraw();
    EXPECT_EQ(pixel_at_retrace, mark) << "the picture was copied before the retrace";

    // The library's own conversion of the finished page to the screen's depth.
    BITMAP *expected = create_bitmap_ex(c.depth, FRAME_W, FRAME_H);
    blit(pages[0], expected, 0, 0, 0, 0, FRAME_W, FRAME_H);
    int wrong = 0;
    for (int y = 0; y < c.screen_h && wrong < 5; y++)
      for (int x = 0; x < c.screen_w && wrong < 5; x++) {
        const int fx = (x - x0) / c.k, fy = (y - y0) / c.k;
        const bool inside = x >= x0 && y >= y0 && fx < FRAME_W && fy < FRAME_H;
        const int want = inside ? getpixel(expected, fx, fy) : 0;
        if (getpixel(screen, x, y) != want) {
          ADD_FAILURE() << "at " << x << ", " << y << ": " << getpixel(screen, x, y)
                        << " instead of " << want;
          wrong++;
        }
      }
    destroy_bitmap(expected);
    EXPECT_EQ(retraces, 1);
    retraces = 0;
    stop_enlarging();
    destroy_bitmap(pages[0]);
    pages[0] = nullptr;
    destroy_bitmap(screen);
    screen = nullptr;
  }
}

// A 24-bit screen would be written 32 bits a pixel, past every line's end.
TEST_F(Enlarged, OnlyTheDepthsItWritesAreTaken) {
  for (int depth : {8, 15, 16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << depth << "-bit");
    screen = create_bitmap_ex(depth, 1024, 768);
    stand_in.w = 1024;
    stand_in.h = 768;
    if (depth == 24)
      EXPECT_DEATH(start_enlarging(2, {0, 0, 2 * FRAME_W, 2 * FRAME_H}),
                   failed_assertion("depth == 8 || depth == 15 || depth == 16 || depth == 32"));
    else
      start_enlarging(2, {0, 0, 2 * FRAME_W, 2 * FRAME_H});
    stop_enlarging();
    destroy_bitmap(screen);
    screen = nullptr;
  }
}

}  // namespace
