// Measures of how well the sprites read at 1x: colour differences, the ink
// of a sprite, the front of the train and the stride of a walking squirrel.
// What each figure means is written out in art/sprites/README.md.
#pragma once
#include <allegro.h>

#include <map>
#include <vector>

#include "picture.h"

namespace figures {

// The black outline that rims every sprite (index 0 is transparent, so the
// outline takes the palette's other black).  It marks no part of a sprite.
constexpr int OUTLINE = 16;

// WCAG 2 relative luminance of an 8-bit sRGB colour, 0 (black) to 1 (white).
double luminance(Rgb c);

// WCAG 2 contrast ratio of two colours: 1 (the same luminance) to 21.
double contrast(Rgb a, Rgb b);

// CIELAB under the D65 white point, from sRGB.
struct Lab {
  double l, a, b;
};
Lab lab(Rgb c);

// CIEDE2000 colour difference (kL = kC = kH = 1).  About 1 is the least
// difference an eye sees side by side; 10 and more reads as another colour.
double delta_e00(Lab x, Lab y);

// How a colour is seen: with normal colour vision, or by a player without
// the green-sensitive (deuteranopia) or red-sensitive (protanopia) cones.
// The two are simulated with the matrices of Machado, Oliveira and Fernandes
// (2009) at severity 1.0, applied to linear sRGB and clipped to 0..1.
enum class Vision { normal, deuteranopia, protanopia };

// CIELAB of an sRGB colour as seen with the given vision.
Lab lab(Rgb c, Vision v);

// The colour a simulated player sees, back in 8-bit sRGB (for pictures).
Rgb seen(Rgb c, Vision v);

// The same for two palette indices of the library's default palette.
double contrast_index(int a, int b);
double delta_e00_index(int a, int b, Vision v = Vision::normal);

// Inclusive box of the opaque pixels (index other than 0); w and h are 0
// when there are none.
struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  int w() const { return x1 - x0 + 1; }
  int h() const { return y1 - y0 + 1; }
};
Box ink_box(BITMAP *bmp);

// How many pixels of each palette index, the transparent 0 left out.
std::map<int, int> ink_colours(BITMAP *bmp);

// The commonest index of a colour count, the outline left out (the lowest
// index among equals); 0 when nothing but outline is left.
int commonest(const std::map<int, int> &colours);

// The colours of a that b does not have, with a's counts.
std::map<int, int> colours_not_in(const std::map<int, int> &a, const std::map<int, int> &b);

// The stride between a standing and a walking frame.  Of the pixels opaque
// in either frame (the union of the silhouettes): those whose index differs,
// an opaque pixel against a transparent one included; and, of those, the
// ones opaque in one frame only, where the outline itself moves.
struct Stride {
  int differ = 0, moved = 0, silhouette = 0;
  double share() const { return silhouette ? double(differ) / silhouette : 0; }
  double moved_share() const { return silhouette ? double(moved) / silhouette : 0; }
};
Stride stride(BITMAP *standing, BITMAP *walking);

// Depth, in pixels along the heading, of the front of the train.
constexpr double FRONT_DEPTH = 4;
// A main colour of a picture (or of the front of one) covers at least this
// share of its pixels, the outline left out.
constexpr double MAIN_SHARE = 0.25;

// The front of a sprite heading (hdir, vdir), screen y downwards: its
// opaque pixels whose reach along the heading, (hdir x + vdir y) / |heading|,
// is less than FRONT_DEPTH short of the furthest one.  The back is the same
// for the opposite heading.  Per palette index, how many such pixels.
std::map<int, int> front_colours(BITMAP *bmp, int hdir, int vdir);

// The colours of a colour count, other than the outline, that cover at
// least the given share of its pixels that are not outline.
std::vector<int> main_colours(const std::map<int, int> &colours, double share = MAIN_SHARE);

// How well a picture, or the front of one, stands out against a background:
// the highest contrast ratio against it of its main colours.  A small two-
// tone sprite can stand out on light and on dark ground where no single
// colour could.
double main_contrast(const std::map<int, int> &colours, int background);

// Of two sets of colours, the pair that is nearest in colour difference as
// seen with the given vision.
struct Nearest {
  double de = 1e9;
  int mine = 0, theirs = 0;
};
Nearest nearest(const std::vector<int> &mine, const std::vector<int> &theirs,
                Vision v = Vision::normal);

}  // namespace figures
