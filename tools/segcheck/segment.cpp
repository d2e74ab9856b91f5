// Reading segments and the rules of their shape.
#include "segment.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <fstream>
#include <sstream>

const int DIR_V[NUM_DIRS] = {-1, -1, 0, 1, 1, 1, 0, -1};
const int DIR_H[NUM_DIRS] = {0, 1, 1, 1, 0, -1, -1, -1};

int dir_of(int vdir, int hdir) {
  for (int d = 0; d < NUM_DIRS; d++)
    if (DIR_V[d] == vdir && DIR_H[d] == hdir) return d;
  return -1;
}

const char *dir_name(int d) {
  static const char *const names[NUM_DIRS] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  return d >= 0 && d < NUM_DIRS ? names[d] : "-";
}

// Kept free of tile characters, like the rest of a segment's note.
const char *const OUTLINES[] = {
    "ring",      "grid",   "switchyard", "diamond",    "figure eight", "spiral",     "switchback",
    "loops in loops", "diagonal cross", "siding", "ladder", "star", "compass", "spectacles",
    "dumbbell",  "staircase", "rings",   "serpentine", "hourglass",
};
const int NUM_OUTLINES = (int)(sizeof OUTLINES / sizeof OUTLINES[0]);

namespace {

// The edge rule: the outer ring of a segment is open ground, except where the
// track crosses: horizontal track in rows 5 and 12 of the west and east edges,
// vertical track in columns 5 and 12 of the north and south edges (counted from
// 1).  So any segment meets any other, and itself, at every edge.
constexpr int PORTS[2] = {4, 11};  // counted from 0
// Open ground a segment must offer: MIN_ROOM tiles in regions of at least
// MIN_REGION tiles, so that four segments give sixteen squirrels room.
constexpr int MIN_REGION = 3;
constexpr int MIN_ROOM = 24;

bool on_ring(int r, int c) { return r == 0 || c == 0 || r == SIZE - 1 || c == SIZE - 1; }

// The tile that the edge rule asks for at (r, c) of the outer ring.
int ring_tile(int r, int c) {
  auto port = [](int i) { return i == PORTS[0] || i == PORTS[1]; };
  bool ns_edge = r == 0 || r == SIZE - 1;
  bool we_edge = c == 0 || c == SIZE - 1;
  if (ns_edge && !we_edge && port(c)) return TILE_BAR;
  if (we_edge && !ns_edge && port(r)) return TILE_DASH;
  return TILE_EMPTY;
}

// Groups of tiles inside the segment alone, neighbours taken from the four
// sides (diagonal too when eight is set); group[i] is -1 for tiles not taken.
// Returns the size of each group.
std::vector<int> groups(const Segment &s, bool (*take)(int tile), bool eight, std::vector<int> &group) {
  std::vector<int> sizes;
  group.assign(SEGMENT_TILES, -1);
  for (int start = 0; start < SEGMENT_TILES; start++) {
    if (group[start] >= 0 || !take(s.tiles[start])) continue;
    int id = (int)sizes.size();
    sizes.push_back(0);
    std::vector<int> stack{start};
    group[start] = id;
    while (!stack.empty()) {
      int i = stack.back();
      stack.pop_back();
      sizes[id]++;
      for (int d = 0; d < NUM_DIRS; d++) {
        if (!eight && DIR_V[d] && DIR_H[d]) continue;
        int r = i / SIZE + DIR_V[d], c = i % SIZE + DIR_H[d];
        if (r < 0 || r >= SIZE || c < 0 || c >= SIZE) continue;
        int j = r * SIZE + c;
        if (group[j] < 0 && take(s.tiles[j])) {
          group[j] = id;
          stack.push_back(j);
        }
      }
    }
  }
  return sizes;
}

bool is_open(int tile) { return tile == TILE_EMPTY; }
bool is_track(int tile) { return tile != TILE_EMPTY; }

std::string trim(const std::string &t) {
  size_t a = t.find_first_not_of(" \t\r\n"), b = t.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : t.substr(a, b - a + 1);
}

// The text after the last tile character that the game reads.
std::string note_of(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int seen = 0;
  for (size_t i = 0; i < text.size(); i++)
    if (tile_code((unsigned char)text[i]) >= 0 && ++seen == SEGMENT_TILES) return text.substr(i + 1);
  return "";
}

std::string outline_of(const std::string &note) {
  std::istringstream lines(note);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.rfind("outline:", 0) == 0) return trim(line.substr(8));
  }
  return "";
}

