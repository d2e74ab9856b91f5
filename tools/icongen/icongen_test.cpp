// Checks icongen: the icons made at build time, and those it makes of a small
// sprite drawn here, against the sprite they come from.  Every icon is the
// sprite's ink centred on a transparent square, enlarged by the largest
// whole number that fits, or point-sampled where even one to one does not
// fit; no colour is blended or invented.  The window's XPM and its
// _NET_WM_ICON pixels are the same art as the PNGs of their sizes, and a
// sprite with nothing on it is refused.
#include <allegro.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture.h"

namespace fs = std::filesystem;

namespace {

// The sizes a desktop's hicolor theme looks for.
const int SIZES[] = {16, 32, 48, 64, 128, 256};
constexpr int WINDOW_ICON_SIZE = 48;
// The _NET_WM_ICON sizes the build asks for.
const std::vector<int> NET_ICON_SIZES = {16, 32, 48, 64};

// RGBA packed as 0xRRGGBBAA; every transparent pixel is 0.
struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  std::uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
};

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Image from_rgba(int w, int h, const std::uint8_t *rgba) {
  Image img{w, h, std::vector<std::uint32_t>((size_t)w * h)};
  for (size_t i = 0; i < img.px.size(); i++) {
    const std::uint8_t *p = rgba + i * 4;
    img.px[i] = p[3] ? (std::uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3] : 0;
  }
  return img;
}

Image read_png(const fs::path &path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return {};
  return from_rgba((int)png.width, (int)png.height, rgba.data());
}

Image read_sprite(const char *path) {
  PALETTE pal;
  BITMAP *bmp = load_bitmap(path, pal);
  if (!bmp) return {};
  Picture pic = picture_from_bitmap(bmp, true);
  destroy_bitmap(bmp);
  return from_rgba(pic.w, pic.h, pic.rgba.data());
}

// The XPM as icongen writes it: one character a pixel, "#RRGGBB" or None.
Image read_xpm(const fs::path &path) {
  std::ifstream f(path);
  std::vector<std::string> strings;
  for (std::string line; std::getline(f, line);)
    if (!line.empty() && line[0] == '"') strings.push_back(line.substr(1, line.find('"', 1) - 1));
  Image img;
  int colours = 0, chars = 0;
  if (strings.empty() ||
      std::sscanf(strings[0].c_str(), "%d %d %d %d", &img.w, &img.h, &colours, &chars) != 4 ||
      chars != 1 || (int)strings.size() != 1 + colours + img.h)
    return {};
  std::map<char, std::uint32_t> key;
  for (int i = 1; i <= colours; i++) {
    const std::string &s = strings[i];
    key[s[0]] = s.substr(4) == "None" ? 0 : std::stoul(s.substr(5), nullptr, 16) << 8 | 0xFF;
  }
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++) img.px.push_back(key.at(strings[1 + colours + y].at(x)));
  return img;
}

// The icons of the _NET_WM_ICON include: "W, H," then W*H items 0xAARRGGBB,
// for each icon; comment lines start with "//".
std::vector<Image> read_net_icons(const fs::path &path) {
  std::ifstream f(path);
  std::vector<unsigned long> items;
  for (std::string line; std::getline(f, line);) {
    if (line.rfind("//", 0) == 0) continue;
    std::stringstream words(line);
    for (std::string item; std::getline(words, item, ',');)
      if (item.find_first_not_of(" ") != std::string::npos)
        items.push_back(std::stoul(item, nullptr, 0));
  }
  std::vector<Image> icons;
  for (size_t i = 0; i + 2 <= items.size();) {
    Image img{(int)items[i], (int)items[i + 1], {}};
    i += 2;
    for (int n = 0; n < img.w * img.h && i < items.size(); n++, i++) {
      const unsigned long argb = items[i];
      // As RGBA like the other readers, every transparent pixel 0.
      img.px.push_back(argb >> 24 ? (std::uint32_t)(argb << 8 | argb >> 24) : 0);
    }
    if ((int)img.px.size() != img.w * img.h) return {};
    icons.push_back(img);
  }
  return icons;
}

