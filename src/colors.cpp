// The two colour themes that alternate from level to level.
#include "colors.h"

int status_color;
int status_em_color;
int status_bg;
int view_color;
int view_bg;
int lasttheme = -1;

const theme_rec themes[2] = {
    // text, emphasis, frame background, track ink, track background
    {15, 14, 6, 9, 1},  // white, yellow, brown, light blue, blue
    {15, 14, 8, 7, 0},  // white, yellow, dark grey, light grey, black
};

void setup_colors() {
  lasttheme = lasttheme == -1 ? 0 : (lasttheme + 1) % 2;
  const theme_rec &t = themes[lasttheme];
  status_color = t.status_color;
  status_em_color = t.status_em_color;
  status_bg = t.status_bg;
  view_color = t.view_color;
  view_bg = t.view_bg;
}

void reset_colors() { lasttheme = -1; }
