// segcheck's modes over the whole set, and the report on one segment.
#include "report.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <string>

#include "designs.h"
#include "levels.h"

namespace {

// Caps how many lines of each kind (WRECK, POOR, DOOMED, TRAP, DIFFER) are printed. The counters
// behind them are incremented with the same test, so totals stay exact: with 40 wrecks the first
// 25 are printed and the summary still says 40.
constexpr int MAX_REPORTED = 25;

// The floors of the figures.
constexpr int MIN_SEGMENTS = 24;
constexpr int MIN_DESIGNS = 18;
constexpr int MIN_LAYOUTS = 20;
constexpr int MAX_GRIDS = 4;  // segments with all four straight lines across
// Tested as most * MAX_OUTLINE_SHARE <= n to avoid rounding. With 25 segments the floor prints as
// "<= 6": six sharing an outline gives 24 <= 25 and passes, seven gives 28 and fails.
constexpr int MAX_OUTLINE_SHARE = 4;  // no outline in more than a quarter of the segments
constexpr int MIN_HAZARD_SEGMENTS = 13;
// A histogram over 0..HAZARD_REACH, filled by wreck_distances, is counted for how many of its bins
// are non-empty.
constexpr int MIN_WRECK_DISTANCES = 3;  // different counts of moves from a fatal choice to its wreck
constexpr double MAX_JUNCTION_SPACING = 6.0;
constexpr double MIN_TELEPORTER_LEVELS = 85.0;  // percent of levels with two teleporters or more
constexpr int MIN_SEGMENTS_PER_KIND = 3;
constexpr double MIN_REACH = 30.0;  // percent of a level's track the train can reach

// Tiles are row-major indices into the segment; the text is 1-based. Tile SIZE + 2 reads "(row 2,
// col 3)".
std::string at(int tile) {
  return "(row " + std::to_string(tile / SIZE + 1) + ", col " + std::to_string(tile % SIZE + 1) + ")";
}

// Preference 0 turns left and 1 turns right, wherever pref is passed in this file.
const char *side_name(int pref) { return pref ? "right" : "left"; }

std::string describe(const Route &r) {
  std::string s;
  switch (r.end) {
    case Route::EXIT: s = "leaves " + std::string(dir_name(r.dir)) + " from " + at(r.tile); break;
    case Route::TELEPORTER: s = "teleporter " + at(r.tile); break;
    case Route::WRECKED: s = "WRECKED at " + at(r.tile); break;
    case Route::LOOP: s = "goes round inside"; break;
  }
  // moves and junctions come from the model's route, so a wrecked or looping route still reports
  // how far it got.
  return s + ", " + std::to_string(r.moves) + " moves, " + std::to_string(r.junctions) + " junctions";
}

std::string hazard_text(const SegmentModel &m, const Choice &c) {
  // The wreck tile and the move count come from the model, so every hazard and trap line carries
  // the latest wreck that the choice allows.
  return "at " + at(tile_of(c.state)) + " arriving " + dir_name(arrival_of(c.state)) + ", turning " +
         side_name(c.pref) + " wrecks at " + at(m.wreck_tile(c.state, c.pref)) + " within " +
         std::to_string(m.moves_to_wreck(c.state, c.pref)) + " moves";
}

// A way into the segment: the landing for each preference.
struct Entry {
  std::string name;
  // One landing per preference. Crossings and the start share a landing for both. A teleporter
  // departure can differ, because the far teleporter's own decision depends on the preference.
  int state[2];
  // Marks entries that report_segment holds to the rule that a train sent in by a teleporter meets
  // a junction before it leaves.
  bool teleporter = false;
};

// Where a train sent to teleporter t lands next.  The shape rules keep
// reflectors away from teleporters, so there is always a direction.
int departure_landing(const SegmentModel &m, int t, int arrival, int pref) {
  int d = m.teleport_departure(t, arrival, pref);
  // With no departure direction, the entry falls back to the landing on the teleporter tile
  // itself, arriving as it came.
  return d < 0 ? state_of(t, arrival) : SegmentModel::landing(t, d);
}

std::vector<Entry> entries_of(const SegmentModel &m) {
  // Names are taken by i % 4, so the crossings are named in rounds of west, east, north, south in
  // the order crossing_entries gives them.
  static const char *const from[4] = {"from the west", "from the east", "from the north", "from the south"};
  std::vector<Entry> e;
  std::vector<int> crossings = m.crossing_entries();
  for (size_t i = 0; i < crossings.size(); i++)
    e.push_back({std::string(from[i % 4]) + " at " + at(tile_of(crossings[i])), {crossings[i], crossings[i]}});
  // start_entry is negative when the segment holds no start marker, and then no entry is added.
  if (int s = m.start_entry(); s >= 0) e.push_back({"from the start " + at(m.first_start()), {s, s}});
  // Only east and west arrivals are modelled for a departure. report_segment faults any way in
  // that can reach a teleporter moving north or south.
  for (int t : m.teleporter_tiles())
    for (int a : {DIR_E, DIR_W})
      e.push_back({"out of teleporter " + at(t) + " heading " + dir_name(a),
                   {departure_landing(m, t, a, 0), departure_landing(m, t, a, 1)},
                   true});
  return e;
}

// The segment beside a map of what the train does on it: J a junction the
// preference turns, H a junction with a hazard on one side, X where a wreck
// stands, ? track no train enters.
void print_map(const SegmentModel &m, const std::vector<Choice> &hazards, const TileSet &covered) {
  char map[SEGMENT_TILES];
  for (int t = 0; t < SEGMENT_TILES; t++) {
    int tile = m.placed()[t];
    // Track that no explored way enters starts as '?'. Empty ground and reflectors, start markers
    // included once placed, start blank.
    map[t] = tile != TILE_EMPTY && tile != TILE_REFLECTOR && !has(covered, t) ? '?' : ' ';
    for (int a = 0; a < NUM_DIRS; a++)
      if (has(covered, t) && m.junction(state_of(t, a)) && m.decide(state_of(t, a), 0) != WRECK) map[t] = 'J';
  }
  // Hazards are drawn last and overwrite J and '?'. A later hazard's X can cover an earlier H on
  // the same tile.
  for (const Choice &c : hazards) {
    map[tile_of(c.state)] = 'H';
    map[m.wreck_tile(c.state, c.pref)] = 'X';
  }
  for (int r = 0; r < SIZE; r++) {
    printf("    ");
    // The left picture uses the segment's own tiles, so start markers show as start markers, while
    // the map beside it was built from the placed tiles.
    for (int c = 0; c < SIZE; c++) putchar(symbols[m.segment().at(r, c)]);
    printf("   ");
    for (int c = 0; c < SIZE; c++) putchar(map[r * SIZE + c]);
    printf("\n");
  }
}

// What every level of the set does, driven and explored.
struct Totals {
  long long levels = 0, runs = 0, moves = 0, junctions = 0, teleports = 0, teleporting_runs = 0;
  long long wrecks = 0, two_teleporters = 0, unsettled = 0;
  // The largest repeats_at over all drives. A drive that neither wrecked nor repeated counts in
  // unsettled instead.
  int settled = 0;  // the latest move at which a drive began to repeat itself
  long long poor = 0, doomed = 0, traps_met = 0;
  // reach_low starts above 100% so that the first explored level always becomes the lowest.
  double reach_sum = 0, reach_low = 101;
  Level low{};
  // Indexed by segment, not by level. gather keeps each choice once, however many levels meet it.
  std::vector<std::vector<Choice>> hazards, traps;  // per segment, met in some level
};

void gather(std::vector<Choice> &into, const std::vector<Choice> &from) {
  // A linear search keeps the first-seen order and drops duplicates, comparing by state and
  // preference.
  for (const Choice &c : from)
    if (std::find(into.begin(), into.end(), c) == into.end()) into.push_back(c);
}

// For each level it drives both preferences when drive is set and explores when explore is set.
// floor only matters when exploring.
Totals run_levels(std::vector<SegmentModel> &models, int moves, double floor, bool drive, bool explore) {
  Totals t;
  int n = (int)models.size();
  t.hazards.resize(n);
  t.traps.resize(n);
  LevelRunner runner(models);
  for_each_level(n, [&](const Level &k) {
    t.levels++;
    runner.use(k);
    int teleporters = 0;
    for (int q = 0; q < 4; q++) teleporters += models[k.seg[q]].teleporters();
    t.two_teleporters += teleporters >= 2;
    for (int pref = 0; drive && pref < 2; pref++) {
      DriveResult r = runner.drive(pref, moves);
      t.runs++;
      // A wrecked drive counts the moves up to its wreck and any other drive counts the full
      // budget, so spacing divides real moves by junctions.
      t.moves += r.wrecked ? r.wreck_move : moves;
      t.junctions += r.junctions;
      t.teleports += r.teleports;
      t.teleporting_runs += r.teleports > 0;
      t.settled = std::max(t.settled, r.repeats_at);
      t.unsettled += !r.wrecked && !r.repeats_at;
      if (r.wrecked && t.wrecks++ < MAX_REPORTED) {
        // Quarters are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right. A wreck at
        // 0-based row SIZE, col 2 gives q = 2 and tile 2 of that segment.
        int q = r.wreck_y / SIZE * 2 + r.wreck_x / SIZE;
        int tile = r.wreck_y % SIZE * SIZE + r.wreck_x % SIZE;
        printf("WRECK: segments %s, turning always %s, move %d: at row %d, col %d (%s %s)\n",
               level_name(k).c_str(), side_name(pref), r.wreck_move, r.wreck_y + 1, r.wreck_x + 1,
               models[k.seg[q]].segment().name.c_str(), at(tile).c_str());
      }
    }
    // Returns from the lambda only, so the next level is still visited.
    if (!explore) return;
    const ExploreResult &e = runner.explore();
    // The max keeps a level with no track from dividing by zero; it then reports 0%.
    double reach = 100.0 * e.reached / std::max(e.track, 1);
    t.reach_sum += reach;
    if (reach < t.reach_low) t.reach_low = reach, t.low = k;
    if (reach < floor && t.poor++ < MAX_REPORTED)
      printf("POOR: segments %s: the train can reach only %.1f%% of the track\n", level_name(k).c_str(), reach);
    // Each doomed entry pairs a quarter of the field with a landing state in that quarter's
    // segment.
    for (auto [q, s] : e.doomed_entries)
      if (t.doomed++ < MAX_REPORTED)
        printf("DOOMED: segments %s: coming into %s at %s arriving %s, every way on wrecks\n",
               level_name(k).c_str(), models[k.seg[q]].segment().name.c_str(), at(tile_of(s)).c_str(),
               dir_name(arrival_of(s)));
    for (int q = 0; q < 4; q++) {
      gather(t.hazards[k.seg[q]], e.hazards[q]);
      gather(t.traps[k.seg[q]], e.traps[q]);
    }
  });
  // Traps are printed after all levels, once per segment and choice, not once for every level that
  // meets them.
  for (int i = 0; i < n; i++) {
    const SegmentModel &m = models[i];
    for (const Choice &c : t.traps[i])
      if (t.traps_met++ < MAX_REPORTED)
        printf("TRAP: %s: %s, too far past the junction to see\n", m.segment().name.c_str(),
               hazard_text(m, c).c_str());
  }
  return t;
}

// With no junction at all the spacing is huge, so the junction-spacing figure fails rather than
// dividing by zero. For example, 6000 moves over 1200 junctions gives 5.00.
double spacing(const Totals &t) { return t.junctions ? (double)t.moves / t.junctions : 1e9; }

void print_drive(const Totals &t, int moves) {
  printf("drive: %lld levels, turning always left and always right, %d tile moves each\n", t.levels, moves);
  printf("  wrecks: %lld\n", t.wrecks);
  // The "never wrecks" claim is printed only when no drive wrecked and every drive was seen
  // repeating.
  if (!t.wrecks && !t.unsettled)
    printf("  every drive came back to a landing it had made by move %d and repeats itself from there:\n"
           "  none wrecks, however long it runs\n",
           t.settled);
  printf("  junctions (decisions the preference turns): one every %.2f tile moves\n", spacing(t));
  printf("  teleports: %lld, in %.1f%% of the drives\n", t.teleports, 100.0 * t.teleporting_runs / t.runs);
}

void print_explore(const std::vector<SegmentModel> &models, const Totals &t, double floor) {
  printf("explore: %lld levels, every turn choice at every decision\n", t.levels);
  printf("  track the train can reach: %.1f%% on average, %.1f%% at least (segments %s); below %.0f%%: %lld\n",
         t.reach_sum / t.levels, t.reach_low, level_name(t.low).c_str(), floor, t.poor);
  int with = 0;
  for (size_t i = 0; i < models.size(); i++) {
    if (t.hazards[i].empty()) continue;
    with++;
    for (const Choice &c : t.hazards[i])
      printf("  hazard: %s: %s\n", models[i].segment().name.c_str(), hazard_text(models[i], c).c_str());
  }
  printf("  segments with a hazard the train can meet: %d of %zu\n", with, models.size());
  printf("  traps too far past a junction: %lld; ways in with every way on wrecking: %lld\n", t.traps_met,
         t.doomed);
}

// Hazards alone are not faults; only poor reach, doomed entries and traps make the exit status 1.
int explore_faults(const Totals &t) { return t.poor || t.doomed || t.traps_met ? 1 : 0; }

struct Figure {
  const char *name;
  std::string measured, floor;
  bool ok;
};

// The result is cut off at 63 characters, which is ample for the short numeric formats used here.
std::string fmt(const char *f, double v) {
  char b[64];
  snprintf(b, sizeof b, f, v);
  return b;
}

// The straight lines across of every segment; returns how many segments have
// all four.
int count_grids(const std::vector<Segment> &segs) {
  int grids = 0, two = 0;
  std::string named;
  for (const Segment &s : segs) {
    // straight_lines returns a bit set of lines, so popcount gives how many a segment has.
    int lines = std::popcount((unsigned)straight_lines(s));
    two += lines >= 2;
    if (lines == NUM_LINES) grids++, named += " " + s.name;
  }
  printf("straight lines across: all four in %d segment(s)%s; two or more in %d\n", grids,
         named.empty() ? "" : (":" + named).c_str(), two);
  return grids;
}

// The moves from each hazard's fatal choice to its wreck, counted from the
// move onto the junction; returns how many different counts there are.
int wreck_distances(const std::vector<SegmentModel> &models, const Totals &t, std::string &values) {
  // The counts run from 0 to HAZARD_REACH. Hazards counting 3, 4 and 6 moves leave values "3 4 6"
  // and return 3.
  int hazards_at[HAZARD_REACH + 1] = {};
  for (size_t i = 0; i < models.size(); i++)
    for (const Choice &c : t.hazards[i]) hazards_at[models[i].moves_to_wreck(c.state, c.pref)]++;
  printf("moves from the last chance to choose to the wreck:");
  int different = 0;
  for (int m = 0; m <= HAZARD_REACH; m++)
    if (hazards_at[m]) {
      printf(" %d moves: %d hazard(s);", m, hazards_at[m]);
      values += (different++ ? " " : "") + std::to_string(m);
    }
  printf("\n");
  return different;
}

}  // namespace

