// Entry point, main loop, pause, fatal errors and the display.
#include "main.h"

#include <allegro.h>
#ifdef ALLEGRO_WITH_XWINDOWS
// The X driver's input handler (platform/aintunix.h, which cannot be
// included beside the game's own headers).
extern "C" void _xwin_handle_input(void);
#endif

#include <algorithm>
#include <iterator>
#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ctimer.h"
#include "draw.h"
#include "game.h"
#include "pad.h"
#include "sound.h"

#ifdef NDEBUG
#error "assertions guard the game's invariants and must stay on in every build"
#endif

int timer;
int newframe;
std::atomic<int> paused;
std::atomic<int> close_requested;

int draw_method = NOT_ESTABLISHED;
BITMAP *pages[2];
int target;

static constexpr int MESSAGE_SIZE = 1100;

void abort_with_error(const char *fmt, ...) {
  char msg[MESSAGE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(msg, sizeof msg, fmt, ap);
  va_end(ap);

  if (screen) set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);

  // One line on standard error, for a player who started us from a terminal.
  char line[MESSAGE_SIZE];
  int i = 0;
  for (; msg[i]; i++) line[i] = (msg[i] == '\n' || msg[i] == '\r') ? ' ' : msg[i];
  line[i] = '\0';
  fprintf(stderr, "Zorv Tivorak: %s\n", line);
  fflush(stderr);

  allegro_message("%s", msg);
  exit(1);
}

void pause_game() { paused = 1; }

static void on_close_button() { close_requested = 1; }

// --- Display ----------------------------------------------------------------
// The frame is always painted 512 by 384 in 256 colours.  On a desktop with
// room for it the display is opened larger and each frame is shown enlarged by
// a whole number `scale`, every game pixel a square block; otherwise (scale 1)
// frames reach the screen in one of the three ways below.

int scale = 1;

// Where the enlarged picture goes on the screen, one line of it at the
// screen's colour depth, and the screen colour of each palette index.
static int enlarged_x, enlarged_y;
static BITMAP *enlarged_line;
static uint32_t screen_color[256];

int choose_scale(int desktop_w, int desktop_h, bool windowed) {
  if (desktop_w <= 0 || desktop_h <= 0) return 1;
  // A window leaves about a tenth of the height to its frame and the panels.
  const int room_h = windowed ? desktop_h * 9 / 10 : desktop_h;
  return std::max(1, std::min(desktop_w / FRAME_W, room_h / FRAME_H));
}

// Each line of the page becomes one line of scale-pixel runs, written scale
// times straight into the screen through the library's line access (under X
// each finished line goes to the window system as it is): no enlarged copy
// of the whole picture is made and then copied again.
template <typename Pixel>
static void enlarge_onto_screen(BITMAP *page) {
  const int k = scale;
  Pixel *line = reinterpret_cast<Pixel *>(enlarged_line->line[0]);
  const size_t line_bytes = sizeof(Pixel) * FRAME_W * k;
  acquire_screen();
  for (int y = 0; y < FRAME_H; y++) {
    const unsigned char *src = page->line[y];
    Pixel *out = line;
    for (int x = 0; x < FRAME_W; x++) {
      const Pixel c = (Pixel)screen_color[src[x]];
      for (int i = 0; i < k; i++) *out++ = c;
    }
    for (int r = 0; r < k; r++) {
      auto *dst = reinterpret_cast<Pixel *>(bmp_write_line(screen, enlarged_y + y * k + r));
      memcpy(dst + enlarged_x, line, line_bytes);
    }
  }
  bmp_unwrite_line(screen);
  release_screen();
}

void stop_enlarging() {
  if (enlarged_line) destroy_bitmap(enlarged_line);
  enlarged_line = nullptr;
  scale = 1;
}

void start_enlarging(int k) {
  stop_enlarging();
  scale = k;
  const int depth = bitmap_color_depth(screen);
  enlarged_line = create_bitmap_ex(depth, FRAME_W * k, 1);
  if (!enlarged_line) abort_with_error("Cannot double buffer: %s", allegro_error);
  enlarged_x = (SCREEN_W - FRAME_W * k) / 2;
  enlarged_y = (SCREEN_H - FRAME_H * k) / 2;
  // The colours the 8-bit display shows: the default palette, widened from
  // six bits a channel as the library widens it.
  for (int i = 0; i < 256; i++) {
    const RGB &c = default_palette[i];
    screen_color[i] = depth == 8 ? (uint32_t)i
                                 : (uint32_t)makecol_depth(depth, _rgb_scale_6[c.r],
                                                           _rgb_scale_6[c.g], _rgb_scale_6[c.b]);
  }
  clear_bitmap(screen);
}

