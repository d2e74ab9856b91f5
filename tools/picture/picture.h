// PNG output for the tools: pictures in the colours the game shows.
#pragma once
#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

#include "palette.h"  // palette_rgb: the game's own widening of its colours

// An 8-bit RGBA picture, rows top to bottom.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;  // 4 bytes a pixel
};

// An 8-bit bitmap in the default palette's colours.  With transparent_zero,
// index 0 (the mask colour) becomes fully transparent.
Picture picture_from_bitmap(BITMAP *bmp, bool transparent_zero);

// Writes the picture as PNG (RGBA when any pixel is not opaque, RGB
// otherwise).  The bytes depend only on the pixels, so a rebuilt picture
// compares equal.  False, with the reason in why, when it cannot be written.
bool write_png(const std::string &path, const Picture &pic, std::string &why);
