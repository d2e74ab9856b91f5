// Measures of how well the sprites read: WCAG 2 contrast, CIEDE2000 and the
// pixel counts of the sprite figures.
#include "figures.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace figures {

namespace {

constexpr double PI = 3.14159265358979323846;

// Decodes an 8-bit sRGB channel to linear light with the WCAG 2 threshold of 0.03928: 0 gives 0
// and 255 gives ((1 + 0.055) / 1.055)^2.4 = 1.
double linear(std::uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double degrees(double rad) { return rad * 180 / PI; }
double radians(double deg) { return deg * PI / 180; }

// Hue angle in degrees, 0..360.
double hue(double b, double a) {
  // A colour with no a or b has no hue; it is pinned to 0 so that the mean hue in delta_e00 stays
  // a plain number.
  if (a == 0 && b == 0) return 0;
  // atan2 gives -180..180 degrees, so a negative angle is moved up a turn: atan2(-1, 0) is -90,
  // which becomes 270.
  const double h = degrees(std::atan2(b, a));
  return h < 0 ? h + 360 : h;
}

double pow7(double v) { return std::pow(v, 7); }

using Linear = std::array<double, 3>;

Linear to_linear(Rgb c) { return {linear(c.r), linear(c.g), linear(c.b)}; }

// Inverse of linear, with the sRGB threshold 0.0031308; clamping before rounding keeps the byte in
// 0..255, and l = 1 gives 1.055 - 0.055 = 1, so 255.
std::uint8_t encoded(double l) {
  const double c = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear sRGB.  Each
// row sums to 1, so greys are seen unchanged.
constexpr double DEUTERANOPIA[3][3] = {{0.367322, 0.860646, -0.227968},
                                       {0.280085, 0.672501, 0.047413},
                                       {-0.011820, 0.042940, 0.968881}};
constexpr double PROTANOPIA[3][3] = {{0.152286, 1.052583, -0.204868},
                                     {0.114503, 0.786281, 0.099216},
                                     {-0.003882, -0.048116, 1.051998}};

// The simulated colour, clipped to what a display can show.
Linear simulate(const Linear &c, Vision v) {
  // Normal vision needs no matrix, and its input is already in 0..1, so it is returned unclipped.
  if (v == Vision::normal) return c;
  const auto &m = v == Vision::deuteranopia ? DEUTERANOPIA : PROTANOPIA;
  Linear out;
  // Each output channel is one matrix row times the input; negative entries can leave 0..1, so
  // pure blue (0, 0, 1) gives -0.227968 for red under deuteranopia, clamped to 0.
  for (int i = 0; i < 3; i++)
    out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
  return out;
}

}  // namespace

double luminance(Rgb c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The 0.05 added to both sides keeps black from dividing by zero: white against black is 1.05 /
// 0.05 = 21. Taking max over min makes the order of a and b irrelevant.
double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Lab lab(Rgb c) { return lab(c, Vision::normal); }

Lab lab(Rgb c, Vision v) {
  // The vision is simulated before the conversion, so the Lab values describe the colour as that
  // player sees it.
  const Linear s = simulate(to_linear(c), v);
  // sRGB primaries to XYZ; each row's sum is the D65 white's component.
  const double m[3][3] = {{0.4124564, 0.3575761, 0.1804375},
                          {0.2126729, 0.7151522, 0.0721750},
                          {0.0193339, 0.1191920, 0.9503041}};
  double f[3];
  for (int i = 0; i < 3; i++) {
    const double white = m[i][0] + m[i][1] + m[i][2];
    // Dividing by the row sum scales to the white point, so linear white (1, 1, 1) gives t = 1, f
    // = 1 and Lab (100, 0, 0).
    const double t = (m[i][0] * s[0] + m[i][1] * s[1] + m[i][2] * s[2]) / white;
    const double e = 6.0 / 29;
    // Below (6/29)^3, about 0.008856, a straight line replaces the cube root and meets it at the
    // threshold, keeping f continuous near black.
    f[i] = t > e * e * e ? std::cbrt(t) : t / (3 * e * e) + 4.0 / 29;
  }
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

Rgb seen(Rgb c, Vision v) {
  const Linear s = simulate(to_linear(c), v);
  return {encoded(s[0]), encoded(s[1]), encoded(s[2])};
}

double delta_e00(Lab x, Lab y) {
  const double c_mean = (std::hypot(x.a, x.b) + std::hypot(y.a, y.b)) / 2;
  // g widens a* for low chroma: at c_mean 0 it is 0.5, and it falls towards 0 as c_mean grows well
  // past 25.
  const double g = 0.5 * (1 - std::sqrt(pow7(c_mean) / (pow7(c_mean) + pow7(25))));
  const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
  const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
  const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
  // If either colour has no chroma, its hue means nothing: the hue difference is taken as 0 and
  // the mean hue as the plain sum, which then equals the other colour's hue.
  const bool grey = c1 * c2 == 0;

  double dh = grey ? 0 : h2 - h1;
  // Wraps the hue difference into -180..180: hues 350 and 10 give -340, then 20.
  if (dh > 180) dh -= 360;
  if (dh < -180) dh += 360;
  const double d_l = y.l - x.l;
  const double d_c = c2 - c1;
  const double d_h = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));

  const double l_mean = (x.l + y.l) / 2;
  const double c_mean2 = (c1 + c2) / 2;
  double h_mean = h1 + h2;
  if (!grey) {
    // Hues more than 180 apart are averaged across 0/360: 350 and 10 sum to 360, so (360 - 360) /
    // 2 = 0; 10 and 200 sum to 210, so (210 + 360) / 2 = 285.
    if (std::fabs(h1 - h2) <= 180)
      h_mean /= 2;
    else
      h_mean = h_mean < 360 ? (h_mean + 360) / 2 : (h_mean - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
                   0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
  const double theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double r_c = 2 * std::sqrt(pow7(c_mean2) / (pow7(c_mean2) + pow7(25)));
  const double l50 = (l_mean - 50) * (l_mean - 50);
  // At a mean lightness of 50, l50 is 0 and s_l is exactly 1.
  const double s_l = 1 + 0.015 * l50 / std::sqrt(20 + l50);
  const double s_c = 1 + 0.045 * c_mean2;
  const double s_h = 1 + 0.015 * c_mean2 * t;
  const double r_t = -std::sin(radians(2 * theta)) * r_c;
  const double l = d_l / s_l, c = d_c / s_c, h = d_h / s_h;
  // Identical Lab values give 0; the r_t term couples chroma and hue differences.
  return std::sqrt(l * l + c * c + h * h + r_t * c * h);
}

double contrast_index(int a, int b) { return contrast(palette_rgb(a), palette_rgb(b)); }

double delta_e00_index(int a, int b, Vision v) {
  return delta_e00(lab(palette_rgb(a), v), lab(palette_rgb(b), v));
}

Box ink_box(BITMAP *bmp) {
  // The box starts inverted, with x0 at the width and x1 at -1, so the first opaque pixel sets all
  // four edges.
  Box box{bmp->w, bmp->h, -1, -1};
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (getpixel(bmp, x, y) != 0) {
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
  // x1 still at -1 means no opaque pixel; the default Box then has w() = -1 - 0 + 1 = 0.
  return box.x1 < 0 ? Box{} : box;
}

std::map<int, int> ink_colours(BITMAP *bmp) {
  std::map<int, int> count;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (int c = getpixel(bmp, x, y)) count[c]++;
  return count;
}

int commonest(const std::map<int, int> &colours) {
  int best = 0, most = 0;
  for (const auto &[c, n] : colours)
    if (c != OUTLINE && n > most) best = c, most = n;
  return best;
}

std::map<int, int> colours_not_in(const std::map<int, int> &a, const std::map<int, int> &b) {
  std::map<int, int> only;
  for (const auto &[c, n] : a)
    if (!b.count(c)) only[c] = n;
  return only;
}

Stride stride(BITMAP *standing, BITMAP *walking) {
  Stride s;
  for (int y = 0; y < standing->h; y++)
    for (int x = 0; x < standing->w; x++) {
      const int a = getpixel(standing, x, y), b = getpixel(walking, x, y);
      if (a == 0 && b == 0) continue;
      s.silhouette++;
      if (a != b) s.differ++;
      // Pixels transparent in both frames were skipped, so this counts pixels opaque in exactly
      // one frame; each of them also counted in differ.
      if (a == 0 || b == 0) s.moved++;
    }
  return s;
}

std::map<int, int> front_colours(BITMAP *bmp, int hdir, int vdir) {
  // The length of the heading, e.g. √2 for (1, -1), turns projections into pixel distances.
  const double norm = std::hypot(hdir, vdir);
  int furthest = INT_MIN;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++)
      if (getpixel(bmp, x, y)) furthest = std::max(furthest, hdir * x + vdir * y);
  std::map<int, int> count;
  for (int y = 0; y < bmp->h; y++)
    for (int x = 0; x < bmp->w; x++) {
      const int c = getpixel(bmp, x, y);
      // Heading east (1, 0) with the furthest opaque column at 20 counts columns 17 to 20; column
      // 16 lies exactly 4 behind and is left out.
      if (c && (furthest - (hdir * x + vdir * y)) / norm < FRONT_DEPTH) count[c]++;
    }
  return count;
}

std::vector<int> main_colours(const std::map<int, int> &colours, double share) {
  int total = 0;
  for (const auto &[c, n] : colours)
    if (c != OUTLINE) total += n;
  std::vector<int> main;
  for (const auto &[c, n] : colours)
    if (c != OUTLINE && n >= share * total) main.push_back(c);
  return main;
}

double main_contrast(const std::map<int, int> &colours, int background) {
  // Starting at 1, the lowest possible ratio, means a count with no main colour gives 1.
  double best = 1;
  for (int c : main_colours(colours)) best = std::max(best, contrast_index(c, background));
  return best;
}

Nearest nearest(const std::vector<int> &mine, const std::vector<int> &theirs, Vision v) {
  Nearest best;
  for (int c : mine)
    for (int t : theirs)
      if (double de = delta_e00_index(c, t, v); de < best.de) best = {de, c, t};
  return best;
}

}  // namespace figures
