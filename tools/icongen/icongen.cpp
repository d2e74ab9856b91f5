// icongen: the game's icons, made from a built train sprite so that they
// follow the sprite art: hicolor PNGs for the desktop, and for the game's
// window an XPM and the pixels of _NET_WM_ICON.
//
//   icongen SPRITE.bmp OUT-DIR XPM-SIZE NET-SIZES PNG-SIZE...
//
// writes OUT-DIR/hicolor/<N>x<N>/apps/zorv-tivorak.png for every PNG-SIZE,
// OUT-DIR/zorv-tivorak.xpm (XPM-SIZE square, C source as XPM is) and
// OUT-DIR/zorv-tivorak-icons.inc: for each of the comma-separated NET-SIZES
// its width, its height and its pixels as 0xAARRGGBB, rows top to bottom,
// as C array items (the layout of _NET_WM_ICON).
//
// Every icon is the sprite's ink (its opaque pixels, cropped) centred on a
// transparent square.  Where the ink fits, it is enlarged by the largest whole
// number that fits, each pixel becoming a square block.  Where it does not
// fit even once (16 px for a 24 px sprite), it is reduced: each icon pixel
// takes the sprite pixel under its centre, or where that is not ink, the
// nearest ink pixel it covers.  Either way no colour is blended or invented:
// the icons stay sharp pixel art.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "picture.h"

namespace fs = std::filesystem;

