// Entry point, main loop, pause, fatal errors and the display.
#include "main.h"

#include <allegro.h>

#include <cassert>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctimer.h"
#include "desktop.h"
#include "draw.h"
#include "enlarge.h"
#include "game.h"
#include "inside.h"
#include "monitor.h"
#include "msgbox.h"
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

  // Under X the box is the game's own, titled with its name.  Without a
  // display the library's prints the text, for a test or a console.
  if (system_driver && system_driver->id == SYSTEM_XWINDOWS)
    msgbox_show(msg);
  else
    allegro_message("%s", msg);
  exit(1);
}

void pause_game() { paused = 1; }

static void on_close_button() { close_requested = 1; }

// --- Display ----------------------------------------------------------------
// The frame is always painted 512 by 384 in 256 colours.  On a monitor with
// room for it the display is opened larger and each frame is shown enlarged
// by a whole number (the enlarge module); otherwise frames reach the screen
// in one of the three ways below.  Where a window manager keeps windows full
// screen, full screen is a window of the monitor's size that it keeps so
// (the desktop module asks it), else the library's own full screen.

// The display set up last, whether it is full screen, and whether that full
// screen is a window the window manager keeps full screen.
static display_plan shown;
static bool full_screen, wm_full_screen;

// Set while the game changes its display itself: the keyboard focus goes
// away and comes back then, and that is no switch to another program.
static std::atomic<int> changing_display;

// Where the player last had the game's window (w 0: nowhere yet), and the
// monitor the full screen that followed went on: leaving that full screen
// puts the window back there.
static monitor_area had_window, had_window_on;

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

static void double_buffer() {
  pages[0] = create_bitmap(FRAME_W, FRAME_H);
  if (!pages[0]) abort_with_error("Cannot double buffer: %s", "out of memory");
  draw_method = DOUBLE_BUFFER;
}

static display_kind kind_of(int card) {
  if (card == GFX_AUTODETECT_WINDOWED) return display_kind::WINDOW;
  if (card == GFX_AUTODETECT_FULLSCREEN) return display_kind::FULL_SCREEN;
  return display_kind::AUTO;
}

// The display a card asks for: at start-up (GFX_AUTODETECT) on the primary
// monitor or the pointer's, later on the monitor the display is on now.
static display_plan plan_for(int card, bool wm_full) {
  const bool starting = card == GFX_AUTODETECT;
  monitor_area near = shown.monitor;  // the library's full screen covers every monitor
  if (starting)
    near = desktop_pointer();
  else if (!full_screen || wm_full_screen)
    near = desktop_window_area();  // where the player or the window manager put it
  return monitor_choose(desktop_monitors(), desktop_area(), near, starting, kind_of(card), wm_full);
}

// Whether a plan needs the enlarged display: a picture larger than the frame,
// a full screen that the window manager keeps, or a full screen of the
// library that covers more than the monitor the picture goes on.  Otherwise
// (and on a desktop too small or of unknown size) a display of the frame's
// own size does, with its three ways of presenting.
static bool enlarged(const display_plan &p, bool wm_full) {
  const monitor_area &a = p.picture;
  const bool fits = a.x >= 0 && a.y >= 0 && a.x + a.w <= p.window.w && a.y + a.h <= p.window.h;
  if (!fits) return false;
  if (p.kind == display_kind::WINDOW) return p.scale > 1;
  return p.scale > 1 || wm_full || !(p.monitor == p.window);
}

// Where a window of w by h goes on a plan's monitor: back where the player
// had it, when leaving the full screen on that monitor; else in its middle.
// Always on the monitor, with the window manager's frame where there is
// room for it.
static monitor_placement place_window(const display_plan &p, int w, int h) {
  const monitor_area wanted = had_window_on == p.monitor ? had_window : monitor_area{};
  return monitor_place(p.monitor, w, h, desktop_frame(), wanted);
}

