// Frames shown enlarged by a whole number: every pixel of the 512 by 384
// frame a square block on the screen.  The X server does the enlarging
// (RENDER): each frame goes over once at its own size and is drawn k times
// larger into the game's window, so the game never fills a screen image k²
// times the frame's size, nor hands one over line by line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "monitor.h"

struct BITMAP;

// How many times the frame is enlarged on the screen (1 when it is only
// placed, on a window larger than itself); 0 while frames are shown at their
// own size through the game library.
extern int enlarge_scale;

// The colour depth to ask the game library for when a display is enlarged:
// the desktop's, so that the library's own screen image (which the game
// never draws on then) needs no conversion.
int enlarge_depth();

// Whether the X server can enlarge the frames (RENDER, and a true-colour
// visual of 16 or 32 bits a pixel, and the game knows the library's drawing
// window); where it can, the first call also makes the frame's pixmap there.
// False for good once the server refused the pixmap or its picture.  Called
// before the display is set, while the server has nothing else to do:
// afterwards it is busy with the new window.
bool enlarge_prepare();

// From now on shows the frames k times enlarged at `at` (k times the frame's
// size) in the game library's drawing window, which must be at least that
// large.  Also when the window is uncovered.  False, and nothing shown, when
// the server refuses to draw into the window.
bool start_enlarging(int k, monitor_area at);
// Back to frames shown on a screen of their own size by the library.
void stop_enlarging();
// Hands a finished 8-bit page to the X server, once it has drawn the last.
void enlarge_frame(BITMAP *page);

// A pixel format of the X server's: bits a pixel (16 or 32) and where red,
// green and blue go.
struct enlarge_format {
  int bits_per_pixel;
  std::uint32_t red_mask, green_mask, blue_mask;
};

// The 8-bit page as one row after another of pixels of the format, in the
// library's default palette (the same colours the library gives its own
// true-colour screens).  `out` holds FRAME_W * FRAME_H pixels; rows are
// `pitch` bytes apart.
void enlarge_convert(const BITMAP *page, enlarge_format format, void *out, std::size_t pitch);
