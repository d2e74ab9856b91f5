// Frames shown enlarged by a whole number.
#include "enlarge.h"

#include <allegro.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "main.h"
#include "palette.h"

int enlarge_scale;

// Where the enlarged picture goes on the screen, one line of it at the
// screen's colour depth, and the screen colour of each palette index.
static int enlarged_x, enlarged_y;
static BITMAP *enlarged_line;
static uint32_t screen_color[256];

int enlarge_depth() {
  const int depth = desktop_color_depth();
  return depth == 15 || depth == 16 || depth == 32 ? depth : 8;
}

// Each line of the page becomes one line of scale-pixel runs, written scale
// times straight into the screen through the library's line access (under X
// each finished line goes to the window system as it is): no enlarged copy
// of the whole picture is made and then copied again.
template <typename Pixel>
static void enlarge_onto_screen(BITMAP *page) {
  const int k = enlarge_scale;
  Pixel *line = reinterpret_cast<Pixel *>(enlarged_line->line[0]);
  const size_t line_bytes = sizeof(Pixel) * FRAME_W * k;
  acquire_screen();
  for (int y = 0; y < FRAME_H; y++) {
    const unsigned char *src = page->line[y];
    Pixel *out = line;
    for (int x = 0; x < FRAME_W; x++) {
      const Pixel c = (Pixel)screen_color[src[x]];
      for (int i = 0; i < k; i++) *out++ = c;
    }
    for (int r = 0; r < k; r++) {
      auto *dst = reinterpret_cast<Pixel *>(bmp_write_line(screen, enlarged_y + y * k + r));
      memcpy(dst + enlarged_x, line, line_bytes);
    }
  }
  bmp_unwrite_line(screen);
  release_screen();
}

void stop_enlarging() {
  if (enlarged_line) destroy_bitmap(enlarged_line);
  enlarged_line = nullptr;
  enlarge_scale = 0;
}

void start_enlarging(int k, monitor_area at) {
  stop_enlarging();
  const int depth = bitmap_color_depth(screen);
  // The depths enlarge_frame writes; a 24-bit screen would be written as
  // 32-bit pixels, past the end of every line.
  assert(depth == 8 || depth == 15 || depth == 16 || depth == 32);
  assert(at.w == FRAME_W * k && at.h == FRAME_H * k);
  assert(at.x >= 0 && at.y >= 0 && at.x + at.w <= SCREEN_W && at.y + at.h <= SCREEN_H);
  enlarge_scale = k;
  enlarged_line = create_bitmap_ex(depth, FRAME_W * k, 1);
  if (!enlarged_line) abort_with_error("Cannot double buffer: %s", allegro_error);
  enlarged_x = at.x;
  enlarged_y = at.y;
  for (int i = 0; i < 256; i++) {
    const Rgb c = palette_rgb(i);
    screen_color[i] = depth == 8 ? (uint32_t)i : (uint32_t)makecol_depth(depth, c.r, c.g, c.b);
  }
  clear_bitmap(screen);
}

void enlarge_frame(BITMAP *page) {
  switch (bitmap_color_depth(screen)) {
    case 8: enlarge_onto_screen<uint8_t>(page); break;
    case 15:
    case 16: enlarge_onto_screen<uint16_t>(page); break;
    default: enlarge_onto_screen<uint32_t>(page); break;
  }
}