// Each track piece as the set of directions in which its track leaves the
// tile; a symmetry turns the set, and the piece with the turned set is the
// turned piece.  Start markers, teleporters, reflectors and open ground look
// the same every way round.
int ends_of(int tile) {
  auto bits = [](std::initializer_list<int> dirs) {
    int m = 0;
    for (int d : dirs) m |= 1 << d;
    return m;
  };
  switch (tile) {
    case TILE_DASH: return bits({DIR_E, DIR_W});
    case TILE_BAR: return bits({DIR_N, DIR_S});
    case TILE_SLASH: return bits({DIR_NE, DIR_SW});
    case TILE_BACKSLASH: return bits({DIR_NW, DIR_SE});
    case TILE_STAR: return 0xff;
    case TILE_PLUS: return bits({DIR_N, DIR_E, DIR_S, DIR_W});
    case TILE_CROSS: return bits({DIR_NE, DIR_SE, DIR_SW, DIR_NW});
    case TILE_V: return bits({DIR_NW, DIR_NE, DIR_S});
    case TILE_CARET: return bits({DIR_SW, DIR_SE, DIR_N});
    case TILE_GT: return bits({DIR_NW, DIR_SW, DIR_E});
    case TILE_LT: return bits({DIR_NE, DIR_SE, DIR_W});
    default: return 0;
  }
}

// Symmetry k applied to a step (dr, dc).
void turn_step(int k, int &dr, int &dc) {
  int v = dr, h = dc;
  switch (k) {
    case 1: dr = h, dc = -v; break;   // a quarter clockwise
    case 2: dr = -v, dc = -h; break;  // half round
    case 3: dr = -h, dc = v; break;   // a quarter anticlockwise
    case 4: dr = v, dc = -h; break;   // mirrored left to right
    case 5: dr = -v, dc = h; break;   // mirrored top to bottom
    case 6: dr = h, dc = v; break;    // over the main diagonal
    case 7: dr = -h, dc = -v; break;  // over the other diagonal
    default: break;
  }
}

int turned_tile(int k, int tile) {
  int ends = ends_of(tile);
  if (!ends) return tile;
  int turned = 0;
  for (int d = 0; d < NUM_DIRS; d++)
    if (ends & (1 << d)) {
      int v = DIR_V[d], h = DIR_H[d];
      turn_step(k, v, h);
      turned |= 1 << dir_of(v, h);
    }
  for (int t = 0; t < NUM_TILE_CODES; t++)
    if (ends_of(t) == turned) return t;
  return tile;  // not reached: every set of ends turns into another piece's
}

}  // namespace

bool load_segment(const std::string &path, Segment &s) {
  s.path = path;
  size_t slash = path.find_last_of('/');
  s.name = slash == std::string::npos ? path : path.substr(slash + 1);
  int n = segment_read(path.c_str(), s.tiles);
  if (n < 0) {
    printf("%s: REFUSED: Can't open file %s\n", path.c_str(), path.c_str());
    return false;
  }
  if (n < SEGMENT_TILES) {
    printf("%s: REFUSED: Level segment too small in %s (%d tile characters, the game needs %d)\n",
           path.c_str(), path.c_str(), n, SEGMENT_TILES);
    return false;
  }
  s.note = note_of(path);
  s.outline = outline_of(s.note);
  return true;
}

bool load_shipped(std::vector<Segment> &segs) {
  int n = segment_count();
  if (n == 0) {
    printf("REFUSED: No segments found\n");
    return false;
  }
  segs.resize(n);
  bool ok = true;
  for (int i = 0; i < n; i++) {
    char path[64];
    segment_path(path, sizeof path, i + 1);
    ok = load_segment(path, segs[i]) && ok;
  }
  return ok;
}

int lane_tiles(const Segment &s) {
  bool lane[SEGMENT_TILES] = {};
  for (int along_rows = 0; along_rows < 2; along_rows++)
    for (int a = 1; a < SIZE - 1; a++) {
      int run = 0;
      for (int b = 1; b <= SIZE - 1; b++) {
        int i = along_rows ? a * SIZE + b : b * SIZE + a;
        if (b < SIZE - 1 && s.tiles[i] == TILE_EMPTY) {
          run++;
          continue;
        }
        if (run >= LANE_RUN)
          for (int k = b - run; k < b; k++) lane[along_rows ? a * SIZE + k : k * SIZE + a] = true;
        run = 0;
      }
    }
  return (int)std::count(lane, lane + SEGMENT_TILES, true);
}

