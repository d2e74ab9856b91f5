// Paints one whole frame: the title screen or the game screen.
#include "draw.h"

#include <allegro.h>

// Stand-in until frame composition lands.
void game_draw_frame(BITMAP *bmp) { clear_bitmap(bmp); }
