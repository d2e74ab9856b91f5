// The segment model: every decision taken once with the game's steering.
#include "model.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "game.h"

int count(const TileSet &s) {
  int n = 0;
  for (std::uint64_t w : s) n += std::popcount(w);
  return n;
}

namespace {

bool is_track(int tile) { return tile != TILE_EMPTY && tile != TILE_REFLECTOR; }

// Puts the train on segment tile t of the top-left quarter, just arrived in
// direction a, and lets the game decide.
void decide_in_field(int t, int a, int pref, bool teleported) {
  train = train_rec{};
  train.y = t / SIZE + 1;
  train.x = t % SIZE + 1;
  train.vdir = DIR_V[a];
  train.hdir = DIR_H[a];
  train.turnpref = pref;
  train.teleported = teleported;
  orienttrain();
}

}  // namespace

SegmentModel::SegmentModel(const Segment &s) : seg_(&s), closures_(NUM_STATES) {
  for (int t = 0; t < SEGMENT_TILES; t++) {
    placed_[t] = s.tiles[t] == TILE_START ? TILE_REFLECTOR : s.tiles[t];
    if (s.tiles[t] == TILE_START && first_start_ < 0) first_start_ = t;
    track_ += is_track(placed_[t]);
    if (placed_[t] == TILE_TELEPORTER) teleporter_tiles_.push_back(t);
  }
  // The same segment all round: across each edge the neighbours are then
  // what the edge rule makes them in every level.
  for (int q = 0; q < 4; q++) field_put_segment(q, placed_);
  departure_.assign(NUM_STATES * 2, -1);
  for (int t = 0; t < SEGMENT_TILES; t++)
    for (int a = 0; a < NUM_DIRS; a++)
      for (int pref = 0; pref < 2; pref++) {
        signed char &d = decision_[state_of(t, a)][pref];
        if (placed_[t] == TILE_TELEPORTER) {
          d = TELEPORT;
          // Only the tile rule and the look-ahead run on the far teleporter; they
          // read its neighbours, the same in every level.
          decide_in_field(t, a, pref, true);
          bool stayed = train.y == t / SIZE + 1 && train.x == t % SIZE + 1;
          departure_[state_of(t, a) * 2 + pref] = stayed ? (signed char)dir_of(train.vdir, train.hdir) : -1;
          continue;
        }
        decide_in_field(t, a, pref, false);
        // Without a teleporter under it the train never changes its tile in a decision.
        assert(train.crashed || (train.y == t / SIZE + 1 && train.x == t % SIZE + 1));
        d = train.crashed ? WRECK : (signed char)dir_of(train.vdir, train.hdir);
      }
  for (int i = 0; i < NUM_STATES; i++)  // the tile rules wreck whatever the preference
    assert((decision_[i][0] == WRECK) == (decision_[i][1] == WRECK));
  find_doomed();
}

int SegmentModel::landing(int tile, int dir) {
  int r = tile / SIZE + DIR_V[dir], c = tile % SIZE + DIR_H[dir];
  if (r < 0 || r >= SIZE || c < 0 || c >= SIZE) return -1;
  return state_of(r * SIZE + c, dir);
}

// Doomed: every way on wrecks the train inside the segment.  A way out of
// the segment, or onto a teleporter, counts as safe; the level explorer
// checks that the train is never doomed where it comes in.
void SegmentModel::find_doomed() {
  std::fill(doomed_, doomed_ + NUM_STATES, false);
  std::fill(survival_, survival_ + NUM_STATES, -1);
  auto branch_doomed = [&](int s, int pref) {
    int d = decision_[s][pref];
    if (d == WRECK) return true;
    if (d == TELEPORT) return false;
    int n = landing(tile_of(s), d);
    return n >= 0 && doomed_[n];
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (int s = 0; s < NUM_STATES; s++)
      if (!doomed_[s] && branch_doomed(s, 0) && branch_doomed(s, 1)) doomed_[s] = changed = true;
  }
}