static void enlarge(BITMAP *page) {
  switch (bitmap_color_depth(screen)) {
    case 8: enlarge_onto_screen<uint8_t>(page); break;
    case 15:
    case 16: enlarge_onto_screen<uint16_t>(page); break;
    default: enlarge_onto_screen<uint32_t>(page); break;
  }
}

static void release_pages() {
  if (draw_method != NOT_ESTABLISHED) destroy_bitmap(pages[0]);
  if (draw_method == FLIP_VIDEO_BITMAPS || draw_method == FLIP_SCREEN_HALVES)
    destroy_bitmap(pages[1]);
  stop_enlarging();
  pages[0] = pages[1] = nullptr;
  target = 0;
  draw_method = NOT_ESTABLISHED;
}

// Two pages of a flipping method, made one after the other, pages[0] first.
static bool take_two_pages(BITMAP *(*make)(int which), int method) {
  BITMAP *a = make(0);
  BITMAP *b = make(1);
  if (a && b) {
    pages[0] = a;
    pages[1] = b;
    draw_method = method;
    target = 1;
    return true;
  }
  if (a) destroy_bitmap(a);
  if (b) destroy_bitmap(b);
  return false;
}

static BITMAP *screen_half(int which) {
  return create_sub_bitmap(screen, 0, which * FRAME_H, FRAME_W, FRAME_H);
}

static BITMAP *video_page(int) { return create_video_bitmap(FRAME_W, FRAME_H); }

// The colour depth of an enlarged screen: the desktop's, so that the window
// system takes the pixels as they are instead of converting every one; 8
// where the game cannot write the desktop's pixels itself.
static int enlarged_depth() {
  const int depth = desktop_color_depth();
  return depth == 15 || depth == 16 || depth == 32 ? depth : 8;
}

// The enlarged display of the given kind, when the desktop has room for one.
// At start-up (GFX_AUTODETECT) a window is preferred when it can be enlarged,
// then full screen; with neither, the library chooses as it does at scale 1.
static bool try_enlarged_display(int card) {
  int desktop_w = 0, desktop_h = 0;
  if (get_desktop_resolution(&desktop_w, &desktop_h) != 0) return false;
  if (card == GFX_AUTODETECT)
    card = choose_scale(desktop_w, desktop_h, true) > 1 ? GFX_AUTODETECT_WINDOWED
                                                         : GFX_AUTODETECT_FULLSCREEN;
  const bool windowed = card == GFX_AUTODETECT_WINDOWED;
  const int k = choose_scale(desktop_w, desktop_h, windowed);
  if (k < 2) return false;
  // Full screen keeps the monitor's own mode and centres the picture on black.
  const int w = windowed ? k * FRAME_W : desktop_w, h = windowed ? k * FRAME_H : desktop_h;
  set_color_depth(enlarged_depth());
  const int result = set_gfx_mode(card, w, h, 0, 0);
  set_color_depth(8);  // every bitmap the game paints stays 8-bit
  if (result != 0) return false;
  pages[0] = create_bitmap(FRAME_W, FRAME_H);
  if (!pages[0]) abort_with_error("Cannot double buffer: %s", allegro_error);
  draw_method = DOUBLE_BUFFER;
  start_enlarging(k);
  return true;
}

// The library's pixel layout of each true-colour depth.  A true-colour mode
// sets it to the window system's; the 8-bit display under X converts its
// palette with it and expects it as it was before any true-colour mode (red
// and blue come out swapped otherwise).  Kept at the first set-up and put
// back before every 8-bit mode.
static int *const color_shifts[] = {
    &_rgb_r_shift_15, &_rgb_g_shift_15, &_rgb_b_shift_15, &_rgb_r_shift_16, &_rgb_g_shift_16,
    &_rgb_b_shift_16, &_rgb_r_shift_24, &_rgb_g_shift_24, &_rgb_b_shift_24, &_rgb_r_shift_32,
    &_rgb_g_shift_32, &_rgb_b_shift_32};
static int first_color_shifts[std::size(color_shifts)];
static bool color_shifts_kept;

static void keep_first_color_shifts() {
  if (color_shifts_kept) return;
  for (size_t i = 0; i < std::size(color_shifts); i++) first_color_shifts[i] = *color_shifts[i];
  color_shifts_kept = true;
}

static void restore_first_color_shifts() {
  for (size_t i = 0; i < std::size(color_shifts); i++) *color_shifts[i] = first_color_shifts[i];
}

// Sets up a display of the given kind; false when no mode could be set (the
// library's reason is then in allegro_error).  A page that cannot be created
// for the last resort is fatal.
static bool try_setup_graphics(int card) {
  release_pages();
  keep_first_color_shifts();

  if (try_enlarged_display(card)) return true;
  restore_first_color_shifts();

  if (set_gfx_mode(card, FRAME_W, FRAME_H, FRAME_W, 2 * FRAME_H) == 0 &&
      take_two_pages(screen_half, FLIP_SCREEN_HALVES))
    return true;

  if (set_gfx_mode(card, FRAME_W, FRAME_H, 0, 0) != 0) return false;

  if (take_two_pages(video_page, FLIP_VIDEO_BITMAPS)) return true;

  pages[0] = create_bitmap(FRAME_W, FRAME_H);
  if (!pages[0]) abort_with_error("Cannot double buffer: %s", allegro_error);
  draw_method = DOUBLE_BUFFER;
  return true;
}

