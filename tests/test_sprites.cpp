// The shipped sprite files: each loads the way the game loads it, and the
// pictures the player must tell apart are told apart -- the train's heading
// and turn lamp, and the squirrel's poses.  Then the measures behind the
// sprite figures that spritereport checks (tools/spritebuild/figures.h):
// colour differences against published reference values, pixel counts on
// small drawn fixtures.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "pixels.h"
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

// The pause banner and TIME OVER are written in yellow 14 over the view;
// the end-to-end tests find them by that colour, so no sprite may use it.
TEST_F(Sprites, NoSpriteUsesTheYellowOfTheTexts) {
  constexpr int TEXT_YELLOW = 14;
  for (const std::string &name : all_files()) {
    const Pixels px = load(name);
    EXPECT_EQ(std::count(px.begin(), px.end(), TEXT_YELLOW), 0) << name;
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

// --- The measures of the sprite figures ---------------------------------------

using namespace figures;

// CIEDE2000 test pairs published with the formula's implementation notes
// (Sharma, Wu and Dalal, 2005), among them the hue-angle wrap-around.
TEST(ColourDifference, Ciede2000MatchesPublishedPairs) {
  struct Pair {
    Lab x, y;
    double de;
  };
  const Pair pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
      {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
      {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
  };
  for (const Pair &p : pairs) {
    SCOPED_TRACE(::testing::Message() << "expected " << p.de);
    EXPECT_NEAR(delta_e00(p.x, p.y), p.de, 1e-4);
    EXPECT_NEAR(delta_e00(p.y, p.x), p.de, 1e-4);  // the order does not matter
  }
  EXPECT_EQ(delta_e00({40, 10, -5}, {40, 10, -5}), 0);
}

// Reference CIELAB (D65) of sRGB colours.
TEST(ColourDifference, LabOfSrgbColours) {
  struct Case {
    Rgb rgb;
    Lab lab;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{255, 255, 255}, {100, 0, 0}},
      {{255, 0, 0}, {53.24, 80.09, 67.20}},
      {{0, 0, 255}, {32.30, 79.19, -107.86}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.rgb.r) << "," << int(c.rgb.g) << "," << int(c.rgb.b));
    const Lab l = lab(c.rgb);
    EXPECT_NEAR(l.l, c.lab.l, 0.01);
    EXPECT_NEAR(l.a, c.lab.a, 0.01);
    EXPECT_NEAR(l.b, c.lab.b, 0.01);
  }
}

TEST(ColourContrast, WcagRatios) {
  const Rgb black{0, 0, 0}, white{255, 255, 255}, grey{0x76, 0x76, 0x76};
  EXPECT_DOUBLE_EQ(contrast(black, white), 21);
  EXPECT_DOUBLE_EQ(contrast(white, black), 21);
  EXPECT_DOUBLE_EQ(contrast(grey, grey), 1);
  // #767676 on white: 4.54:1, the usual example of a grey just dark enough
  // for body text.
  EXPECT_NEAR(contrast(grey, white), 4.54, 0.005);
  // Palette indices go through the default palette: 0 black, 15 white.
  EXPECT_DOUBLE_EQ(contrast_index(0, 15), 21);
  EXPECT_DOUBLE_EQ(delta_e00_index(4, 4), 0);
}

// The old green acorn (2) against the orange fur (42), as the review measured
// it: far apart with normal vision, nearly merged without green or red cones.
TEST(ColourVision, OldAcornAgainstFurAsMeasuredInTheReview) {
  EXPECT_NEAR(delta_e00_index(2, 42), 57.4, 0.05);
  EXPECT_NEAR(delta_e00_index(2, 42, Vision::deuteranopia), 10.7, 0.05);
  EXPECT_NEAR(delta_e00_index(2, 42, Vision::protanopia), 3.1, 0.05);
}

// Dichromats lose the red-green axis only: greys look the same to them, and
// blue stays far from yellow.  A protanope, without the red-sensitive cones,
// sees red darker than a deuteranope does.
TEST(ColourVision, SimulationKeepsGreysAndTheBlueYellowAxis) {
  const Rgb greys[] = {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}};
  for (Vision v : {Vision::deuteranopia, Vision::protanopia}) {
    SCOPED_TRACE(v == Vision::deuteranopia ? "deuteranopia" : "protanopia");
    for (const Rgb &g : greys) {
      EXPECT_LT(delta_e00(lab(g, v), lab(g)), 0.01) << int(g.r);
      EXPECT_EQ(seen(g, v).r, g.r);
      EXPECT_EQ(seen(g, v).b, g.b);
    }
    EXPECT_GT(delta_e00_index(1, 44, v), 50);  // blue, yellow
    EXPECT_LT(delta_e00_index(40, 48, v), delta_e00_index(40, 48) / 2);  // red, green
  }
  EXPECT_LT(lab({255, 0, 0}, Vision::protanopia).l, lab({255, 0, 0}, Vision::deuteranopia).l - 10);
}

