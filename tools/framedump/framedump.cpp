// framedump: paints the title screen with game_draw_frame into a 512 by 384
// page and writes it as a binary PPM in the colours of the library's default
// palette, the palette the game shows its frames in.
//
//   framedump OUT.ppm
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "draw.h"
#include "game.h"
#include "main.h"
#include "palette.h"

static bool write_ppm(const char *path, BITMAP *page) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", page->w, page->h);
  for (int y = 0; y < page->h; y++)
    for (int x = 0; x < page->w; x++) {
      const Rgb c = palette_rgb(getpixel(page, x, y));
      const unsigned char rgb[3] = {c.r, c.g, c.b};
      fwrite(rgb, 1, 3, f);
    }
  return fclose(f) == 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: framedump OUT.ppm\n");
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "framedump: %s\n", allegro_error);
    return 1;
  }
  set_color_depth(8);
  BITMAP *page = create_bitmap(FRAME_W, FRAME_H);
  titlescreen = 1;
  game_draw_frame(page);
  if (!write_ppm(argv[1], page)) {
    fprintf(stderr, "framedump: cannot write %s\n", argv[1]);
    return 1;
  }
  destroy_bitmap(page);
  return 0;
}
