// The shipped sprite files: each loads the way the game loads it, and the
// pictures the player must tell apart are told apart -- the train's heading
// and turn lamp, and the squirrel's poses.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace {

constexpr int SIZE = 24;
using Pixels = std::vector<int>;  // SIZE * SIZE palette indices, row by row

struct Heading {
  int hdir, vdir;
};
constexpr Heading HEADINGS[] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1},
                                {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

std::string train_file(int hdir, int vdir, int turnpref) {
  return std::string("T") + "l_r"[hdir + 1] + "u_d"[vdir + 1] + "lr"[turnpref] + ".bmp";
}

const char *const DIRECTION_LETTERS = "nswe";  // up, down, left, right
const char *const POSE_SUFFIXES[] = {"s", "", "h"};  // standing, walking, dying

std::string squirrel_file(int direction, int pose) {
  return std::string("E") + DIRECTION_LETTERS[direction] + POSE_SUFFIXES[pose] + ".bmp";
}

std::vector<std::string> all_files() {
  std::vector<std::string> names;
  for (int h = -1; h <= 1; h++)
    for (int v = -1; v <= 1; v++)
      for (int t = 0; t <= 1; t++) names.push_back(train_file(h, v, t));
  for (int pose = 0; pose < 3; pose++)
    for (int d = 0; d < 4; d++) names.push_back(squirrel_file(d, pose));
  names.push_back("B.bmp");
  return names;
}

class Sprites : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    start_headless_allegro_8bit();
  }

  // The file loaded as the game loads it (no palette), as bare indices.
  static Pixels load(const std::string &name) {
    const std::string path = source_dir() + "/data/" + name;
    std::unique_ptr<BITMAP, void (*)(BITMAP *)> bmp(load_bitmap(path.c_str(), nullptr),
                                                    destroy_bitmap);
    if (!bmp) {
      ADD_FAILURE() << "cannot load " << path;
      return Pixels(SIZE * SIZE, 0);
    }
    EXPECT_EQ(bmp->w, SIZE) << name;
    EXPECT_EQ(bmp->h, SIZE) << name;
    EXPECT_EQ(bitmap_color_depth(bmp.get()), 8) << name;
    Pixels px(SIZE * SIZE, 0);
    if (bmp->w == SIZE && bmp->h == SIZE)
      for (int y = 0; y < SIZE; y++)
        for (int x = 0; x < SIZE; x++) px[y * SIZE + x] = getpixel(bmp.get(), x, y);
    return px;
  }

  // Brightness of a palette entry of the game's (default) palette.
  static int brightness(int index) {
    const RGB &c = default_palette[index];
    return 3 * c.r + 6 * c.g + c.b;
  }
};

TEST_F(Sprites, EveryFileIsA24By24PictureOnATransparentBackground) {
  for (const std::string &name : all_files()) {
    SCOPED_TRACE(name);
    const Pixels px = load(name);
    int opaque = 0, open_border = 0, border = 0;
    for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) {
        const bool ink = px[y * SIZE + x] != 0;
        opaque += ink;
        if (x == 0 || y == 0 || x == SIZE - 1 || y == SIZE - 1) {
          border++;
          open_border += !ink;
        }
      }
    for (int corner : {0, SIZE - 1, SIZE * (SIZE - 1), SIZE * SIZE - 1})
      EXPECT_EQ(px[corner], 0) << "corner " << corner << " must be transparent";
    EXPECT_GT(open_border * 2, border) << "the background must show around the figure";
    EXPECT_GE(opaque, 60) << "too little to see";
    EXPECT_LE(opaque, SIZE * SIZE * 3 / 4) << "the picture must leave the tile visible";
  }
}

// The lit lamp sits on the side the train will turn to: where the two
// variants of a heading differ, the left-turn picture is the brighter one on
// the train's left and the right-turn picture on its right.
TEST_F(Sprites, TurnLampIsLitOnTheSideOfTheTurn) {
  for (const Heading &h : HEADINGS) {
    SCOPED_TRACE(train_file(h.hdir, h.vdir, 0));
    const Pixels l = load(train_file(h.hdir, h.vdir, 0));
    const Pixels r = load(train_file(h.hdir, h.vdir, 1));
    ASSERT_TRUE(l != r) << "both turn preferences look the same";
    // The train's left, a quarter turn counter-clockwise from its heading
    // on the screen (y grows downwards).
    const double left_x = h.vdir, left_y = -h.hdir;
    int left_gain = 0, right_gain = 0;
    for (int y = 0; y < SIZE; y++)
      for (int x = 0; x < SIZE; x++) {
        const int diff = brightness(l[y * SIZE + x]) - brightness(r[y * SIZE + x]);
        const double side = (x - 11.5) * left_x + (y - 11.5) * left_y;
        if (side > 0) left_gain += diff;
        if (side < 0) right_gain -= diff;
      }
    EXPECT_GT(left_gain, 0) << "left-turn lamp not brighter on the left";
    EXPECT_GT(right_gain, 0) << "right-turn lamp not brighter on the right";
  }
}

TEST_F(Sprites, EveryHeadingAndTheWreckLookDifferent) {
  for (int t = 0; t <= 1; t++) {
    std::vector<Pixels> seen;
    for (const Heading &h : HEADINGS) seen.push_back(load(train_file(h.hdir, h.vdir, t)));
    seen.push_back(load(train_file(0, 0, t)));
    for (size_t i = 0; i < seen.size(); i++)
      for (size_t j = i + 1; j < seen.size(); j++)
        EXPECT_TRUE(seen[i] != seen[j]) << "turn " << t << ": pictures " << i << " and " << j;
  }
  EXPECT_TRUE(load("T__l.bmp") != load("T__r.bmp")) << "the wreck needs two frames to flicker";
}

TEST_F(Sprites, SquirrelPosesAndDirectionsDiffer) {
  for (int d = 0; d < 4; d++) {
    SCOPED_TRACE(DIRECTION_LETTERS[d]);
    const Pixels standing = load(squirrel_file(d, 0));
    const Pixels walking = load(squirrel_file(d, 1));
    const Pixels dying = load(squirrel_file(d, 2));
    EXPECT_TRUE(standing != walking) << "walking looks like standing";
    EXPECT_TRUE(dying != standing) << "dying looks like standing";
    EXPECT_TRUE(dying != walking) << "dying looks like walking";
    for (int e = d + 1; e < 4; e++)
      EXPECT_TRUE(standing != load(squirrel_file(e, 0))) << "looks like " << DIRECTION_LETTERS[e];
  }
}

}  // namespace