Box ink_of(const Image &img) {
  int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (img.at(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  return x1 < 0 ? Box{} : Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

fs::path png_path(const fs::path &dir, int size) {
  const std::string n = std::to_string(size);
  return dir / "hicolor" / (n + "x" + n) / "apps" / "zorv-tivorak.png";
}

// One icon against the sprite it was made from: a square with the sprite's
// ink centred on it (an odd pixel of margin going right or down), enlarged
// by the largest whole number that fits or, where even one to one does not
// fit, reduced to fill the square, each icon pixel taking the colour of one
// sprite pixel that it covers.
void check_icon(const Image &sprite, const Image &icon, int size) {
  SCOPED_TRACE(std::to_string(size) + " px");
  ASSERT_EQ(icon.w, size);
  ASSERT_EQ(icon.h, size);
  const Box ink = ink_of(sprite), box = ink_of(icon);
  const int longest = std::max(ink.w, ink.h);
  EXPECT_EQ(box.x, (size - box.w) / 2);
  EXPECT_EQ(box.y, (size - box.h) / 2);
  int wrong = 0;
  if (longest <= size) {
    const int k = box.w / ink.w;
    EXPECT_TRUE(k >= 1 && k * longest <= size && (k + 1) * longest > size) << "scale " << k;
    ASSERT_EQ(box.w, ink.w * k);
    ASSERT_EQ(box.h, ink.h * k);
    for (int y = 0; y < box.h; y++)
      for (int x = 0; x < box.w; x++)
        wrong += icon.at(box.x + x, box.y + y) != sprite.at(ink.x + x / k, ink.y + y / k);
  } else {
    ASSERT_EQ(box.w, ink.w * size / longest);
    ASSERT_EQ(box.h, ink.h * size / longest);
    for (int y = 0; y < box.h; y++)
      for (int x = 0; x < box.w; x++) {
        std::set<std::uint32_t> covered;
        for (int sy = y * longest / size; sy < ((y + 1) * longest + size - 1) / size; sy++)
          for (int sx = x * longest / size; sx < ((x + 1) * longest + size - 1) / size; sx++)
            covered.insert(sprite.at(ink.x + sx, ink.y + sy));
        wrong += !covered.count(icon.at(box.x + x, box.y + y));
      }
  }
  EXPECT_EQ(wrong, 0) << "icon pixels whose colour the sprite does not have there";
}

class Icons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    set_color_depth(8);
  }

  void SetUp() override {
    dir = fs::temp_directory_path() / ("icongen-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // icongen's exit status on a sprite drawn by draw, with these sizes.
  int icongen(void (*draw)(BITMAP *), const std::string &sizes) {
    BITMAP *bmp = create_bitmap(24, 24);
    clear_to_color(bmp, 0);
    draw(bmp);
    const fs::path sprite = dir / "sprite.bmp";
    EXPECT_EQ(save_bitmap(sprite.c_str(), bmp, default_palette), 0);
    destroy_bitmap(bmp);
    const std::string cmd = std::string(ZORV_ICONGEN) + " " + sprite.string() + " " +
                            (dir / "out").string() + " " + sizes + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
};

TEST_F(Icons, OfTheGameAreItsTrainSpriteKeptSharp) {
  const Image sprite = read_sprite(ZORV_ICON_SPRITE);
  ASSERT_GT(ink_of(sprite).w, 0) << "cannot read " << ZORV_ICON_SPRITE;
  for (int size : SIZES) check_icon(sprite, read_png(png_path(ZORV_ICON_DIR, size)), size);
}

// Ink of 5 by 3 away from the sprite's middle, every pixel its own colour: a
// crop, a scale or a centring that is off by one shows.  16 px is three
// times the ink with odd margins, 4 px a reduction.
TEST_F(Icons, AreCroppedScaledAndCentredFromAnyInk) {
  auto draw = [](BITMAP *bmp) {
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 5; x++) putpixel(bmp, 7 + x, 11 + y, 32 + 5 * y + x);
  };
  ASSERT_EQ(icongen(draw, "9 5,16 4 16"), 0);
  const Image sprite = read_sprite((dir / "sprite.bmp").c_str());
  for (int size : {4, 16}) check_icon(sprite, read_png(png_path(dir / "out", size)), size);
  check_icon(sprite, read_xpm(dir / "out" / "zorv-tivorak.xpm"), 9);
  const std::vector<Image> net = read_net_icons(dir / "out" / "zorv-tivorak-icons.inc");
  ASSERT_EQ(net.size(), 2u);
  check_icon(sprite, net[0], 5);
  check_icon(sprite, net[1], 16);
}

TEST_F(Icons, WindowIconsAreTheArtOfThePngsOfTheirSizes) {
  const Image xpm = read_xpm(fs::path(ZORV_ICON_DIR) / "zorv-tivorak.xpm");
  const Image png = read_png(png_path(ZORV_ICON_DIR, WINDOW_ICON_SIZE));
  ASSERT_EQ(xpm.w, WINDOW_ICON_SIZE) << "unreadable XPM";
  EXPECT_EQ(xpm.h, png.h);
  EXPECT_TRUE(xpm.px == png.px);
  const std::vector<Image> net = read_net_icons(fs::path(ZORV_ICON_DIR) / "zorv-tivorak-icons.inc");
  ASSERT_EQ(net.size(), NET_ICON_SIZES.size());
  for (size_t i = 0; i < net.size(); i++) {
    SCOPED_TRACE(std::to_string(NET_ICON_SIZES[i]) + " px");
    EXPECT_EQ(net[i].w, NET_ICON_SIZES[i]);
    EXPECT_TRUE(net[i].px == read_png(png_path(ZORV_ICON_DIR, NET_ICON_SIZES[i])).px);
  }
}

TEST_F(Icons, ASpriteWithNothingOnItIsRefused) {
  EXPECT_EQ(icongen([](BITMAP *) {}, "48 16 16"), 1);
  EXPECT_FALSE(fs::exists(dir / "out" / "zorv-tivorak.xpm"));
}

}  // namespace
