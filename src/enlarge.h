// Frames shown enlarged by a whole number on a screen of the desktop's colour
// depth: every pixel of the 512 by 384 frame a square block, the picture
// centred on black.
#pragma once
#include "monitor.h"

struct BITMAP;

// How many times the frame is enlarged on the screen (1 when it is only
// placed, centred on a larger screen); 0 while frames are shown at their own
// size, on a screen of their own size.
extern int enlarge_scale;

// The colour depth for an enlarged screen: the desktop's, so that the window
// system takes the pixels as they are instead of converting every one; 8
// where the game cannot write the desktop's pixels itself.
int enlarge_depth();

// Shows the frames on the current screen (of 8, 15, 16 or 32 bits) enlarged
// k times from now on, at `at` on it (k times the frame's size).  Clears the
// screen to black.
void start_enlarging(int k, monitor_area at);
// Back to frames shown on a screen of their own size.
void stop_enlarging();
// Puts a finished 8-bit page on the screen, enlarged.
void enlarge_frame(BITMAP *page);