namespace {

constexpr const char *ICON_NAME = "zorv-tivorak";

struct Box {
  int x, y, w, h;
};

bool opaque_at(const Picture &p, int x, int y) {
  return p.rgba[((size_t)y * p.w + x) * 4 + 3] != 0;
}

// The smallest box around the opaque pixels; w is 0 when there are none.
Box ink_box(const Picture &p) {
  int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
  for (int y = 0; y < p.h; y++)
    for (int x = 0; x < p.w; x++)
      if (opaque_at(p, x, y)) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The sprite pixel that icon pixel x (of a row or column scaled by num/den)
// shows, inside a box of length n: the one under its centre when that is
// ink, otherwise the nearest ink pixel of the cell it covers.  So a reduction
// keeps every edge of the silhouette that reaches into a cell, and a colour
// always comes from a sprite pixel under the icon pixel.
struct Cell {
  int from, to;  // covered pixels, to exclusive
  double centre;
};

Cell cell(int x, int num, int den, int n) {
  Cell c{x * den / num, ((x + 1) * den + num - 1) / num, (2.0 * x + 1) * den / (2.0 * num)};
  // Clamped for an ink so thin that it shrinks to less than a pixel.
  c.from = std::min(c.from, n - 1);
  c.to = std::clamp(c.to, c.from + 1, n);
  return c;
}

const std::uint8_t *shown(const Picture &src, Box box, Cell cx, Cell cy) {
  const std::uint8_t *best = nullptr;
  double nearest = 0;
  for (int y = cy.from; y < cy.to; y++)
    for (int x = cx.from; x < cx.to; x++) {
      const std::uint8_t *p = &src.rgba[((size_t)(box.y + y) * src.w + box.x + x) * 4];
      const double dx = x + 0.5 - cx.centre, dy = y + 0.5 - cy.centre, d = dx * dx + dy * dy;
      if (!best || (p[3] && (!best[3] || d < nearest))) best = p, nearest = d;
    }
  return best;
}

// The part of src inside box, scaled by num/den, placed centred on a
// transparent square.
Picture icon_from(const Picture &src, Box box, int num, int den, int size) {
  const int w = std::max(1, box.w * num / den), h = std::max(1, box.h * num / den);
  const int ox = (size - w) / 2, oy = (size - h) / 2;
  Picture out;
  out.w = out.h = size;
  out.rgba.assign((size_t)size * size * 4, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      std::copy_n(shown(src, box, cell(x, num, den, box.w), cell(y, num, den, box.h)), 4,
                  &out.rgba[((size_t)(oy + y) * size + ox + x) * 4]);
  return out;
}

Picture make_icon(const Picture &sprite, Box ink, int size) {
  const int longest = std::max(ink.w, ink.h);
  if (longest <= size) return icon_from(sprite, ink, size / longest, 1, size);
  return icon_from(sprite, ink, size, longest, size);
}

// XPM keys for the colours; ' ' is kept for transparent pixels, and quotes
// and backslashes are left out so that the rows need no escapes.
constexpr std::string_view XPM_KEYS =
    ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "+@$%&*=-;:>,</()[]{}!~^|`'_?";

bool write_xpm(const std::string &path, const Picture &pic, std::string &why) {
  std::map<std::uint32_t, char> keys;  // RGB -> key, in order of colour value
  for (size_t i = 0; i < pic.rgba.size(); i += 4)
    if (pic.rgba[i + 3] != 0)
      keys[(std::uint32_t)pic.rgba[i] << 16 | pic.rgba[i + 1] << 8 | pic.rgba[i + 2]] = 0;
  if (keys.size() > XPM_KEYS.size()) {
    why = "more colours than XPM keys";
    return false;
  }
  size_t n = 0;
  for (auto &[rgb, key] : keys) key = XPM_KEYS[n++];

  std::ofstream f(path, std::ios::binary);
  f << "/* XPM */\n/* Made by icongen from the train sprite; do not edit. */\n"
    << "static const char *zorv_tivorak_xpm[] = {\n"
    << '"' << pic.w << ' ' << pic.h << ' ' << keys.size() + 1 << " 1\",\n"
    << "\"  c None\",\n";
  for (const auto &[rgb, key] : keys) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X", (unsigned)rgb);
    f << '"' << key << " c #" << hex << "\",\n";
  }
  for (int y = 0; y < pic.h; y++) {
    f << '"';
    for (int x = 0; x < pic.w; x++) {
      const std::uint8_t *p = &pic.rgba[((size_t)y * pic.w + x) * 4];
      f << (p[3] ? keys[(std::uint32_t)p[0] << 16 | p[1] << 8 | p[2]] : ' ');
    }
    f << (y + 1 < pic.h ? "\",\n" : "\"\n");
  }
  f << "};\n";
  f.close();
  if (!f) {
    why = "cannot write it";
    return false;
  }
  return true;
}

bool write_net_icons(const std::string &path, const std::vector<Picture> &icons,
                     std::string &why) {
  std::ofstream f(path, std::ios::binary);
  f << "// Made by icongen from the train sprite; do not edit.\n"
    << "// _NET_WM_ICON: width, height, then the pixels as 0xAARRGGBB.\n";
  for (const Picture &pic : icons) {
    f << pic.w << ", " << pic.h << ",\n";
    for (int y = 0; y < pic.h; y++) {
      for (int x = 0; x < pic.w; x++) {
        const std::uint8_t *p = &pic.rgba[((size_t)y * pic.w + x) * 4];
        char item[16];
        std::snprintf(item, sizeof item, "0x%02X%02X%02X%02X,", p[3], p[0], p[1], p[2]);
        f << item << (x + 1 < pic.w ? " " : "\n");
      }
    }
  }
  f.close();
  if (!f) {
    why = "cannot write it";
    return false;
  }
  return true;
}

int size_arg(const char *s) {
  char *end = nullptr;
  long v = std::strtol(s, &end, 10);
  return (*s && !*end && v >= 1 && v <= 1024) ? (int)v : 0;
}

int fail(const std::string &what) {
  std::fprintf(stderr, "icongen: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: icongen SPRITE.bmp OUT-DIR XPM-SIZE NET-SIZES PNG-SIZE...\n");
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return fail(allegro_error);
  set_color_depth(8);
  PALETTE pal;
  BITMAP *bmp = load_bitmap(argv[1], pal);
  if (!bmp) return fail(std::string("cannot read ") + argv[1]);
  const Picture sprite = picture_from_bitmap(bmp, true);
  destroy_bitmap(bmp);
  const Box ink = ink_box(sprite);
  if (ink.w == 0) return fail(std::string(argv[1]) + " has no opaque pixel");

  const fs::path out = argv[2];
  std::string why;
  const int xpm_size = size_arg(argv[3]);
  if (!xpm_size) return fail(std::string("bad size ") + argv[3]);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) return fail(out.string() + ": " + ec.message());
  const std::string xpm = (out / (std::string(ICON_NAME) + ".xpm")).string();
  if (!write_xpm(xpm, make_icon(sprite, ink, xpm_size), why)) return fail(xpm + ": " + why);

  std::vector<Picture> net_icons;
  std::stringstream net_sizes(argv[4]);
  for (std::string item; std::getline(net_sizes, item, ',');) {
    const int size = size_arg(item.c_str());
    if (!size) return fail(std::string("bad size ") + item);
    net_icons.push_back(make_icon(sprite, ink, size));
  }
  const std::string net = (out / (std::string(ICON_NAME) + "-icons.inc")).string();
  if (!write_net_icons(net, net_icons, why)) return fail(net + ": " + why);

  for (int i = 5; i < argc; i++) {
    const int size = size_arg(argv[i]);
    if (!size) return fail(std::string("bad size ") + argv[i]);
    const std::string n = std::to_string(size);
    const fs::path dir = out / "hicolor" / (n + "x" + n) / "apps";
    fs::create_directories(dir, ec);
    if (ec) return fail(dir.string() + ": " + ec.message());
    const std::string png = (dir / (std::string(ICON_NAME) + ".png")).string();
    if (!write_png(png, make_icon(sprite, ink, size), why)) return fail(png + ": " + why);
  }
  return 0;
}
