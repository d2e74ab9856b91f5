// Entry point, main loop, pause, fatal errors and the display's set-up.
#pragma once
#include <atomic>

struct BITMAP;

// Ways of presenting a finished frame.
constexpr int NOT_ESTABLISHED = 0;
constexpr int FLIP_VIDEO_BITMAPS = 1;
constexpr int FLIP_SCREEN_HALVES = 2;
constexpr int DOUBLE_BUFFER = 3;

constexpr int LOGIC_RATE = 60;  // logic steps per second
constexpr int FRAME_W = 512;
constexpr int FRAME_H = 384;

extern int timer;
extern int newframe;
extern std::atomic<int> paused;
// Set by the window's close button, from the library's own thread, and by
// the signals that end the game.
extern std::atomic<int> close_requested;

extern int draw_method;
extern BITMAP *pages[2];
extern int target;

[[noreturn]] void abort_with_error(const char *fmt, ...)
    __attribute__((format(printf, 1, 2)));
void pause_game();

void setup_graphics(int card);
void redraw();
// Puts a finished page on the screen, as redraw() does after painting it.
void present(BITMAP *page);
void toggle_fullscreen();

// The whole program after the library is up: start-up steps 2.. and the loop.
// Returns the exit status.
int game_main();