// The picture of a simulated colour is the colour the figures measure, to
// within the rounding to 8 bits; red turns an olive with no blue in it.
TEST(ColourVision, SeenColourMatchesTheMeasuredOne) {
  for (Vision v : {Vision::normal, Vision::deuteranopia, Vision::protanopia})
    for (int index : {1, 2, 4, 7, 9, 12, 40, 42, 44, 74, 120}) {
      SCOPED_TRACE(::testing::Message() << "index " << index << " vision " << int(v));
      EXPECT_LT(delta_e00(lab(seen(palette_rgb(index), v)), lab(palette_rgb(index), v)), 0.5);
    }
  const Rgb red = seen({255, 0, 0}, Vision::deuteranopia);
  EXPECT_NEAR(red.r, red.g, 25);
  EXPECT_EQ(red.b, 0);
  EXPECT_EQ(seen({255, 0, 0}, Vision::normal).r, 255);
}

// The main colour is the commonest but the outline, the lowest index among
// equals; the front-view colours are those one count has and the other lacks.
TEST(ColourCounts, CommonestAndColoursNotIn) {
  EXPECT_EQ(commonest({{OUTLINE, 100}, {42, 30}, {6, 30}, {2, 5}}), 6);
  EXPECT_EQ(commonest({{OUTLINE, 100}, {42, 31}, {6, 30}}), 42);
  EXPECT_EQ(commonest({{OUTLINE, 100}}), 0);
  EXPECT_EQ(commonest({}), 0);
  EXPECT_EQ(colours_not_in({{15, 8}, {91, 20}, {42, 50}}, {{42, 1}, {6, 3}}),
            (std::map<int, int>{{15, 8}, {91, 20}}));
  EXPECT_TRUE(colours_not_in({{42, 5}}, {{42, 9}}).empty());
}

class SpriteFigures : public ::testing::Test {
 protected:
  void SetUp() override { pixels::init_library(); }
  static pixels::Bitmap blank() { return pixels::make_bitmap(24, 24, 0); }
};

TEST_F(SpriteFigures, InkBoxIsTheBoxOfOpaquePixels) {
  pixels::Bitmap b = blank();
  EXPECT_EQ(ink_box(b.get()).w(), 0);
  EXPECT_EQ(ink_box(b.get()).h(), 0);
  putpixel(b.get(), 7, 5, OUTLINE);
  putpixel(b.get(), 16, 17, 2);
  putpixel(b.get(), 10, 10, 42);
  const Box box = ink_box(b.get());
  EXPECT_EQ(box.x0, 7);
  EXPECT_EQ(box.y0, 5);
  EXPECT_EQ(box.w(), 10);
  EXPECT_EQ(box.h(), 13);
  EXPECT_EQ(ink_colours(b.get()), (std::map<int, int>{{2, 1}, {16, 1}, {42, 1}}));
}

// A 4 by 4 square that steps one pixel right and has one pixel recoloured:
// the union is 4 rows of 5; the column left behind and the column entered
// (4 + 4) moved, and with the recoloured pixel 9 differ.
TEST_F(SpriteFigures, StrideCountsTheUnionOfBothSilhouettes) {
  pixels::Bitmap standing = blank(), walking = blank();
  rectfill(standing.get(), 2, 2, 5, 5, 42);
  rectfill(walking.get(), 3, 2, 6, 5, 42);
  putpixel(walking.get(), 4, 3, 6);
  const Stride s = stride(standing.get(), walking.get());
  EXPECT_EQ(s.silhouette, 20);
  EXPECT_EQ(s.differ, 9);
  EXPECT_EQ(s.moved, 8);
  EXPECT_DOUBLE_EQ(s.share(), 0.45);
  EXPECT_DOUBLE_EQ(s.moved_share(), 0.4);
  const Stride none = stride(standing.get(), standing.get());
  EXPECT_EQ(none.differ, 0);
  EXPECT_EQ(none.share(), 0);
}

