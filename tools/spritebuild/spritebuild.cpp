// Builds the game's 31 sprite BMPs from the text art in art/sprites.
//
//   spritebuild <art-dir> <out-dir>
//
// <art-dir>/legend.txt maps art characters to palette indices; every other
// art file is 24 lines of 24 characters ('#' lines are comments).  Rotated and
// mirrored views are made here from fewer drawings, and the train's turn
// lamps are lit or dimmed per sprite.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SIZE = 24;
using Image = std::array<std::array<std::uint8_t, SIZE>, SIZE>;  // [y][x]
using Art = std::vector<std::string>;                            // SIZE rows

// Which of the two turn lamps of the train is lit.
enum class Lamp { none, left, right };

// Art characters of the left and the right turn lamp (core, glow, rim).
// The legend gives each of them two indices: lit and dark.
constexpr std::string_view LEFT_LAMP = "Ll<";
constexpr std::string_view RIGHT_LAMP = "Rr>";

struct Ink {
  int lit;
  int dark;
};

struct Sprite {
  const char *file;
  const char *art;
  int quarter_turns;  // counter-clockwise, applied after the mirror
  bool mirror;        // left-right
  Lamp lamp;
};

// Two drawings of the train (heading east and north-east) turned a quarter
// at a time give all eight headings; turning keeps left lamps on the left.
const Sprite sprites[] = {
    {"Tlul.bmp", "train-northeast.txt", 1, false, Lamp::left},
    {"Tlur.bmp", "train-northeast.txt", 1, false, Lamp::right},
    {"Tl_l.bmp", "train-east.txt", 2, false, Lamp::left},
    {"Tl_r.bmp", "train-east.txt", 2, false, Lamp::right},
    {"Tldl.bmp", "train-northeast.txt", 2, false, Lamp::left},
    {"Tldr.bmp", "train-northeast.txt", 2, false, Lamp::right},
    {"T_ul.bmp", "train-east.txt", 1, false, Lamp::left},
    {"T_ur.bmp", "train-east.txt", 1, false, Lamp::right},
    {"T__l.bmp", "wreck-1.txt", 0, false, Lamp::none},
    {"T__r.bmp", "wreck-2.txt", 0, false, Lamp::none},
    {"T_dl.bmp", "train-east.txt", 3, false, Lamp::left},
    {"T_dr.bmp", "train-east.txt", 3, false, Lamp::right},
    {"Trul.bmp", "train-northeast.txt", 0, false, Lamp::left},
    {"Trur.bmp", "train-northeast.txt", 0, false, Lamp::right},
    {"Tr_l.bmp", "train-east.txt", 0, false, Lamp::left},
    {"Tr_r.bmp", "train-east.txt", 0, false, Lamp::right},
    {"Trdl.bmp", "train-northeast.txt", 3, false, Lamp::left},
    {"Trdr.bmp", "train-northeast.txt", 3, false, Lamp::right},
    // Squirrels: side views facing east, mirrored for west; front and back
    // views for south and north.
    {"Ens.bmp", "squirrel-north-standing.txt", 0, false, Lamp::none},
    {"Ess.bmp", "squirrel-south-standing.txt", 0, false, Lamp::none},
    {"Ews.bmp", "squirrel-east-standing.txt", 0, true, Lamp::none},
    {"Ees.bmp", "squirrel-east-standing.txt", 0, false, Lamp::none},
    {"En.bmp", "squirrel-north-walking.txt", 0, false, Lamp::none},
    {"Es.bmp", "squirrel-south-walking.txt", 0, false, Lamp::none},
    {"Ew.bmp", "squirrel-east-walking.txt", 0, true, Lamp::none},
    {"Ee.bmp", "squirrel-east-walking.txt", 0, false, Lamp::none},
    {"Enh.bmp", "squirrel-north-dying.txt", 0, false, Lamp::none},
    {"Esh.bmp", "squirrel-south-dying.txt", 0, false, Lamp::none},
    {"Ewh.bmp", "squirrel-east-dying.txt", 0, true, Lamp::none},
    {"Eeh.bmp", "squirrel-east-dying.txt", 0, false, Lamp::none},
    {"B.bmp", "acorn.txt", 0, false, Lamp::none},
};

[[noreturn]] void fail(const std::string &msg) { throw std::runtime_error(msg); }

