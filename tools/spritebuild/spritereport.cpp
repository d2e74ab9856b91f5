// Measures the shipped sprites, loaded by the game's own code, prints every
// figure beside its floor and fails when one is missed; with --sheet it also
// draws the contact sheet (sheet.cpp).
//
//   spritereport <game-dir> [--sheet <png>]
//
// <game-dir> holds data/.  The figures are defined in art/sprites/README.md.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "colors.h"
#include "figures.h"
#include "font.h"
#include "images.h"
#include "picture.h"
#include "sheet.h"
#include "views.h"

namespace {

using namespace figures;

// The floors.  "Clearly apart" for two colours is a CIEDE2000 difference of
// 20: far past the 2 or so at which two flat colours merely look unequal.
constexpr int ACORN_MAX_W = 12, ACORN_MAX_H = 14;
constexpr double APART = 20;
constexpr double MIN_CONTRAST = 3;
constexpr double MIN_STRIDE = 0.20;
// Our own floor on top: a walk must move the outline, not only recolour
// the inside, for at 1x the outline is what the eye follows.
constexpr double MIN_MOVED = 0.10;
// A walk is a stride, not a change of size: the ink widths of the standing
// and the walking picture at most this far apart.
constexpr int MAX_WIDTH_APART = 2;
// Under simulated red-green colour blindness the acorn stays clearly apart
// from the fur, and the train's body from the track under it (a lower floor:
// the train is much larger and rimmed in black).
constexpr double APART_TRAIN_TRACK = 15;
// A colour that covers this share of a picture's ink, the outline left out,
// is large enough to be taken for the picture's colour.
constexpr double COVERS = 0.10;
// Horizontal track carries at least twice the ink of the open-ground dot
// drawn in the same colour, and -- our own floor -- as much as vertical
// track: a track of uneven weight reads as two kinds of track.
constexpr double MIN_TRACK_OVER_DOT = 2;

int missed = 0;

const char *verdict(bool ok) {
  if (!ok) missed++;
  return ok ? "" : "  << FLOOR MISSED";
}

// Both themes' view backgrounds, then both track colours.
std::vector<int> backdrops() {
  return {themes[0].view_bg, themes[1].view_bg, themes[0].view_color, themes[1].view_color};
}

// What an acorn is seen against: in each theme the view it flies over, the
// track in it, and the frame's background, where the legend shows it.
struct Backdrop {
  const char *what;
  int colour, theme;
};
std::vector<Backdrop> acorn_backdrops() {
  std::vector<Backdrop> all;
  for (int t = 0; t < 2; t++) {
    all.push_back({"view bg", themes[t].view_bg, t});
    all.push_back({"track", themes[t].view_color, t});
    all.push_back({"frame bg", themes[t].status_bg, t});
  }
  return all;
}

std::vector<int> indices(const std::map<int, int> &colours) {
  std::vector<int> list;
  for (const auto &[c, n] : colours) list.push_back(c);
  return list;
}

std::string index_list(const std::vector<int> &list) {
  std::string s;
  for (int c : list) {
    if (!s.empty()) s += ' ';
    s += std::to_string(c);
  }
  return s;
}

std::string colour_list(const std::map<int, int> &colours) {
  std::string s;
  for (const auto &[c, n] : colours) s += std::to_string(c) + ":" + std::to_string(n) + " ";
  return s;
}

// The colour counts of several pictures added up.
std::map<int, int> colours_of(const std::vector<BITMAP *> &pictures) {
  std::map<int, int> sum;
  for (BITMAP *p : pictures)
    for (const auto &[c, n] : ink_colours(p)) sum[c] += n;
  return sum;
}

// The colours of the pictures of one way a squirrel looks, standing and
// walking together.
std::map<int, int> live_colours(const Direction &w) {
  return colours_of({image_enemy(w.vdir, w.hdir, 0), image_enemy(w.vdir, w.hdir, 1)});
}

// The colours that cover COVERS of any one of the twelve squirrel pictures,
// dying ones included.
std::vector<int> squirrel_covering() {
  std::set<int> all;
  for (int pose = 0; pose < 3; pose++)
    for (const Direction &w : ways)
      for (int c : main_colours(ink_colours(image_enemy(w.vdir, w.hdir, pose)), COVERS)) all.insert(c);
  return {all.begin(), all.end()};
}

// The colours of the live squirrels' fur: every index of the standing and
// walking frames but the outline.
std::map<int, int> fur_colours() {
  std::map<int, int> fur;
  for (const Direction &w : ways)
    for (const auto &[c, n] : live_colours(w))
      if (c != OUTLINE) fur[c] += n;
  return fur;
}

void report_acorn() {
  std::printf("Acorn, %s\n", bulletfilename);
  const Box box = ink_box(image_bullet);
  std::printf("  ink box                    %d x %d            [at most %d x %d]%s\n", box.w(),
              box.h(), ACORN_MAX_W, ACORN_MAX_H,
              verdict(box.w() <= ACORN_MAX_W && box.h() <= ACORN_MAX_H));
  std::map<int, int> colours = ink_colours(image_bullet);
  colours.erase(OUTLINE);
  std::printf("  colours (index:pixels)     %s(outline %d left out)%s\n", colour_list(colours).c_str(),
              OUTLINE, verdict(!colours.empty()));
  if (colours.empty()) return;
  const std::map<int, int> fur_count = fur_colours();
  std::printf("  squirrel fur colours       %s\n", colour_list(fur_count).c_str());
  const Nearest f = nearest(indices(colours), indices(fur_count));
  std::printf("  nearest fur colour         dE00 %5.1f (acorn %d, fur %d)   [at least %.0f]%s\n",
              f.de, f.mine, f.theirs, APART, verdict(f.de >= APART));
  const std::vector<int> bgs = {themes[0].view_bg, themes[1].view_bg};
  const Nearest b = nearest(indices(colours), bgs);
  std::printf("  nearest view background    dE00 %5.1f (acorn %d, bg %d)    [at least %.0f]%s\n",
              b.de, b.mine, b.theirs, APART, verdict(b.de >= APART));
  const int main = commonest(colours);
  for (int bg : bgs) {
    const double c = contrast_index(main, bg);
    std::printf("  main colour %3d on bg %3d   %5.2f:1              [at least %.0f:1]%s\n", main, bg,
                c, MIN_CONTRAST, verdict(c >= MIN_CONTRAST));
  }
  // No one colour stands 3:1 off both light grey track and a blue or black
  // view, so the acorn is two-tone, and the better of its tones counts.
  const std::vector<int> mains = main_colours(colours);
  std::printf("  main colours, each covering %.0f %% of the ink but the outline: %s;\n"
              "  the contrast of the better one against what the acorn is seen on\n",
              100 * MAIN_SHARE, index_list(mains).c_str());
  for (const Backdrop &d : acorn_backdrops()) {
    const double best = main_contrast(colours, d.colour);
    std::string each;
    for (int m : mains) {
      char one[24];
      std::snprintf(one, sizeof one, "%s%d: %.2f", each.empty() ? "" : ", ", m,
                    contrast_index(m, d.colour));
      each += one;
    }
    std::printf("  main colours on %-8s %3d, theme %d  %5.2f:1 (%s)   [at least %.0f:1]%s\n", d.what,
                d.colour, d.theme, best, each.c_str(), MIN_CONTRAST, verdict(best >= MIN_CONTRAST));
  }
}

void report_train() {
  std::printf("\nTrain front: opaque pixels within %.0f px of the leading edge along the heading;\n"
              "main colours are those, the outline left out, that cover %.0f %% of the rest;\n"
              "contrast of the best main colour against each backdrop\n",
              FRONT_DEPTH, MAIN_SHARE * 100);
  std::printf("  heading lamp  px  main colours   ");
  for (int bg : backdrops()) std::printf("  on %-3d", bg);
  std::printf("   [each at least %.0f:1]\n", MIN_CONTRAST);
  double lowest = 21;
  for (const Direction &h : headings)
    for (int pref = 0; pref < 2; pref++) {
      const std::map<int, int> front = front_colours(image_train(h.vdir, h.hdir, pref), h.hdir, h.vdir);
      int px = 0;
      for (const auto &[c, n] : front) px += n;
      std::string main;
      for (int c : main_colours(front)) main += std::to_string(c) + " ";
      std::printf("  %-7s %-5s %3d  %-13s", h.name, pref ? "right" : "left", px, main.c_str());
      bool ok = true;
      for (int bg : backdrops()) {
        const double c = main_contrast(front, bg);
        lowest = std::min(lowest, c);
        ok = ok && c >= MIN_CONTRAST;
        std::printf("  %5.2f ", c);
      }
      std::printf("%s\n", verdict(ok));
    }
  std::printf("  lowest                                    %5.2f:1\n", lowest);
}

void report_squirrels() {
  std::printf("\nSquirrel stride, standing to walking, of the union of both silhouettes:\n"
              "pixels that differ, and of those the ones where the outline moved\n");
  for (const Direction &w : ways) {
    const Stride s = stride(image_enemy(w.vdir, w.hdir, 0), image_enemy(w.vdir, w.hdir, 1));
    std::printf("  %-6s differ %3d / %3d = %5.1f %%            [at least %.0f %%]%s\n", w.name,
                s.differ, s.silhouette, 100 * s.share(), 100 * MIN_STRIDE,
                verdict(s.share() >= MIN_STRIDE));
    std::printf("  %-6s moved  %3d / %3d = %5.1f %%            [at least %.0f %%]%s\n", w.name,
                s.moved, s.silhouette, 100 * s.moved_share(), 100 * MIN_MOVED,
                verdict(s.moved_share() >= MIN_MOVED));
    const int standing = ink_box(image_enemy(w.vdir, w.hdir, 0)).w();
    const int walking = ink_box(image_enemy(w.vdir, w.hdir, 1)).w();
    const int apart = std::abs(standing - walking);
    std::printf("  %-6s width  %2d / %2d px, %d apart            [at most %d apart]%s\n", w.name,
                standing, walking, apart, MAX_WIDTH_APART, verdict(apart <= MAX_WIDTH_APART));
  }
}

// The north pictures show the squirrel's back, so the dying one must too: it
// may not use a front-view colour, one that the south (face) pictures have
// and the north (back) ones lack -- the eyes, muzzle and belly.
void report_north_dying() {
  const Direction &north = ways[0], &south = ways[1];
  const std::map<int, int> front = colours_not_in(live_colours(south), live_colours(north));
  std::string list;
  for (const auto &[c, n] : front) {
    if (!list.empty()) list += ' ';
    list += std::to_string(c);
  }
  int shown = 0;
  for (const auto &[c, n] : ink_colours(image_enemy(north.vdir, north.hdir, 2)))
    if (front.count(c)) shown += n;
  std::printf("\nNorth dying, seen from behind as the north pictures are: its pixels in a\n"
              "front-view colour (in the south standing or walking picture, in neither\n"
              "north one: %s)\n", list.c_str());
  std::printf("  north dying front-view pixels  %3d             [none]%s\n", shown,
              verdict(!front.empty() && shown == 0));
}

const char *vision_name(Vision v) {
  switch (v) {
    case Vision::normal: return "normal";
    case Vision::deuteranopia: return "deuteranopia";
    case Vision::protanopia: return "protanopia";
  }
  return "?";
}

// The train's sixteen running pictures: eight headings, both lamps.
std::map<int, int> train_colours() {
  std::vector<BITMAP *> running;
  for (const Direction &h : headings)
    for (int pref = 0; pref < 2; pref++) running.push_back(image_train(h.vdir, h.hdir, pref));
  return colours_of(running);
}

void report_apart(const char *what, int a, const char *other, int b, double floor) {
  for (Vision v : {Vision::normal, Vision::deuteranopia, Vision::protanopia}) {
    const double de = delta_e00_index(a, b, v);
    std::printf("  %s %3d / %s %3d  %-12s  dE00 %5.1f   [at least %.0f]%s\n", what, a, other, b,
                vision_name(v), de, floor, verdict(de >= floor));
  }
}

void report_colour_blind() {
  std::printf("\nColour-blind players: main colours (the commonest but the outline) under\n"
              "simulated deuteranopia and protanopia (Machado, Oliveira and Fernandes 2009,\n"
              "severity 1.0, on linear sRGB); normal vision for comparison\n");
  const int acorn = commonest(ink_colours(image_bullet));
  const int fur = commonest(fur_colours());
  report_apart("acorn", acorn, "fur  ", fur, APART);
  const int body = commonest(train_colours());
  for (int track : {themes[0].view_color, themes[1].view_color})
    report_apart("train", body, "track", track, APART_TRAIN_TRACK);

  // Not the main colours alone: any colour large enough to be taken for the
  // acorn's must not be taken for a squirrel's.
  const std::vector<int> acorn_covering = main_colours(ink_colours(image_bullet), COVERS);
  const std::vector<int> squirrel = squirrel_covering();
  std::printf("\nEvery colour covering %.0f %% of the acorn's ink against every colour covering\n"
              "%.0f %% of one of the twelve squirrel pictures' ink, the outline left out:\n"
              "acorn %s; squirrels %s\n",
              100 * COVERS, 100 * COVERS, index_list(acorn_covering).c_str(),
              index_list(squirrel).c_str());
  for (Vision v : {Vision::normal, Vision::deuteranopia, Vision::protanopia}) {
    const Nearest n = nearest(acorn_covering, squirrel, v);
    std::printf("  acorn colours / squirrel colours  %-12s  dE00 %5.1f (acorn %d, squirrel %d)"
                "   [at least %.0f]%s\n",
                vision_name(v), n.de, n.mine, n.theirs, APART, verdict(n.de >= APART));
  }
}

// Ink pixels of a glyph as the game draws it into a 24 by 24 cell.
int glyph_ink(char c) {
  BITMAP *cell = create_bitmap(GLYPH_SIZE, GLYPH_SIZE);
  drawchar(cell, 0, 0, c, 1, 0);
  int ink = 0;
  for (const auto &[colour, n] : ink_colours(cell)) ink += n;
  destroy_bitmap(cell);
  return ink;
}

void report_track_glyphs() {
  const int horizontal = glyph_ink('-'), vertical = glyph_ink('|'), dot = glyph_ink('.');
  std::printf("\nTrack glyphs, ink pixels of the %d by %d cell as the game draws them:\n"
              "horizontal '-' %d, vertical '|' %d, open ground '.' %d\n",
              GLYPH_SIZE, GLYPH_SIZE, horizontal, vertical, dot);
  const double over_dot = double(horizontal) / dot, over_vertical = double(horizontal) / vertical;
  std::printf("  horizontal / open ground    %5.2f               [at least %.0f]%s\n", over_dot,
              MIN_TRACK_OVER_DOT, verdict(over_dot >= MIN_TRACK_OVER_DOT));
  std::printf("  horizontal / vertical       %5.2f               [1, the same weight]%s\n",
              over_vertical, verdict(horizontal == vertical));
}

}  // namespace

int main(int argc, char **argv) {
  const bool sheet = argc == 4 && std::string(argv[2]) == "--sheet";
  if (argc != 2 && !sheet) {
    std::fprintf(stderr, "usage: spritereport <game-dir> [--sheet <png>]\n");
    return 2;
  }
  const std::string png = sheet ? std::filesystem::absolute(argv[3]).string() : "";
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "spritereport: cannot enter %s\n", argv[1]);
    return 2;
  }
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    std::fprintf(stderr, "spritereport: %s\n", allegro_error);
    return 2;
  }
  set_color_depth(8);
  load_images();
  std::printf("Sprite figures, floors in brackets (see art/sprites/README.md)\n\n");
  report_acorn();
  report_train();
  report_squirrels();
  report_north_dying();
  report_colour_blind();
  report_track_glyphs();
  std::printf("\n%s\n", missed ? "Some floors are missed." : "Every floor is met.");
  if (sheet && !write_sheet(png)) return 2;
  return missed ? 1 : 0;
}