// A 16 by 16 square (4..19 both ways) whose four edges have colours of
// their own: the front of each heading is the edge it runs towards.  The
// straight fronts are 4 columns or rows; a diagonal front takes the pixels
// less than 4 px (measured along the diagonal) behind the leading corner:
// x - y >= 10 for north-east, 6 + 5 + 4 + 3 + 2 + 1 pixels.
TEST_F(SpriteFigures, FrontIsWhereTheHeadingLeads) {
  pixels::Bitmap b = blank();
  rectfill(b.get(), 4, 4, 19, 19, 1);
  rectfill(b.get(), 4, 4, 19, 7, 11);    // top: north
  rectfill(b.get(), 4, 16, 19, 19, 12);  // bottom: south
  rectfill(b.get(), 16, 8, 19, 15, 13);  // right: east
  rectfill(b.get(), 4, 8, 7, 15, 14);    // left: west
  EXPECT_EQ(front_colours(b.get(), 0, -1), (std::map<int, int>{{11, 64}}));
  EXPECT_EQ(front_colours(b.get(), 0, 1), (std::map<int, int>{{12, 64}}));
  EXPECT_EQ(front_colours(b.get(), 1, 0), (std::map<int, int>{{11, 16}, {12, 16}, {13, 32}}));
  EXPECT_EQ(front_colours(b.get(), -1, 0), (std::map<int, int>{{11, 16}, {12, 16}, {14, 32}}));
  // North-east: the 21 pixels near the top-right corner, all on the top edge
  // or the right edge.
  std::map<int, int> ne = front_colours(b.get(), 1, -1);
  EXPECT_EQ(ne[11] + ne[13], 21);
  EXPECT_EQ(ne.size(), 2u);
  // South-west mirrors it at the bottom-left.
  std::map<int, int> sw = front_colours(b.get(), -1, 1);
  EXPECT_EQ(sw[12] + sw[14], 21);
  EXPECT_EQ(sw.size(), 2u);
  EXPECT_TRUE(front_colours(blank().get(), 1, 0).empty());
}

// The outline marks no part of a sprite, and a colour of a few pixels does
// not make a front stand out.
TEST_F(SpriteFigures, FrontContrastComesFromItsMainColours) {
  // Yellow 14 and dark grey 21 stripes inside a black outline.
  const std::map<int, int> striped{{OUTLINE, 100}, {14, 30}, {21, 10}};
  EXPECT_EQ(main_colours(striped), (std::vector<int>{14, 21}));
  // On light grey 7 only the dark stripes stand out, on black only yellow.
  EXPECT_DOUBLE_EQ(main_contrast(striped, 7), contrast_index(21, 7));
  EXPECT_DOUBLE_EQ(main_contrast(striped, 0), contrast_index(14, 0));
  // Too few dark pixels to count: against light grey nothing is left but
  // yellow, which the black outline does not rescue.
  const std::map<int, int> thin{{OUTLINE, 100}, {14, 40}, {21, 5}};
  EXPECT_EQ(main_colours(thin), (std::vector<int>{14}));
  EXPECT_LT(main_contrast(thin, 7), 3);
  EXPECT_DOUBLE_EQ(main_contrast(thin, 7), contrast_index(14, 7));
  // A front of outline only has no colour of its own.
  EXPECT_DOUBLE_EQ(main_contrast({{OUTLINE, 20}}, 7), 1);
  // A lower share takes in the smaller colours too: 5 of 45 is 11 %.
  EXPECT_EQ(main_colours(thin, 0.10), (std::vector<int>{14, 21}));
  EXPECT_EQ(main_colours(thin, 0.12), (std::vector<int>{14}));
}

// The nearest pair of two colour sets, under each vision: the old jade
// acorn (74) is far from the cream belly (91) and the orange fur (42) with
// normal vision, but a protanope sees it nearly in the belly's cream.
TEST(ColourVision, NearestPairOfTwoColourSets) {
  const Nearest normal = nearest({74, 1}, {42, 91});
  EXPECT_GT(normal.de, 20);
  const Nearest protan = nearest({74, 1}, {42, 91}, Vision::protanopia);
  EXPECT_EQ(protan.mine, 74);
  EXPECT_EQ(protan.theirs, 91);
  EXPECT_LT(protan.de, 5);
  EXPECT_DOUBLE_EQ(protan.de, delta_e00_index(74, 91, Vision::protanopia));
  EXPECT_DOUBLE_EQ(nearest({5}, {5, 9}).de, 0);
}

}  // namespace