// Runs two passes over every way in. First it follows each preference kept throughout, faulting
// wrecks and teleporter entries that meet no junction. Then it takes every turn choice through the
// closures, faulting doomed entries, north or south entries into a teleporter, and traps. Fault
// lines print even when not verbose. Hazards, coverage and the map print only when verbose.
int report_segment(SegmentModel &m, bool verbose) {
  int faults = 0;
  const Segment &s = m.segment();
  std::vector<Entry> entries = entries_of(m);
  if (verbose) printf("  straight lines across: %s\n", line_names(straight_lines(s)).c_str());
  if (verbose) printf("  ways in, with one preference kept:\n");
  long long moves = 0, junctions = 0;
  for (const Entry &e : entries) {
    if (verbose) printf("    %s\n", e.name.c_str());
    for (int pref = 0; pref < 2; pref++) {
      Route r = m.route(e.state[pref], pref);
      if (verbose) printf("      %-5s %s\n", side_name(pref), describe(r).c_str());
      moves += r.moves;
      junctions += r.junctions;
      if (r.end == Route::WRECKED) {
        printf("%s: FAULT: turning always %s, a train coming in %s wrecks at %s\n", s.path.c_str(),
               side_name(pref), e.name.c_str(), at(r.tile).c_str());
        faults++;
      }
      // Teleporters in other segments can send the train straight back in:
      // without a choice on the way two of them hold it for ever.
      if (e.teleporter && r.junctions == 0 && (r.end == Route::EXIT || r.end == Route::TELEPORTER)) {
        printf("%s: FAULT: turning always %s, a train coming %s meets no junction before it %s\n",
               s.path.c_str(), side_name(pref), e.name.c_str(),
               r.end == Route::EXIT ? "leaves the segment" : "reaches a teleporter");
        faults++;
      }
    }
  }
  if (verbose)
    printf("  junctions on these ways: one every %.2f tile moves\n", junctions ? (double)moves / junctions : 0.0);

  // Everything the ways in lead to, with every turn choice.
  std::vector<Choice> hazards, traps;
  TileSet covered{};
  // Each teleporter landing is reported once, even when several ways in reach it.
  std::vector<bool> bad_entry(NUM_STATES);
  for (const Entry &e : entries)
    for (int pref = 0; pref < 2; pref++) {
      const Closure &c = m.closure(e.state[pref]);
      if (c.doomed_entry && pref == 0) {
        printf("%s: FAULT: coming in %s, every way on wrecks\n", s.path.c_str(), e.name.c_str());
        faults++;
      }
      gather(hazards, c.hazards);
      gather(traps, c.traps);
      // The tile sets are unions of 64-bit words, so covered becomes every tile any way in can
      // enter.
      for (int w = 0; w < (int)covered.size(); w++) covered[w] |= c.covered[w];
      for (int tele : c.teleports)
        if (arrival_of(tele) != DIR_E && arrival_of(tele) != DIR_W && !bad_entry[tele]) {
          // The train leaves the far teleporter turned as a + turns it, towards
          // track that teleporter may not have.
          bad_entry[tele] = true;
          printf("%s: FAULT: coming in %s, a train can enter the teleporter at %s moving %s\n", s.path.c_str(),
                 e.name.c_str(), at(tile_of(tele)).c_str(), dir_name(arrival_of(tele)));
          faults++;
        }
    }
  for (const Choice &c : hazards)
    if (verbose) printf("  hazard: %s\n", hazard_text(m, c).c_str());
  for (const Choice &c : traps) {
    printf("%s: FAULT: trap: %s, too far past the junction to see\n", s.path.c_str(), hazard_text(m, c).c_str());
    faults++;
  }
  std::string unused;
  // Placed tiles are used, so start markers count as reflectors and are never listed as track no
  // train enters.
  for (int t = 0; t < SEGMENT_TILES; t++) {
    int tile = m.placed()[t];
    if (tile != TILE_EMPTY && tile != TILE_REFLECTOR && !has(covered, t)) unused += " " + at(t);
  }
  if (verbose && !unused.empty()) printf("  track no train enters:%s\n", unused.c_str());
  if (verbose) print_map(m, hazards, covered);
  return faults;
}