// Doomed landings form no loop (a loop would be a way on without a wreck),
// so this ends.
int SegmentModel::survival(int s) const {
  if (survival_[s] >= 0) return survival_[s];
  int most = 0;
  for (int pref = 0; pref < 2; pref++) {
    int d = decision_[s][pref];
    if (d >= 0) most = std::max(most, 1 + survival(landing(tile_of(s), d)));
  }
  return survival_[s] = most;
}

int SegmentModel::moves_to_wreck(int s, int pref) const {
  int d = decision_[s][pref];
  if (doomed_[s] || d < 0) return 0;
  int n = landing(tile_of(s), d);
  if (n < 0 || !doomed_[n]) return 0;
  return 2 + survival(n);  // the move onto the junction, the move off it, and the rest
}

int SegmentModel::wreck_tile(int s, int pref) const {
  int d = decision_[s][pref];
  for (;;) {
    s = landing(tile_of(s), d);
    if (decision_[s][0] == WRECK) return tile_of(s);
    // Go on the way that keeps the train running longest.
    int a = decision_[s][0], b = decision_[s][1];
    auto last = [&](int dir) { return dir == WRECK ? 0 : 1 + survival(landing(tile_of(s), dir)); };
    d = last(a) >= last(b) ? a : b;
  }
}

const Closure &SegmentModel::closure(int entry) {
  if (closures_[entry]) return *closures_[entry];
  auto c = std::make_unique<Closure>();
  c->doomed_entry = doomed_[entry];
  std::vector<char> seen(NUM_STATES);
  std::vector<int> todo{entry};
  seen[entry] = 1;
  while (!todo.empty()) {
    int s = todo.back();
    todo.pop_back();
    int t = tile_of(s);
    if (decision_[s][0] == WRECK) {
      add(c->wrecks, t);
      continue;
    }
    add(c->covered, t);
    if (decision_[s][0] == TELEPORT) {
      c->teleports.push_back(s);
      continue;
    }
    for (int pref = 0; pref < 2; pref++) {
      int d = decision_[s][pref];
      if (int m = moves_to_wreck(s, pref)) (m <= HAZARD_REACH ? c->hazards : c->traps).push_back({s, pref});
      int n = landing(t, d);
      if (n < 0) {
        std::array<int, 2> exit{t, d};
        if (std::find(c->exits.begin(), c->exits.end(), exit) == c->exits.end()) c->exits.push_back(exit);
      } else if (!seen[n]) {
        seen[n] = 1;
        todo.push_back(n);
      }
    }
  }
  closures_[entry] = std::move(c);
  return *closures_[entry];
}

Route SegmentModel::route(int s, int pref) const {
  Route r;
  std::vector<char> seen(NUM_STATES);
  for (;;) {
    if (seen[s]) {
      r.end = Route::LOOP;
      return r;
    }
    seen[s] = 1;
    r.moves++;
    int d = decision_[s][pref];
    r.tile = tile_of(s);
    if (d == TELEPORT || d == WRECK) {
      r.end = d == TELEPORT ? Route::TELEPORTER : Route::WRECKED;
      return r;
    }
    r.junctions += junction(s);
    int n = landing(tile_of(s), d);
    if (n < 0) {
      r.end = Route::EXIT;
      r.dir = d;
      return r;
    }
    s = n;
  }
}

std::vector<int> SegmentModel::crossing_entries() const {
  std::vector<int> e;
  for (int p : {4, 11}) {
    e.push_back(state_of(p * SIZE, DIR_E));                  // from the west
    e.push_back(state_of(p * SIZE + SIZE - 1, DIR_W));       // from the east
    e.push_back(state_of(p, DIR_S));                         // from the north
    e.push_back(state_of((SIZE - 1) * SIZE + p, DIR_N));     // from the south
  }
  return e;
}

int SegmentModel::start_entry() const { return first_start_ < 0 ? -1 : landing(first_start_, DIR_SE); }

int SegmentModel::teleport_departure(int tile, int arrival, int pref) const {
  return departure_[state_of(tile, arrival) * 2 + pref];
}
