// The colours the game's frames are shown in.
#include "palette.h"

#include <allegro.h>

Rgb palette_rgb(int index) {
  const RGB &c = default_palette[index & 255];
  return {(std::uint8_t)_rgb_scale_6[c.r], (std::uint8_t)_rgb_scale_6[c.g],
          (std::uint8_t)_rgb_scale_6[c.b]};
}
