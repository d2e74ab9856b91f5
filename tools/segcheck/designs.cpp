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

// How alike two segments are: a score that grows as they grow alike, the
// symmetry that makes them most alike, whether that makes them one, and the
// measure in words.
struct Likeness {
  double score;
  int symmetry;
  bool same;
  std::string said;
};

// Every pair of segments measured once and joined when alike; prints the
// joins and the pair kept apart that came closest.  The number of groups.
int join_alike(const std::vector<Segment> &segs, const char *kind, const char *verb,
               const std::function<Likeness(const Segment &, const Segment &)> &measure) {
  int n = (int)segs.size();
  Groups g(n);
  bool apart = false;
  Likeness closest{};
  std::string closest_pair;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      Likeness l = measure(segs[i], segs[j]);
      if (l.same) {
        printf("  same %s: %s %s %s %s (%s)\n", kind, segs[j].name.c_str(), verb, segs[i].name.c_str(),
               symmetry_name(l.symmetry), l.said.c_str());
        g.join(i, j);
      } else if (!apart || l.score > closest.score) {
        apart = true;
        closest = l;
        closest_pair = segs[i].name + " and " + segs[j].name + " " + symmetry_name(l.symmetry);
      }
    }
  if (apart) printf("  closest distinct %ss: %s (%s)\n", kind, closest_pair.c_str(), closest.said.c_str());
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
  return join_alike(segs, "design", "is", [](const Segment &a, const Segment &b) {
    int best = SEGMENT_TILES + 1, how = 0;
    for (int k = 0; k < NUM_SYMMETRIES; k++)
      if (int d = difference(a, b, k); d < best) best = d, how = k;
    return Likeness{-(double)best, how, best < SAME_DESIGN_BELOW, std::to_string(best) + " tiles differ"};
  });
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
  return join_alike(segs, "layout", "overlaps", [](const Segment &a, const Segment &b) {
    int how = 0;
    double overlap = layout_overlap(a, b, &how);
    char said[40];
    snprintf(said, sizeof said, "%.1f%% of the track", overlap);
    return Likeness{overlap, how, overlap >= SAME_LAYOUT_FROM, said};
  });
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