std::vector<std::string> read_lines(const fs::path &path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// legend.txt: "<char> <index> [<dark index>] [description]" per line.
std::map<char, Ink> read_legend(const fs::path &path) {
  std::map<char, Ink> legend;
  int number = 0;
  for (const std::string &line : read_lines(path)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path.string() + ":" + std::to_string(number);
    std::istringstream fields(line.substr(1));
    Ink ink{-1, -1};
    if (line.size() < 2 || line[1] != ' ' || !(fields >> ink.lit)) fail(where + ": expected '<char> <index>'");
    if (!(fields >> ink.dark)) ink.dark = ink.lit;
    if (ink.lit < 0 || ink.lit > 255 || ink.dark < 0 || ink.dark > 255) fail(where + ": index out of 0..255");
    if (legend.count(line[0])) fail(where + ": '" + line.substr(0, 1) + "' defined twice");
    legend[line[0]] = ink;
  }
  return legend;
}

Art read_art(const fs::path &path) {
  Art art;
  for (const std::string &line : read_lines(path))
    if (line.empty() || line[0] != '#') art.push_back(line);
  if (art.size() != SIZE) fail(path.string() + ": expected 24 art lines");
  for (const std::string &row : art)
    if (row.size() != SIZE) fail(path.string() + ": art line '" + row + "' is not 24 characters");
  return art;
}

bool lit(char c, Lamp lamp) {
  return (lamp == Lamp::left && LEFT_LAMP.find(c) != std::string_view::npos) ||
         (lamp == Lamp::right && RIGHT_LAMP.find(c) != std::string_view::npos);
}

Image paint(const Art &art, const std::map<char, Ink> &legend, Lamp lamp, const std::string &name) {
  Image img{};
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) {
      char c = art[y][x];
      auto ink = legend.find(c);
      if (ink == legend.end()) fail(name + ": character '" + std::string(1, c) + "' is not in the legend");
      img[y][x] = static_cast<std::uint8_t>(lit(c, lamp) ? ink->second.lit : ink->second.dark);
    }
  return img;
}

Image mirrored(const Image &src) {
  Image out{};
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) out[y][x] = src[y][SIZE - 1 - x];
  return out;
}

// A quarter turn counter-clockwise on the screen: east becomes north.
Image turned(const Image &src) {
  Image out{};
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) out[y][x] = src[x][SIZE - 1 - y];
  return out;
}

void put16(std::string &s, unsigned v) {
  s += char(v & 0xff);
  s += char((v >> 8) & 0xff);
}

void put32(std::string &s, unsigned v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

// An uncompressed 8-bit Windows BMP with the default palette, 6-bit
// channels widened to 8 bits the way Allegro widens them.
std::string bmp_bytes(const Image &img) {
  const unsigned header = 14 + 40 + 256 * 4;
  const unsigned pixels = SIZE * SIZE;  // rows of 24 bytes need no padding
  std::string s;
  s += "BM";
  put32(s, header + pixels);
  put32(s, 0);
  put32(s, header);
  put32(s, 40);
  put32(s, SIZE);
  put32(s, SIZE);  // positive height: rows stored bottom-up
  put16(s, 1);
  put16(s, 8);
  put32(s, 0);  // BI_RGB
  put32(s, pixels);
  put32(s, 2835);  // 72 dpi
  put32(s, 2835);
  put32(s, 256);
  put32(s, 0);
  auto wide = [](int v) { return char((v * 255 + 31) / 63); };
  for (const RGB &c : default_palette) {
    s += wide(c.b);
    s += wide(c.g);
    s += wide(c.r);
    s += '\0';
  }
  for (int y = SIZE - 1; y >= 0; --y)
    for (int x = 0; x < SIZE; ++x) s += char(img[y][x]);
  return s;
}

void build(const fs::path &art_dir, const fs::path &out_dir) {
  const auto legend = read_legend(art_dir / "legend.txt");
  fs::create_directories(out_dir);
  for (const Sprite &sp : sprites) {
    Image img = paint(read_art(art_dir / sp.art), legend, sp.lamp, sp.art);
    if (sp.mirror) img = mirrored(img);
    for (int i = 0; i < sp.quarter_turns; ++i) img = turned(img);
    std::ofstream out(out_dir / sp.file, std::ios::binary);
    out << bmp_bytes(img);
    if (!out.flush()) fail("cannot write " + (out_dir / sp.file).string());
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: spritebuild <art-dir> <out-dir>\n");
    return 2;
  }
  try {
    build(argv[1], argv[2]);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "spritebuild: %s\n", e.what());
    return 1;
  }
  return 0;
}
