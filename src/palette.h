// The colours the game's frames are shown in: the library's default palette.
#pragma once
#include <cstdint>

struct Rgb {
  std::uint8_t r, g, b;
};

// A palette index in the library's default palette, widened from six bits a
// component to eight the way the library widens it for a true-colour
// display.
Rgb palette_rgb(int index);
