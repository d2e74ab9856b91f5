// The colours the game's frames are shown in.
#include "palette.h"

#include <allegro.h>

#include "inside.h"

Rgb palette_rgb(int index) {
  const RGB &c = default_palette[index & 255];
  return {inside_widen_6(c.r), inside_widen_6(c.g), inside_widen_6(c.b)};
}