// The enlarged display of a plan; false when the mode is refused or the X
// server cannot enlarge.  A window is set up at the frame's size and grown
// after: the library then makes (and clears, and hands over) a screen image
// of the frame's size only, as at 1x; the X server fills the larger window.
// The library's own full screen covers the desktop at once (asked for a
// smaller screen, it could switch the monitor to another resolution).
static bool try_enlarged_display(display_plan p, bool wm_full) {
  if (!enlarge_prepare()) return false;
  const bool windowed = p.kind == display_kind::WINDOW || wm_full;
  if (p.kind == display_kind::WINDOW) {
    const monitor_placement at = place_window(p, p.window.w, p.window.h);
    p.window = at.window;
    desktop_decorate(at.framed);
  }
  if (windowed) desktop_preplace_window(p.window.x, p.window.y);
  set_color_depth(enlarge_depth());
  const int result =
      windowed ? set_gfx_mode(GFX_AUTODETECT_WINDOWED, FRAME_W, FRAME_H, 0, 0)
               : set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, p.window.w, p.window.h, 0, 0);
  set_color_depth(8);  // every bitmap the game paints stays 8-bit
  if (result != 0) return false;
  if (windowed) desktop_set_window(p.window);
  if (!start_enlarging(p.scale, p.picture)) return false;
  if (p.kind == display_kind::FULL_SCREEN && wm_full) desktop_ask_full_screen(true);
  double_buffer();
  return true;
}

// A mode of the frame's own size, and its pages; false when no mode could be
// set.
static bool set_frame_sized_mode(int card) {
  if (set_gfx_mode(card, FRAME_W, FRAME_H, FRAME_W, 2 * FRAME_H) == 0 &&
      take_two_pages(screen_half, FLIP_SCREEN_HALVES))
    return true;
  if (set_gfx_mode(card, FRAME_W, FRAME_H, 0, 0) != 0) return false;
  if (take_two_pages(video_page, FLIP_VIDEO_BITMAPS)) return true;
  double_buffer();
  return true;
}

static void draw_nothing(int, int, int, int) {}

// A display of the frame's own size; false when no mode could be set.  The
// window shows its own black until the mode is set: on the way the library
// shows its cleared 8-bit screen before it has its colours (for some
// milliseconds one flat colour, a different one each time).
static bool try_frame_sized_display(int card) {
  inside_redraw_with(draw_nothing);
  const bool set = set_frame_sized_mode(card);
  inside_redraw_with(nullptr);
  return set;
}

// Sets up a display of the given kind; false when no mode could be set (the
// library's reason is then in allegro_error).  A page that cannot be created
// for the last resort is fatal.
static bool try_setup_graphics(int card) {
  const bool wm_full = desktop_wm_full_screen();
  const bool leaving_window = draw_method != NOT_ESTABLISHED && !full_screen;
  const monitor_area window_now = leaving_window ? desktop_window_area() : monitor_area{};
  const display_plan p = plan_for(card, wm_full);
  if (leaving_window) {
    had_window = window_now;
    had_window_on = p.monitor;
  }
  // Out of full screen before the window goes, so that it comes back as an
  // ordinary window.
  if (wm_full_screen) desktop_ask_full_screen(false);
  release_pages();
  // The 8-bit display wants the colour layout as it was before any
  // true-colour mode.
  inside_keep_color_shifts();
  shown = p;
  full_screen = wm_full_screen = false;

  if (enlarged(p, wm_full) && try_enlarged_display(p, wm_full)) {
    full_screen = p.kind == display_kind::FULL_SCREEN;
    wm_full_screen = full_screen && wm_full;
  } else {
    inside_restore_color_shifts();
    const monitor_placement at = place_window(p, FRAME_W, FRAME_H);
    desktop_decorate(at.framed);
    desktop_preplace_window(at.window.x, at.window.y);
    if (!try_frame_sized_display(card)) return false;
    full_screen = !gfx_driver->windowed;
    if (!full_screen) desktop_place_window(at.window.x, at.window.y);
  }
  desktop_name_windows();
  return true;
}

