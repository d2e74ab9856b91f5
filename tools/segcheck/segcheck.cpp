// segcheck: checks the level segments and drives the game's own train over every level they make.
//
//   segcheck [FILE...]           the shape of each segment (default: data/Seg-1, -2, ... as the
//                                game counts them from the working directory)
//   segcheck --drive [MOVES]     every combination of four segments, turning always left and
//                                always right, MOVES tile moves each (default 2000)
//   segcheck --explore [FLOOR]   every combination, every turn choice at every decision; fails
//                                when the train can reach less than FLOOR percent of a field's track
//
// Segments are read and placed with the game's own field code and the train is
// steered by the game's own orienttrain, so what passes here is what the
// player gets.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "field.h"
#include "game.h"
#include "sound.h"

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
constexpr int DEFAULT_MOVES = 2000;
constexpr int MAX_REPORTED = 25;
constexpr int SIZE = SEGMENT_SIZE;

const char *dir_name(int vdir, int hdir) {
  static const char *const names[3][3] = {{"NW", "N", "NE"}, {"W", "-", "E"}, {"SW", "S", "SE"}};
  return names[vdir + 1][hdir + 1];
}

struct Segment {
  std::string path;
  int tiles[SEGMENT_TILES];
  int at(int r, int c) const { return tiles[r * SIZE + c]; }
};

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
      for (int dr = -1; dr <= 1; dr++)
        for (int dc = -1; dc <= 1; dc++) {
          if ((dr == 0) == (dc == 0) && !(eight && dr && dc)) continue;
          int r = i / SIZE + dr, c = i % SIZE + dc;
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

// Reads a segment as field_load does; false, with the game's own message,
// when the game would refuse it.
bool load(const std::string &path, Segment &s) {
  s.path = path;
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
  return true;
}

// Checks one segment; the report is printed when verbose, the faults always.
// Returns the number of faults.
int check(const Segment &s, bool verbose) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string &what) { faults.push_back(what); };

  int count[NUM_TILE_CODES] = {};
  for (int t : s.tiles) count[t]++;
  if (verbose) {
    printf("%s\n  tiles:", s.path.c_str());
    for (int t = 0; t < NUM_TILE_CODES; t++)
      if (count[t]) printf(" %c %d", symbols[t], count[t]);
    printf("\n  start markers:");
    for (int i = 0; i < SEGMENT_TILES; i++)
      if (s.tiles[i] == TILE_START) printf(" (row %d, col %d)", i / SIZE + 1, i % SIZE + 1);
    printf("\n");
  }
  if (count[TILE_START] == 0) fault("no start marker '$'");

  std::vector<int> group;
  std::vector<int> regions = groups(s, is_open, false, group);
  std::sort(regions.rbegin(), regions.rend());
  int room = 0;
  for (int r : regions)
    if (r >= MIN_REGION) room += r;
  if (verbose) {
    printf("  open ground: %d tiles; regions:", count[TILE_EMPTY]);
    for (int r : regions) printf(" %d", r);
    printf("\n");
  }
  if (room < MIN_ROOM)
    fault("only " + std::to_string(room) + " open tiles in regions of " + std::to_string(MIN_REGION) +
          " or more, want " + std::to_string(MIN_ROOM));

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
  if (verbose) printf("  %s\n", faults.empty() ? "ok" : "REFUSED");
  return (int)faults.size();
}

// The shipped segments, counted and read as the game does.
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
    ok = load(path, segs[i]) && ok;
  }
  return ok;
}

// --- Driving the real train ---------------------------------------------

struct Combo {
  int seg[4];  // segment index, from 0, for each quarter
};

std::string combo_name(const Combo &k) {
  char b[64];
  snprintf(b, sizeof b, "%d %d %d %d", k.seg[0] + 1, k.seg[1] + 1, k.seg[2] + 1, k.seg[3] + 1);
  return b;
}

template <typename F>
void for_each_combo(int n, F f) {
  Combo k;
  for (k.seg[0] = 0; k.seg[0] < n; k.seg[0]++)
    for (k.seg[1] = 0; k.seg[1] < n; k.seg[1]++)
      for (k.seg[2] = 0; k.seg[2] < n; k.seg[2]++)
        for (k.seg[3] = 0; k.seg[3] < n; k.seg[3]++) f(k);
}

