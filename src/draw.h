// Paints one whole frame: the title screen or the game screen.
#pragma once

struct BITMAP;

void game_draw_frame(BITMAP *bmp);