void setup_graphics(int card) {
  if (!try_setup_graphics(card)) abort_with_error("Cannot set video mode: %s", allegro_error);
}

void present(BITMAP *page) {
  if (draw_method == DOUBLE_BUFFER) {
    vsync();
    if (enlarge_scale)
      enlarge_frame(page);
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
  int card = full_screen ? GFX_AUTODETECT_WINDOWED : GFX_AUTODETECT_FULLSCREEN;
  int back = full_screen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
  changing_display = 1;
  // A key press must not end a game that was running fine: when the other
  // kind of display is refused, go back to the kind that worked.
  if (!try_setup_graphics(card)) setup_graphics(back);
  // The focus changes the switch itself caused, taken in while they do not
  // count.
  desktop_take_in_events();
  changing_display = 0;
  redraw();
}

// --- Loops ------------------------------------------------------------------

// Runs every logic step that is due, including those that fall due meanwhile.
static void counting_pass() {
  update_counter(timer);
  int n = read_counter(timer);
  // Destroyed by another program, the window ends the game as its close
  // button does.
  if (n > 0 && desktop_window_gone()) close_requested = 1;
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
    if (close_requested || desktop_window_gone()) return false;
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

// Another program took the keyboard: the game pauses, as the player cannot
// reach it.  Changing the display moves the focus away and back by itself
// (the keyboard grab of the library's full screen, the window unmapped and
// mapped again), and that is no switch to another program.
static void switched_out() {
  if (!changing_display) pause_game();
}

// A logout or `kill` (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C
// (SIGINT) end the game as the close button does, through the main loop and
// the normal exit.  The library's own handler would shut the library down
// inside the signal handler, whatever the main thread is doing then.
static void on_quit_signal(int) { close_requested = 1; }

static void catch_quit_signals() {
  static_assert(std::atomic<int>::is_always_lock_free, "a flag a signal handler may set");
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

int game_main() {
  catch_quit_signals();
  set_window_title(DESKTOP_NAME);
  set_close_button_callback(on_close_button);
  // Whether the library's insides are what the game was built to read, on
  // the window the title just went on.
  inside_check(desktop_connection(), DESKTOP_NAME);
  desktop_name_windows();  // before the window manager first sees the window
  setup_graphics(GFX_AUTODETECT);
  allegro_error[0] = '\0';  // what an earlier call left there is not this one's reason
  if (install_keyboard() != 0)
    abort_with_error("Cannot install keyboard driver: %s",
                     allegro_error[0] ? allegro_error : "the game library gave no reason");
  pad_init();
  if (set_display_switch_mode(SWITCH_BACKGROUND) == -1) set_display_switch_mode(SWITCH_BACKAMNESIA);
  // What the X server has already said about the new display is taken in
  // before the pause callback is in place: under X the library's full
  // screen grabs the keyboard, and where no window manager runs and the
  // pointer is over the game's window, the server answers that grab with a
  // focus-out and a focus-in, which the library reports as a switch-out.
  desktop_take_in_events();
  set_display_switch_callback(SWITCH_OUT, switched_out);
  timer = get_timer();
  if (timer == -1) abort_with_error("Cannot get a timer");
  game_init();
  sound_init();
  set_delay(timer, LOGIC_RATE);
  main_loop();
  // The library draws its own window again as it shuts down.
  stop_enlarging();
  return 0;
}

#ifndef ZORV_NO_ENTRY
int main() {
  if (allegro_init() != 0) {
    if (!desktop_display_opens()) {
      const std::string name = desktop_display_name();
      if (name.empty())
        fprintf(stderr, "Zorv Tivorak: no X display could be opened (DISPLAY is not set)\n");
      else
        fprintf(stderr, "Zorv Tivorak: no X display could be opened at \"%s\"\n", name.c_str());
    } else {
      fprintf(stderr, "Zorv Tivorak: cannot start the game library%s%s\n",
              allegro_error[0] ? ": " : "", allegro_error);
    }
    return 1;
  }
  return game_main();
}
END_OF_MAIN()
#endif