int drive_mode(std::vector<SegmentModel> &models, int moves) {
  Totals t = run_levels(models, moves, 0, true, false);
  print_drive(t, moves);
  // Exits with 1 as soon as any drive in any level wrecked.
  return t.wrecks ? 1 : 0;
}

int explore_mode(std::vector<SegmentModel> &models, double floor) {
  // floor decides which levels print POOR and feed explore_faults.
  Totals t = run_levels(models, 0, floor, false, true);
  print_explore(models, t, floor);
  return explore_faults(t);
}

// Compares the segment models with a direct run on each assembled field, for every level whose
// running index is a multiple of every. Levels 0, every, 2 * every and so on are compared, so
// every must be at least 1.
int crosscheck_mode(const std::vector<Segment> &segs, std::vector<SegmentModel> &models, int every) {
  LevelRunner runner(models);
  long long index = 0, compared = 0, differ = 0;
  auto differs = [&](const Level &k, const std::string &what) {
    if (differ++ < MAX_REPORTED) printf("DIFFER: segments %s: %s\n", level_name(k).c_str(), what.c_str());
  };
  for_each_level((int)segs.size(), [&](const Level &k) {
    if (index++ % every) return;
    compared++;
    runner.use(k);
    for (int pref = 0; pref < 2; pref++) {
      std::vector<Step> model;
      runner.drive(pref, LONGEST_LEVEL, &model);
      std::vector<Step> direct = drive_directly(segs, k, pref, LONGEST_LEVEL);
      // When one drive is a prefix of the other, the parting move is one past the shorter drive.
      auto [a, b] = std::mismatch(model.begin(), model.end(), direct.begin(), direct.end());
      if (a != model.end() || b != direct.end())
        differs(k, std::string("turning always ") + side_name(pref) + ", the drives part at move " +
                       std::to_string(a - model.begin() + 1));
    }
    const ExploreResult &e = runner.explore();
    TileSet covered[4], wrecks[4];
    explore_directly(segs, k, covered, wrecks);
    for (int q = 0; q < 4; q++)
      if (e.covered[q] != covered[q] || e.wrecks[q] != wrecks[q])
        differs(k, "with every choice, the tiles reached in quarter " + std::to_string(q + 1) + " differ");
  });
  printf("crosscheck: %lld levels, one in %d, driven %d tile moves each way and explored, over the segment\n"
         "models and tile by tile on the assembled field: %lld differ\n",
         compared, every, LONGEST_LEVEL, differ);
  // It also fails when no level was compared, so an empty check never passes.
  return differ || !compared ? 1 : 0;
}

