// The two colour themes that alternate from level to level.
#pragma once

struct theme_rec {
  int status_color, status_em_color, status_bg, view_color, view_bg;
};

extern int status_color;
extern int status_em_color;
extern int status_bg;
extern int view_color;
extern int view_bg;
extern const theme_rec themes[2];
extern int lasttheme;

void setup_colors();
void reset_colors();