void setup_graphics(int card) {
  if (!try_setup_graphics(card)) abort_with_error("Cannot set video mode: %s", allegro_error);
}

void present(BITMAP *page) {
  if (draw_method == DOUBLE_BUFFER) {
    vsync();
    if (scale > 1)
      enlarge(page);
    else
      blit(page, screen, 0, 0, 0, 0, FRAME_W, FRAME_H);
  } else {
    show_video_bitmap(page);
    target = 1 - target;
  }
}

void redraw() {
  assert(draw_method != NOT_ESTABLISHED);
  BITMAP *page = pages[target];
  game_draw_frame(page);
  if (paused) textout_centre_ex(page, font, "   P A U S E D   ", FRAME_W / 2, FRAME_H / 2, 14, -1);
  present(page);
  newframe = 0;
}

void toggle_fullscreen() {
  bool was_windowed = gfx_driver && gfx_driver->windowed;
  int card = was_windowed ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
  int back = was_windowed ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN;
  // A key press must not end a game that was running fine: when the other
  // kind of display is refused, go back to the kind that worked.
  if (!try_setup_graphics(card)) setup_graphics(back);
  redraw();
}

// --- Loops ------------------------------------------------------------------

// Runs every logic step that is due, including those that fall due meanwhile.
static void counting_pass() {
  update_counter(timer);
  int n = read_counter(timer);
  while (n > 0) {
    for (int i = 0; i < n; i++) {
      pad_poll();
      if (game_run_logic_frame()) newframe = 1;
    }
    update_counter(timer);
    n = read_counter(timer);
  }
}

static bool quit_requested() { return gameover || close_requested; }

// The paused game's own key loop.  Returns false when the window was closed.
static bool paused_loop() {
  sound_stop();
  for (;;) {
    if (close_requested) return false;
    pad_poll();
    if (!keypressed()) {
      rest(5);  // nothing to do until a key comes; leave the processor to others
      continue;
    }
    int scancode = readkey() >> 8;
    if (scancode == KEY_SPACE || scancode == KEY_ESC) {
      clear_keybuf();
      paused = 0;
      sound_start();
      return true;
    }
    if (scancode == KEY_ENTER && (key_shifts & KB_ALT_FLAG)) toggle_fullscreen();
    rest(0);
  }
}

static void main_loop() {
  for (;;) {
    restart_timer(timer);
    redraw();
    for (;;) {
      counting_pass();
      sound_update();
      // Look at the flag once: the switch-out callback may set it from the
      // library's thread at any moment, and the paused loop must not begin
      // before a frame with the overlay is on the screen.
      const bool pausing = paused;
      if (newframe || pausing) redraw();
      if (quit_requested()) return;
      if (pausing) break;
    }
    if (!paused_loop()) return;
  }
}

// Lets the library handle, now and on this thread, what the window system has
// sent about the new display.  Under X the full-screen display grabs the
// keyboard; where no window manager runs and the pointer is over the game's
// window, the X server answers with a focus-out followed by a focus-in for
// that grab, which the library reports as a switch-out.  Those events are
// queued by the time the mode is set, and the library's own thread would
// handle them some milliseconds later, possibly after the pause callback is
// in place: a title paused by nobody.
static void take_in_display_events() {
#ifdef ALLEGRO_WITH_XWINDOWS
  _xwin_handle_input();
#endif
}

int game_main() {
  set_window_title("Zorv Tivorak");
  set_close_button_callback(on_close_button);
  setup_graphics(GFX_AUTODETECT);
  if (install_keyboard() != 0) abort_with_error("Cannot install keyboard driver: %s", allegro_error);
  pad_init();
  if (set_display_switch_mode(SWITCH_BACKGROUND) == -1) set_display_switch_mode(SWITCH_BACKAMNESIA);
  take_in_display_events();
  set_display_switch_callback(SWITCH_OUT, pause_game);
  timer = get_timer();
  if (timer == -1) abort_with_error("Cannot get a timer");
  game_init();
  sound_init();
  set_delay(timer, LOGIC_RATE);
  main_loop();
  return 0;
}

#ifndef ZORV_NO_ENTRY
int main() {
  if (allegro_init() != 0) {
    fprintf(stderr, "Zorv Tivorak: cannot start the game library%s%s\n",
            allegro_error[0] ? ": " : "", allegro_error);
    return 1;
  }
  return game_main();
}
END_OF_MAIN()
#endif
