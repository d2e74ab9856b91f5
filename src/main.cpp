// Entry point, main loop, pause, fatal errors and the display.
#include "main.h"

#include <allegro.h>

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ctimer.h"
#include "draw.h"
#include "game.h"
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

static void release_pages() {
  if (draw_method != NOT_ESTABLISHED) destroy_bitmap(pages[0]);
  if (draw_method == FLIP_VIDEO_BITMAPS || draw_method == FLIP_SCREEN_HALVES)
    destroy_bitmap(pages[1]);
  pages[0] = pages[1] = nullptr;
  target = 0;
  draw_method = NOT_ESTABLISHED;
}

static bool take_two_pages(BITMAP *a, BITMAP *b, int method) {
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

// Sets up a display of the given kind; false when no mode could be set (the
// library's reason is then in allegro_error).  A page that cannot be created
// for the last resort is fatal.
static bool try_setup_graphics(int card) {
  release_pages();

  if (set_gfx_mode(card, FRAME_W, FRAME_H, FRAME_W, 2 * FRAME_H) == 0 &&
      take_two_pages(create_sub_bitmap(screen, 0, 0, FRAME_W, FRAME_H),
                     create_sub_bitmap(screen, 0, FRAME_H, FRAME_W, FRAME_H),
                     FLIP_SCREEN_HALVES))
    return true;

  if (set_gfx_mode(card, FRAME_W, FRAME_H, 0, 0) != 0) return false;

  if (take_two_pages(create_video_bitmap(FRAME_W, FRAME_H),
                     create_video_bitmap(FRAME_W, FRAME_H), FLIP_VIDEO_BITMAPS))
    return true;

  pages[0] = create_bitmap(FRAME_W, FRAME_H);
  if (!pages[0]) abort_with_error("Cannot double buffer: %s", allegro_error);
  draw_method = DOUBLE_BUFFER;
  return true;
}

void setup_graphics(int card) {
  if (!try_setup_graphics(card)) abort_with_error("Cannot set video mode: %s", allegro_error);
}

void redraw() {
  assert(draw_method != NOT_ESTABLISHED);
  BITMAP *page = pages[target];
  game_draw_frame(page);
  if (paused) textout_centre_ex(page, font, "   P A U S E D   ", FRAME_W / 2, FRAME_H / 2, 14, -1);
  if (draw_method == DOUBLE_BUFFER) {
    vsync();
    blit(page, screen, 0, 0, 0, 0, FRAME_W, FRAME_H);
  } else {
    show_video_bitmap(page);
    target = 1 - target;
  }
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
    for (int i = 0; i < n; i++)
      if (game_run_logic_frame()) newframe = 1;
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

int game_main() {
  set_window_title("Zorv Tivorak");
  set_close_button_callback(on_close_button);
  setup_graphics(GFX_AUTODETECT);
  if (install_keyboard() != 0) abort_with_error("Cannot install keyboard driver: %s", allegro_error);
  if (set_display_switch_mode(SWITCH_BACKGROUND) == -1) set_display_switch_mode(SWITCH_BACKAMNESIA);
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