int check_shape(const Segment &s, bool verbose) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string &what) { faults.push_back(what); };

  int count[NUM_TILE_CODES] = {};
  for (int t : s.tiles) count[t]++;
  if (verbose) {
    printf("%s\n  outline: %s\n  tiles:", s.path.c_str(), s.outline.empty() ? "(none)" : s.outline.c_str());
    for (int t = 0; t < NUM_TILE_CODES; t++)
      if (count[t]) printf(" %c %d", symbols[t], count[t]);
    printf("\n  start markers:");
    for (int i = 0; i < SEGMENT_TILES; i++)
      if (s.tiles[i] == TILE_START) printf(" (row %d, col %d)", i / SIZE + 1, i % SIZE + 1);
    printf("\n");
  }
  if (count[TILE_START] == 0) fault("no start marker '$'");

  if (s.outline.empty())
    fault("no outline declared: end the file with a line \"outline: NAME\"");
  else if (std::none_of(OUTLINES, OUTLINES + NUM_OUTLINES, [&](const char *o) { return s.outline == o; }))
    fault("outline \"" + s.outline + "\" is none of the known ones");
  for (char c : s.note)
    if (tile_code((unsigned char)c) >= 0) {
      fault(std::string("the note after the tiles holds the tile character '") + c +
            "', so the segment's last tile would not be the file's last tile character");
      break;
    }

  std::vector<int> group;
  std::vector<int> regions = groups(s, is_open, false, group);
  std::sort(regions.rbegin(), regions.rend());
  int room = 0;
  for (int r : regions)
    if (r >= MIN_REGION) room += r;
  int lanes = lane_tiles(s);
  if (verbose) {
    printf("  open ground: %d tiles; regions:", count[TILE_EMPTY]);
    for (int r : regions) printf(" %d", r);
    printf("\n  lane tiles (runs of %d or more inside the ring): %d\n", LANE_RUN, lanes);
  }
  if (room < MIN_ROOM)
    fault("only " + std::to_string(room) + " open tiles in regions of " + std::to_string(MIN_REGION) +
          " or more, want " + std::to_string(MIN_ROOM));
  if (lanes < MIN_LANE_TILES)
    fault("only " + std::to_string(lanes) + " lane tiles, want " + std::to_string(MIN_LANE_TILES));

  for (int i = 0; i < SEGMENT_TILES; i++) {
    if (s.tiles[i] != TILE_TELEPORTER) continue;
    int r = i / SIZE, c = i % SIZE;
    auto track = [](int t) { return t != TILE_EMPTY && t != TILE_REFLECTOR && t != TILE_START; };
    if (on_ring(r, c) || !track(s.at(r, c - 1)) || !track(s.at(r, c + 1)))
      fault("teleporter at (row " + std::to_string(r + 1) + ", col " + std::to_string(c + 1) +
            ") needs track on its west and east sides");
  }

  // Where track crosses the edges, and whether the segment's own track joins
  // all those crossings.
  groups(s, is_track, true, group);
  if (verbose) printf("  edge crossings:");
  int joined = -1;
  bool split = false;
  for (int r = 0; r < SIZE; r++)
    for (int c = 0; c < SIZE; c++) {
      if (!on_ring(r, c)) continue;
      int t = s.at(r, c);
      if (t != ring_tile(r, c)) {
        char msg[96];
        snprintf(msg, sizeof msg, "edge tile (row %d, col %d) is '%c', the edge rule wants '%c'", r + 1,
                 c + 1, symbols[t], symbols[ring_tile(r, c)]);
        fault(msg);
      }
      if (t == TILE_EMPTY) continue;
      const char *edge = r == 0 ? "N" : r == SIZE - 1 ? "S" : c == 0 ? "W" : "E";
      if (verbose) printf(" %s(%d,%d)%c", edge, r + 1, c + 1, symbols[t]);
      int g = group[r * SIZE + c];
      if (joined < 0) joined = g;
      split = split || g != joined;
    }
  if (verbose) printf("\n");
  if (split) fault("the segment's track does not join all of its edge crossings");
  for (const std::string &f : faults) printf("%s: FAULT: %s\n", s.path.c_str(), f.c_str());
  return (int)faults.size();
}

const char *symmetry_name(int k) {
  static const char *const names[NUM_SYMMETRIES] = {
      "as it is",          "turned a quarter clockwise", "turned half round",
      "turned a quarter anticlockwise", "mirrored left to right", "mirrored top to bottom",
      "turned over the main diagonal",  "turned over the other diagonal"};
  return names[k];
}

void transformed(const Segment &s, int k, int out[SEGMENT_TILES]) {
  const int last = SIZE - 1;
  for (int r = 0; r < SIZE; r++)
    for (int c = 0; c < SIZE; c++) {
      // The tile's place turns about the segment's centre as a step does about 0.
      int dr = 2 * r - last, dc = 2 * c - last;
      turn_step(k, dr, dc);
      out[((dr + last) / 2) * SIZE + (dc + last) / 2] = turned_tile(k, s.at(r, c));
    }
}

bool symmetric(const Segment &s, int k) {
  // The start marker is one tile that every segment must have somewhere; the
  // design is symmetric when the rest is.
  Segment plain = s;
  std::replace(plain.tiles, plain.tiles + SEGMENT_TILES, TILE_START, TILE_EMPTY);
  int t[SEGMENT_TILES];
  transformed(plain, k, t);
  return std::equal(t, t + SEGMENT_TILES, plain.tiles);
}
