// How alike the segments look.
#include "designs.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Groups of segments, joined pair by pair; the number of groups.
class Groups {
 public:
  explicit Groups(int n) : up_(n) {
    for (int i = 0; i < n; i++) up_[i] = i;
  }
  void join(int a, int b) { up_[root(b)] = root(a); }
  int count() {
    int n = 0;
    for (int i = 0; i < (int)up_.size(); i++) n += root(i) == i;
    return n;
  }

 private:
  std::vector<int> up_;
  int root(int i) {
    while (up_[i] != i) i = up_[i];
    return i;
  }
};

// Every pair of segments measured once; `alike` says whether to join them.
int join_pairs(const std::vector<Segment> &segs, const std::function<bool(int, int)> &alike) {
  int n = (int)segs.size();
  Groups g(n);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (alike(i, j)) g.join(i, j);
  return g.count();
}

// Tiles in which two segments differ, the first one turned by symmetry k;
// start markers count as the reflectors they become.
int difference(const Segment &a, const Segment &b, int k) {
  int turned[SEGMENT_TILES];
  transformed(a, k, turned);
  auto plain = [](int t) { return t == TILE_START ? TILE_REFLECTOR : t; };
  int n = 0;
  for (int i = 0; i < SEGMENT_TILES; i++) n += plain(turned[i]) != plain(b.tiles[i]);
  return n;
}

bool is_track(int t) { return t != TILE_EMPTY && t != TILE_REFLECTOR && t != TILE_START; }

int track_count(const Segment &s) {
  int n = 0;
  for (int t : s.tiles) n += is_track(t);
  return n;
}

}  // namespace

int count_designs(const std::vector<Segment> &segs) {
  int closest = SEGMENT_TILES + 1;
  std::string closest_pair;
  int designs = join_pairs(segs, [&](int i, int j) {
    int best = SEGMENT_TILES + 1, how = 0;
    for (int k = 0; k < NUM_SYMMETRIES; k++)
      if (int d = difference(segs[i], segs[j], k); d < best) best = d, how = k;
    if (best < SAME_DESIGN_BELOW) {
      printf("  same design: %s is %s %s (%d tiles differ)\n", segs[j].name.c_str(), segs[i].name.c_str(),
             symmetry_name(how), best);
      return true;
    }
    if (best < closest) {
      closest = best;
      closest_pair = segs[i].name + " and " + segs[j].name + " " + symmetry_name(how);
    }
    return false;
  });
  if (!closest_pair.empty())
    printf("  closest distinct designs: %s, %d tiles differ\n", closest_pair.c_str(), closest);
  return designs;
}

double layout_overlap(const Segment &a, const Segment &b, int *symmetry) {
  int best = -1;
  for (int k = 0; k < NUM_SYMMETRIES; k++) {
    int turned[SEGMENT_TILES];
    transformed(a, k, turned);
    int shared = 0;
    for (int i = 0; i < SEGMENT_TILES; i++) shared += is_track(turned[i]) && is_track(b.tiles[i]);
    if (shared > best) {
      best = shared;
      if (symmetry) *symmetry = k;
    }
  }
  int larger = std::max(track_count(a), track_count(b));
  return larger ? 100.0 * best / larger : 100.0;
}

int count_layouts(const std::vector<Segment> &segs) {
  double closest = -1;
  std::string closest_pair;
  int layouts = join_pairs(segs, [&](int i, int j) {
    int how = 0;
    double overlap = layout_overlap(segs[i], segs[j], &how);
    if (overlap >= SAME_LAYOUT_FROM) {
      printf("  same layout: %s overlaps %s %s by %.1f%%\n", segs[j].name.c_str(), segs[i].name.c_str(),
             symmetry_name(how), overlap);
      return true;
    }
    if (overlap > closest) {
      closest = overlap;
      closest_pair = segs[i].name + " and " + segs[j].name + " " + symmetry_name(how);
    }
    return false;
  });
  if (!closest_pair.empty())
    printf("  closest distinct layouts: %s, overlapping by %.1f%%\n", closest_pair.c_str(), closest);
  return layouts;
}

int straight_lines(const Segment &s) {
  static const int lines[NUM_LINES] = {4, 11, 4, 11};  // counted from 0
  auto along = [](int tile, bool row) {
    return tile == (row ? TILE_DASH : TILE_BAR) || tile == TILE_PLUS || tile == TILE_CROSS || tile == TILE_STAR ||
           tile == TILE_TELEPORTER;
  };
  int found = 0;
  for (int l = 0; l < NUM_LINES; l++) {
    bool row = l < 2, whole = true;
    for (int i = 0; i < SIZE && whole; i++) whole = along(row ? s.at(lines[l], i) : s.at(i, lines[l]), row);
    if (whole) found |= 1 << l;
  }
  return found;
}

std::string line_names(int lines) {
  static const char *const names[NUM_LINES] = {"row 5", "row 12", "column 5", "column 12"};
  std::string s;
  for (int l = 0; l < NUM_LINES; l++)
    if (lines & (1 << l)) s += (s.empty() ? "" : ", ") + std::string(names[l]);
  return s.empty() ? "none" : s;
}
