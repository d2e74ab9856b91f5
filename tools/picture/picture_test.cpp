// Checks the PNG writer: what it writes reads back pixel for pixel through
// libpng's own reader, opaque pictures as RGB and others with alpha.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "picture.h"

static int failures;

static void expect(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "picture_test: %s\n", what);
    failures++;
  }
}

// Uses libpng's simplified reader. It saves the file's own format in *format before asking for
// RGBA, so both RGB and RGBA files come back at 4 bytes a pixel. A failed open gives an empty
// picture, and a failed read leaves rgba empty.
static Picture read_back(const std::string &path, png_uint_32 *format) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  Picture pic;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return pic;
  *format = img.format;
  img.format = PNG_FORMAT_RGBA;
  pic.w = (int)img.width;
  pic.h = (int)img.height;
  pic.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pic.rgba.data(), 0, nullptr)) pic.rgba.clear();
  return pic;
}

// Builds a 3x2 picture from palette indices 1, 41, 81, 121, 161 and 201. with_hole clears the
// fifth pixel's alpha (byte 19), which should make the writer choose RGBA.
static void round_trip(const char *name, bool with_hole) {
  Picture pic;
  pic.w = 3;
  pic.h = 2;
  for (int i = 0; i < 6; i++) {
    Rgb c = palette_rgb(i * 40 + 1);
    pic.rgba.insert(pic.rgba.end(), {c.r, c.g, c.b, 255});
  }
  if (with_hole) pic.rgba[4 * 4 + 3] = 0;
  std::string path = std::string(name) + ".png", why;
  expect(write_png(path, pic, why), ("cannot write " + path + ": " + why).c_str());
  png_uint_32 format = 0;
  Picture back = read_back(path, &format);
  expect(back.w == 3 && back.h == 2 && back.rgba == pic.rgba, "pixels differ after reading back");
  // The file's alpha flag must match with_hole both ways.
  expect(((format & PNG_FORMAT_FLAG_ALPHA) != 0) == with_hole, "alpha channel where none is needed, or none where it is");
  std::remove(path.c_str());
}

int main() {
  round_trip("picture_test_opaque", false);
  round_trip("picture_test_alpha", true);
  std::string why;
  // The size check refuses the empty picture before the path is opened.
  expect(!write_png("no-such-dir/x.png", Picture{}, why), "an empty picture was written");
  Picture one{1, 1, {1, 2, 3, 255}};
  // A 1x1 picture passes the size check, so the refusal must come from fopen, with errno's message
  // in why.
  expect(!write_png("no-such-dir/x.png", one, why) && !why.empty(), "an unwritable path was not refused");
  expect(palette_rgb(15).r == 255 && palette_rgb(0).g == 0, "palette widening is off");
  return failures ? 1 : 0;
}