// Fills the field as field_load would with these segments, then starts the
// train as newlevel does.  False when the field holds no start marker.
bool start_level(const std::vector<Segment> &segs, const Combo &k, int turnpref) {
  for (int q = 0; q < 4; q++) field_put_segment(q, segs[k.seg[q]].tiles);
  int sy = 0, sx = 0;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++)
      if (field_get(y, x) == TILE_START) {
        if (!sy) {
          sy = y;
          sx = x;
        }
        field_set(y, x, TILE_REFLECTOR);
      }
  if (!sy) {
    printf("segments %s: the field has no start marker\n", combo_name(k).c_str());
    return false;
  }
  train = train_rec{};
  train.y = train.starty = sy;
  train.x = train.startx = sx;
  train.hdir = 1;
  train.vdir = 1;
  train.turnpref = turnpref;
  train.loaded = 1;
  return true;
}

struct Tally {
  long long crossed[NUM_TILE_CODES] = {};
  long long moves = 0;
  int faults = 0;
};

const char *side_name(int turnpref) { return turnpref ? "right" : "left"; }

// One tile move and one steering decision.  False on a wreck, or when the
// train is pushed onto a reflector (a decision there is not settled by the
// rules); the fault is told.
bool step(Tally &t, const Combo &k, long long move) {
  int vdir = train.vdir, hdir = train.hdir;
  train.x = clipx(train.x + train.hdir);
  train.y = clipy(train.y + train.vdir);
  int tile = field_get(train.y, train.x);
  t.crossed[tile]++;
  t.moves++;
  const char *what = nullptr;
  if (tile == TILE_REFLECTOR) {
    what = "ran onto a reflector";
  } else {
    orienttrain();
    if (train.crashed) what = "wrecked";
  }
  if (!what) return true;
  if (t.faults++ < MAX_REPORTED)
    printf("WRECK: segments %s, turning %s, move %lld: %s at row %d, col %d ('%c'), arriving %s\n",
           combo_name(k).c_str(), side_name(train.turnpref), move, what, train.y, train.x, symbols[tile],
           dir_name(vdir, hdir));
  return false;
}

void print_tally(const Tally &t) {
  printf("tile moves: %lld; tiles entered, by kind:\n", t.moves);
  for (int c = 0; c < NUM_TILE_CODES; c++) printf("  %c %lld\n", symbols[c], t.crossed[c]);
}

// The train's state between two decisions: its tile and its direction.  Every
// other field of the record is the same after each decision.
int state_key(const train_rec &r) {
  return ((r.y - 1) * FIELD_WIDTH + (r.x - 1)) * 9 + (r.vdir + 1) * 3 + (r.hdir + 1);
}
constexpr int NUM_STATES = FIELD_HEIGHT * FIELD_WIDTH * 9;

// With the turn side fixed, a decision depends on that state alone, so once a
// state comes back the run repeats itself for ever.  The moves still to go are
// then counted from the repeating round instead of being driven: the tally is
// the same, and no wreck can come later.
int drive(const std::vector<Segment> &segs, long long moves) {
  Tally t;
  int combos = 0;
  bool no_start = false;
  long long settled = 0, longest_round = 0;
  std::vector<int> stamp(NUM_STATES, -1), when(NUM_STATES);
  std::vector<int> entered;  // tile entered at each move, from move 1
  int run = 0;
  for_each_combo((int)segs.size(), [&](const Combo &k) {
    combos++;
    for (int pref = 0; pref < 2; pref++, run++) {
      if (!start_level(segs, k, pref)) {
        no_start = true;
        return;
      }
      entered.assign(1, -1);
      stamp[state_key(train)] = run;
      when[state_key(train)] = 0;
      for (long long m = 1; m <= moves; m++) {
        if (!step(t, k, m)) break;
        entered.push_back(field_get(train.y, train.x));
        int key = state_key(train);
        if (stamp[key] != run) {
          stamp[key] = run;
          when[key] = (int)m;
          continue;
        }
        long long first = when[key], round = m - first;
        settled = std::max(settled, m);
        longest_round = std::max(longest_round, round);
        for (long long j = m + 1; j <= moves; j++) t.crossed[entered[first + 1 + (j - first - 1) % round]]++;
        t.moves += moves - m;
        break;
      }
    }
  });
  printf("drive: %d combinations, turning always left and always right, %lld tile moves each\n", combos,
         moves);
  if (!t.faults)
    printf("every run was repeating itself after %lld moves at most (longest round %lld moves)\n", settled,
           longest_round);
  print_tally(t);
  printf("wrecks: %d\n", t.faults);
  return t.faults || no_start ? 1 : 0;
}

