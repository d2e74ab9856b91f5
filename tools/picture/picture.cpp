// PNG output for the tools, through libpng.
#include "picture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Fills four bytes a pixel, row by row, through palette_rgb. Alpha is 0 only for index 0 when
// transparent_zero is set, and 255 for every other pixel.
Picture picture_from_bitmap(BITMAP *bmp, bool transparent_zero) {
  Picture pic;
  pic.w = bmp->w;
  pic.h = bmp->h;
  pic.rgba.resize((size_t)pic.w * pic.h * 4);
  std::uint8_t *p = pic.rgba.data();
  for (int y = 0; y < pic.h; y++)
    for (int x = 0; x < pic.w; x++, p += 4) {
      int i = getpixel(bmp, x, y);
      Rgb c = palette_rgb(i);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = (transparent_zero && i == 0) ? 0 : 255;
    }
  return pic;
}

// Reads every fourth byte from offset 3, which are the alpha bytes. A picture with no pixels
// counts as opaque.
static bool opaque(const Picture &pic) {
  for (size_t i = 3; i < pic.rgba.size(); i += 4)
    if (pic.rgba[i] != 255) return false;
  return true;
}

// libpng reports errors through longjmp; the writer keeps everything that
// must be released outside the jump's reach.
bool write_png(const std::string &path, const Picture &pic, std::string &why) {
  // The buffer must match the size exactly: a 3x2 picture needs 24 bytes, so a short or overlong
  // rgba is refused before the file is opened.
  if (pic.w <= 0 || pic.h <= 0 || pic.rgba.size() != (size_t)pic.w * pic.h * 4) {
    why = "empty or malformed picture";
    return false;
  }
  const bool alpha = !opaque(pic);
  const int channels = alpha ? 4 : 3;
  // Packs the pixels at channels bytes each. With 3 channels the memcpy takes r, g and b and drops
  // alpha, so a 3x2 picture packs into 18 bytes.
  std::vector<std::uint8_t> rows((size_t)pic.w * pic.h * channels);
  for (size_t i = 0, o = 0; i < pic.rgba.size(); i += 4, o += channels)
    std::memcpy(&rows[o], &pic.rgba[i], channels);
  std::vector<png_bytep> row_ptrs(pic.h);
  for (int y = 0; y < pic.h; y++) row_ptrs[y] = &rows[(size_t)y * pic.w * channels];

  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns again, nonzero, when libpng fails during any later png_ call. Control then
  // re-enters this branch, which releases the structs and the file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    why = "libpng could not write it";
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, pic.w, pic.h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, row_ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes are flushed at fclose, so a write error such as a full disk may first show up
  // here.
  if (fclose(f) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}
