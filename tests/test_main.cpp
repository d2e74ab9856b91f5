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
// The X server enlarges the frames (checked pixel by pixel on the screen by
// the end-to-end tests); what goes to it is the page in the server's pixel
// format.

// Every palette index in the pixel formats of true-colour X servers: each
// pixel the colour the library itself gives that index on a true-colour
// screen of the same layout (the library's shifts set to it), the rows
// `pitch` bytes apart with nothing written between them.
TEST(Enlarge, ThePageGoesOverInTheServersPixelFormat) {
  start_headless_allegro_8bit();
  struct FormatCase {
    const char *what;
    enlarge_format format;
    int depth;                      // the library's screen depth of the same pixels
    int r_shift, g_shift, b_shift;  // and its layout
  };
  const FormatCase cases[] = {
      {"32-bit, red high", {32, 0xff0000, 0x00ff00, 0x0000ff}, 32, 16, 8, 0},
      {"32-bit, blue high", {32, 0x0000ff, 0x00ff00, 0xff0000}, 32, 0, 8, 16},
      {"16-bit, 5-6-5", {16, 0xf800, 0x07e0, 0x001f}, 16, 11, 5, 0},
      {"15-bit, 5-5-5", {16, 0x7c00, 0x03e0, 0x001f}, 15, 10, 5, 0},
  };
  int *const shifts[][3] = {{&_rgb_r_shift_15, &_rgb_g_shift_15, &_rgb_b_shift_15},
                            {&_rgb_r_shift_16, &_rgb_g_shift_16, &_rgb_b_shift_16},
                            {&_rgb_r_shift_32, &_rgb_g_shift_32, &_rgb_b_shift_32}};
  int kept[3][3];
  for (int d = 0; d < 3; d++)
    for (int c = 0; c < 3; c++) kept[d][c] = *shifts[d][c];

  BITMAP *page = create_bitmap_ex(8, FRAME_W, FRAME_H);
  for (int y = 0; y < FRAME_H; y++)
    for (int x = 0; x < FRAME_W; x++) putpixel(page, x, y, (x * 7 + y * 13) & 255);
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.what);
    int *const *layout = shifts[c.depth == 15 ? 0 : c.depth == 16 ? 1 : 2];
    *layout[0] = c.r_shift;
    *layout[1] = c.g_shift;
    *layout[2] = c.b_shift;
    select_palette(default_palette);  // the library's conversion tables, in that layout
    const int bytes = c.format.bits_per_pixel / 8;
    const size_t pitch = FRAME_W * bytes + 24;  // rows padded, as an X image's may be
    std::vector<unsigned char> out(pitch * FRAME_H, 0xA5);
    enlarge_convert(page, c.format, out.data(), pitch);

    BITMAP *expected = create_bitmap_ex(c.depth, FRAME_W, FRAME_H);
    blit(page, expected, 0, 0, 0, 0, FRAME_W, FRAME_H);
    int wrong = 0;
    for (int y = 0; y < FRAME_H && wrong < 5; y++) {
      const unsigned char *row = out.data() + y * pitch;
      for (int x = 0; x < FRAME_W && wrong < 5; x++) {
        uint32_t got = 0;
        memcpy(&got, row + x * bytes, bytes);
        const uint32_t want = (uint32_t)getpixel(expected, x, y);
        if (got != want) {
          ADD_FAILURE() << "at " << x << ", " << y << ": " << got << " instead of " << want;
          wrong++;
        }
      }
      for (size_t i = FRAME_W * bytes; i < pitch && wrong < 5; i++)
        if (row[i] != 0xA5) {
          ADD_FAILURE() << "written past row " << y;
          wrong++;
        }
    }
    destroy_bitmap(expected);
  }
  destroy_bitmap(page);
  for (int d = 0; d < 3; d++)
    for (int c = 0; c < 3; c++) *shifts[d][c] = kept[d][c];
  select_palette(default_palette);
}

// Only the formats it writes: a 24-bit one would be written 32 bits a pixel.
TEST(Enlarge, OnlySixteenAndThirtyTwoBitsAPixelAreTaken) {
  start_headless_allegro_8bit();
  BITMAP *page = create_bitmap_ex(8, FRAME_W, FRAME_H);
  std::vector<unsigned char> out(FRAME_W * 4 * FRAME_H);
  EXPECT_DEATH(enlarge_convert(page, {24, 0xff0000, 0xff00, 0xff}, out.data(), FRAME_W * 3),
               failed_assertion("f.bits_per_pixel == 16 || f.bits_per_pixel == 32"));
  destroy_bitmap(page);
}

}  // namespace