int figures_mode(const std::vector<Segment> &segs, std::vector<SegmentModel> &models) {
  auto started = std::chrono::steady_clock::now();
  int n = (int)segs.size();
  int faults = 0;
  // Not verbose, so only the per-segment FAULT lines print, and their count joins the figures'
  // faults.
  for (SegmentModel &m : models) faults += report_segment(m, false);
  printf("designs:\n");
  int designs = count_designs(segs);
  int layouts = count_layouts(segs);
  int grids = count_grids(segs);

  // One pass both drives for LONGEST_LEVEL moves and explores, with MIN_REACH as the poor-level
  // floor.
  Totals t = run_levels(models, LONGEST_LEVEL, MIN_REACH, true, true);
  print_drive(t, LONGEST_LEVEL);
  print_explore(models, t, MIN_REACH);
  faults += explore_faults(t);

  // Outlines are kept in first-seen order, and the strict > below makes the first of equally
  // common outlines the one named.
  std::vector<std::string> outlines;
  for (const Segment &s : segs)
    if (std::find(outlines.begin(), outlines.end(), s.outline) == outlines.end()) outlines.push_back(s.outline);
  int most = 0;
  std::string most_name;
  printf("outlines:");
  for (const std::string &o : outlines) {
    int c = (int)std::count_if(segs.begin(), segs.end(), [&](const Segment &s) { return s.outline == o; });
    printf(" %s %d;", o.c_str(), c);
    if (c > most) most = c, most_name = o;
  }
  printf("\n");

  int hazard_segments = 0;
  for (const auto &h : t.hazards) hazard_segments += !h.empty();
  std::string distances;
  int different = wreck_distances(models, t, distances);

  // fewest_kind starts at n, so rare stays empty when every tile kind appears in all segments.
  int fewest_kind = n, lanes_low = SEGMENT_TILES;
  std::string rare, lane_poor;
  printf("segments holding each tile kind:");
  for (int code = 0; code < NUM_TILE_CODES; code++) {
    int c = (int)std::count_if(segs.begin(), segs.end(),
                               [&](const Segment &s) { return std::count(s.tiles, s.tiles + SEGMENT_TILES, code); });
    printf(" %c %d", symbols[code], c);
    if (c < fewest_kind) fewest_kind = c, rare = std::string("'") + symbols[code] + "'";
  }
  printf("\n");
  for (const Segment &s : segs)
    if (int l = lane_tiles(s); l < lanes_low) lanes_low = l, lane_poor = s.name;

  int symmetric_any = 0, symmetric_both = 0;
  for (const Segment &s : segs) {
    bool any = false;
    // Every symmetry index from 1 upward is tried, and any match makes the segment count.
    for (int k = 1; k < NUM_SYMMETRIES; k++) any = any || symmetric(s, k);
    symmetric_any += any;
    symmetric_both += symmetric(s, 4) && symmetric(s, 5);
  }
  printf("symmetric segments: %d under some turn or mirror, %d mirrored both ways\n", symmetric_any,
         symmetric_both);

  // The percentage of levels whose four segments hold two teleporters or more between them.
  double coverage = 100.0 * t.two_teleporters / t.levels;
  // Each figure stores its measured text, its floor text and whether it passed. Both the table and
  // the SHORT lines read it, so a new figure needs only one entry here.
  std::vector<Figure> figures = {
      {"segments", std::to_string(n), ">= " + std::to_string(MIN_SEGMENTS), n >= MIN_SEGMENTS},
      {"distinct designs", std::to_string(designs), ">= " + std::to_string(MIN_DESIGNS), designs >= MIN_DESIGNS},
      {"distinct track layouts", std::to_string(layouts), ">= " + std::to_string(MIN_LAYOUTS), layouts >= MIN_LAYOUTS},
      {"segments with all four straight lines across", std::to_string(grids), "<= " + std::to_string(MAX_GRIDS),
       grids <= MAX_GRIDS},
      {"segments of the commonest outline", std::to_string(most) + " (" + most_name + ")",
       "<= " + std::to_string(n / MAX_OUTLINE_SHARE), most * MAX_OUTLINE_SHARE <= n},
      {"segments with a hazard", std::to_string(hazard_segments), ">= " + std::to_string(MIN_HAZARD_SEGMENTS),
       hazard_segments >= MIN_HAZARD_SEGMENTS},
      {"moves from a fatal choice to its wreck", std::to_string(different) + (different == 1 ? " value (" : " values (") + distances + ")",
       ">= " + std::to_string(MIN_WRECK_DISTANCES) + " values", different >= MIN_WRECK_DISTANCES},
      {"wrecks, turning always left or right", std::to_string(t.wrecks), "0", t.wrecks == 0},
      {"tile moves per junction", fmt("%.2f", spacing(t)), fmt("<= %.0f", MAX_JUNCTION_SPACING),
       spacing(t) <= MAX_JUNCTION_SPACING},
      {"levels with two teleporters or more", fmt("%.2f%%", coverage), fmt(">= %.0f%%", MIN_TELEPORTER_LEVELS),
       coverage >= MIN_TELEPORTER_LEVELS},
      {"segments holding the rarest tile kind", std::to_string(fewest_kind) + " (" + rare + ")",
       ">= " + std::to_string(MIN_SEGMENTS_PER_KIND), fewest_kind >= MIN_SEGMENTS_PER_KIND},
      {"lane tiles in the poorest segment", std::to_string(lanes_low) + " (" + lane_poor + ")",
       ">= " + std::to_string(MIN_LANE_TILES), lanes_low >= MIN_LANE_TILES},
      {"track reached in the poorest level", fmt("%.1f%%", t.reach_low), fmt(">= %.0f%%", MIN_REACH),
       t.reach_low >= MIN_REACH},
  };
  printf("\nfigures of the %d segments, %lld levels:\n", n, t.levels);
  int short_ = 0;
  for (const Figure &f : figures)
    printf("  %-46s %-24s %-12s %s\n", f.name, f.measured.c_str(), f.floor.c_str(), f.ok ? "ok" : "SHORT");
  // Failing figures are listed again after the table, one SHORT line each, and short_ counts them
  // for the exit status.
  for (const Figure &f : figures) {
    if (f.ok) continue;
    printf("SHORT: %s: %s, want %s\n", f.name, f.measured.c_str(), f.floor.c_str());
    short_++;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  printf("faults: %d; figures short: %d; the report took %.1f s\n", faults, short_, seconds);
  // Returns 1 when any segment fault or any short figure was found.
  return faults || short_ ? 1 : 0;
}