// Every state the train can reach from the start when the player may choose
// either side before any decision.  Also measures how much of each field's
// track the train can reach at all, since a level that keeps the train on a
// small loop is a poor level even if it never wrecks.
int explore(const std::vector<Segment> &segs, double floor) {
  Tally t;
  long long states = 0;
  int combos = 0, poor = 0;
  bool no_start = false;
  double reach_sum = 0, reach_low = 101;
  Combo low{};
  std::vector<double> seg_reach(segs.size());
  std::vector<int> seg_fields(segs.size());
  std::vector<unsigned char> seen(NUM_STATES);
  std::vector<int> todo;
  for_each_combo((int)segs.size(), [&](const Combo &k) {
    combos++;
    if (!start_level(segs, k, 1)) {
      no_start = true;
      return;
    }
    std::fill(seen.begin(), seen.end(), 0);
    train_rec start = train;
    todo.assign(1, state_key(start));
    seen[state_key(start)] = 1;
    while (!todo.empty()) {
      int s = todo.back();
      todo.pop_back();
      states++;
      for (int pref = 0; pref < 2; pref++) {
        train = start;
        train.y = s / 9 / FIELD_WIDTH + 1;
        train.x = s / 9 % FIELD_WIDTH + 1;
        train.vdir = s % 9 / 3 - 1;
        train.hdir = s % 3 - 1;
        train.turnpref = pref;
        if (!step(t, k, 0)) continue;
        int n = state_key(train);
        if (!seen[n]) {
          seen[n] = 1;
          todo.push_back(n);
        }
      }
    }

    int track = 0, reached = 0;
    for (int i = 0; i < FIELD_HEIGHT * FIELD_WIDTH; i++) {
      if (field[i] == TILE_EMPTY || field[i] == TILE_REFLECTOR) continue;
      track++;
      reached += std::any_of(&seen[i * 9], &seen[i * 9 + 9], [](unsigned char v) { return v; });
    }
    double reach = 100.0 * reached / std::max(track, 1);
    reach_sum += reach;
    if (reach < floor) {
      if (poor++ < MAX_REPORTED)
        printf("POOR: segments %s: the train can reach only %.1f%% of the track\n", combo_name(k).c_str(),
               reach);
    }
    if (reach < reach_low) {
      reach_low = reach;
      low = k;
    }
    for (int q = 0; q < 4; q++) {
      if (std::find(k.seg, k.seg + q, k.seg[q]) != k.seg + q) continue;  // count each field once
      seg_reach[k.seg[q]] += reach;
      seg_fields[k.seg[q]]++;
    }
  });
  printf("explore: %d combinations, %lld train states reached with every turn choice\n", combos, states);
  print_tally(t);
  printf("track the train can reach: %.1f%% on average, %.1f%% at least (segments %s)\n", reach_sum / combos,
         reach_low, combo_name(low).c_str());
  printf("on average over the fields that hold it:");
  for (size_t i = 0; i < segs.size(); i++) printf(" Seg-%zu %.0f%%", i + 1, seg_reach[i] / seg_fields[i]);
  printf("\nwrecks: %d; fields below %.0f%%: %d\n", t.faults, floor, poor);
  return t.faults || poor || no_start ? 1 : 0;
}

int usage() {
  fprintf(stderr, "usage: segcheck [FILE...] | --drive [MOVES] | --explore [FLOOR-PERCENT]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  sounddisabled = 1;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<Segment> segs;

  if (!args.empty() && (args[0] == "--drive" || args[0] == "--explore")) {
    if (args.size() > 2) return usage();
    if (!load_shipped(segs)) return 1;
    int faults = 0;
    for (auto &s : segs) faults += check(s, false);
    if (faults) {
      printf("segments refused; nothing driven\n");
      return 1;
    }
    if (args[0] == "--explore") return explore(segs, args.size() > 1 ? atof(args[1].c_str()) : 0);
    long long moves = args.size() > 1 ? atoll(args[1].c_str()) : DEFAULT_MOVES;
    if (moves < 1) return usage();
    return drive(segs, moves);
  }

  int unreadable = 0;
  if (args.empty()) {
    if (!load_shipped(segs)) return 1;
  } else {
    for (auto &a : args) {
      if (a.rfind("--", 0) == 0) return usage();
      Segment s;
      if (load(a, s))
        segs.push_back(s);
      else
        unreadable++;
    }
  }
  int refused = unreadable;
  for (auto &s : segs) refused += check(s, true) ? 1 : 0;
  printf("%zu segment(s) checked, %d refused\n", segs.size() + unreadable, refused);
  return refused ? 1 : 0;
}
