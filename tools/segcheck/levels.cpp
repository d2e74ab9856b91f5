// Levels: driving and exploring over the segment models, and the tile-by-tile
// reference on the assembled field.
#include "levels.h"

#include <algorithm>
#include <cassert>

#include "game.h"

namespace {

constexpr int W = FIELD_WIDTH;
constexpr int MASK = W - 1;  // the field is 32 tiles round: wrapping is masking
static_assert(FIELD_WIDTH == 2 * SIZE && FIELD_HEIGHT == FIELD_WIDTH && (W & MASK) == 0);

int quarter_of(int y, int x) { return (y / SIZE) * 2 + x / SIZE; }
int local_tile(int y, int x) { return (y % SIZE) * SIZE + x % SIZE; }
int quarter_top(int q) { return q / 2 * SIZE; }
int quarter_left(int q) { return q % 2 * SIZE; }

// The state key of a landing anywhere on the field.
int landing_key(int y, int x, int dir) {
  return quarter_of(y, x) * NUM_STATES + state_of(local_tile(y, x), dir);
}

// The level start as newlevel makes it: the first start marker row by row
// (0-based), every marker turned into a reflector.  False when there is none.
bool start_directly(const std::vector<Segment> &segs, const Level &k, int &sy, int &sx) {
  for (int q = 0; q < 4; q++) field_put_segment(q, segs[k.seg[q]].tiles);
  sy = -1;
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++)
      if (field_get(y, x) == TILE_START) {
        if (sy < 0) sy = y - 1, sx = x - 1;
        field_set(y, x, TILE_REFLECTOR);
      }
  return sy >= 0;
}

void place_train(int y, int x, int dir, int pref) {
  train = train_rec{};
  train.y = y + 1;
  train.x = x + 1;
  train.vdir = DIR_V[dir];
  train.hdir = DIR_H[dir];
  train.turnpref = pref;
}

}  // namespace

std::string level_name(const Level &k) {
  std::string s;
  for (int q = 0; q < 4; q++) {
    if (q) s += ' ';
    s += std::to_string(k.seg[q] + 1);
  }
  return s;
}

LevelRunner::LevelRunner(std::vector<SegmentModel> &models)
    : models_(models),
      stamp_(4 * NUM_STATES),
      when_(4 * NUM_STATES),
      tele_stamp_(W * W * NUM_DIRS * 2),
      tele_result_(W * W * NUM_DIRS * 2) {}

void LevelRunner::use(const Level &k) {
  level_ = k;
  level_stamp_++;
  teleporters_.clear();
  for (int q = 0; q < 4; q++) {
    quarter_[q] = &models_[k.seg[q]];
    for (int t : quarter_[q]->teleporter_tiles())
      teleporters_.push_back({quarter_top(q) + t / SIZE, quarter_left(q) + t % SIZE});
  }
  // The first start marker row by row lies in the top half when either top
  // segment has one, the left one first in a shared row.
  start_y_ = -1;
  for (int half = 0; half < 2 && start_y_ < 0; half++) {
    int best = -1;
    for (int q = 2 * half; q < 2 * half + 2; q++) {
      int t = models_[k.seg[q]].first_start();
      if (t < 0 || (best >= 0 && t / SIZE >= models_[k.seg[best]].first_start() / SIZE)) continue;
      best = q;
    }
    if (best < 0) continue;
    int t = models_[k.seg[best]].first_start();
    start_y_ = quarter_top(best) + t / SIZE;
    start_x_ = quarter_left(best) + t % SIZE;
  }
  assert(start_y_ >= 0);  // every segment that passes its checks has a start marker
}

// The game's teleporter scan: the rest of the train's row to the right, then
// each row above, every row from the train's column on, the train's own tile
// last.  Then the far teleporter's own decision, which the segment model has.
LevelRunner::Decided LevelRunner::teleport(int y, int x, int arrival, int pref) {
  int key = ((y * W + x) * NUM_DIRS + arrival) * 2 + pref;
  if (tele_stamp_[key] == level_stamp_) return tele_result_[key];
  tele_stamp_[key] = level_stamp_;
  int best_rank = W * W + 1, ty = y, tx = x;
  for (auto [py, px] : teleporters_) {
    int rank = ((y - py) & MASK) * W + ((px - x) & MASK);
    if (rank == 0) rank = W * W;
    if (rank < best_rank) best_rank = rank, ty = py, tx = px;
  }
  int dir = quarter_[quarter_of(ty, tx)]->teleport_departure(local_tile(ty, tx), arrival, pref);
  assert(dir >= 0);  // no reflector beside a teleporter sends the train on once more
  return tele_result_[key] = {ty, tx, dir};
}

DriveResult LevelRunner::drive(int pref, int moves, std::vector<Step> *trace) {
  DriveResult res;
  run_++;
  if ((int)flags_.size() <= moves) flags_.resize(moves + 1);
  int y = start_y_, x = start_x_, d = DIR_SE;
  for (int m = 1; m <= moves; m++) {
    int ly = (y + DIR_V[d]) & MASK, lx = (x + DIR_H[d]) & MASK;
    int key = landing_key(ly, lx, d);
    if (!trace && stamp_[key] == run_) {
      // The same landing with the same preference: the drive repeats itself
      // from here on and cannot wreck.
      int first = when_[key], round = m - first;
      res.repeats_at = m;
      for (int j = m; j <= moves; j++) {
        int f = flags_[first + (j - m) % round];
        res.junctions += f & 1;
        res.teleports += f >> 1;
      }
      break;
    }
    stamp_[key] = run_;
    when_[key] = m;
    int q = key / NUM_STATES, s = key % NUM_STATES;
    const SegmentModel &model = *quarter_[q];
    int dec = model.decide(s, pref);
    if (dec == WRECK) {
      res.wrecked = true;
      res.wreck_move = m;
      res.wreck_y = ly;
      res.wreck_x = lx;
      if (trace) trace->push_back({ly, lx, -1, false});
      break;
    }
    bool junction, tele = dec == TELEPORT;
    if (tele) {
      Decided mine = teleport(ly, lx, d, pref);
      junction = !(mine == teleport(ly, lx, d, !pref));
      y = mine.y, x = mine.x, d = mine.dir;
    } else {
      junction = model.junction(s);
      y = ly, x = lx, d = dec;
    }
    flags_[m] = (unsigned char)(junction | tele << 1);
    res.junctions += junction;
    res.teleports += tele;
    if (trace) trace->push_back({y, x, d, junction});
  }
  return res;
}

const ExploreResult &LevelRunner::explore() {
  ExploreResult &r = explored_;
  r.track = r.reached = 0;
  r.doomed_entries.clear();
  for (int q = 0; q < 4; q++) {
    r.hazards[q].clear();
    r.traps[q].clear();
    r.covered[q] = r.wrecks[q] = TileSet{};
  }
  run_++;
  std::vector<int> &todo = todo_;
  auto visit = [&](int y, int x, int d) {
    int ly = (y + DIR_V[d]) & MASK, lx = (x + DIR_H[d]) & MASK;
    int key = landing_key(ly, lx, d);
    if (stamp_[key] == run_) return;
    stamp_[key] = run_;
    todo.push_back(key);
  };
  auto gather = [](std::vector<Choice> &into, const std::vector<Choice> &from) {
    for (const Choice &c : from)
      if (std::find(into.begin(), into.end(), c) == into.end()) into.push_back(c);
  };
  visit(start_y_, start_x_, DIR_SE);
  while (!todo.empty()) {
    int key = todo.back();
    todo.pop_back();
    int q = key / NUM_STATES, s = key % NUM_STATES;
    const Closure &c = models_[level_.seg[q]].closure(s);
    if (c.doomed_entry) r.doomed_entries.push_back({q, s});
    for (int w = 0; w < (int)c.covered.size(); w++) {
      r.covered[q][w] |= c.covered[w];
      r.wrecks[q][w] |= c.wrecks[w];
    }
    gather(r.hazards[q], c.hazards);
    gather(r.traps[q], c.traps);
    for (auto [t, d] : c.exits) visit(quarter_top(q) + t / SIZE, quarter_left(q) + t % SIZE, d);
    for (int tele : c.teleports) {
      int y = quarter_top(q) + tile_of(tele) / SIZE, x = quarter_left(q) + tile_of(tele) % SIZE;
      for (int pref = 0; pref < 2; pref++) {
        Decided out = teleport(y, x, arrival_of(tele), pref);
        visit(out.y, out.x, out.dir);
      }
    }
  }
  for (int q = 0; q < 4; q++) {
    r.track += models_[level_.seg[q]].track_tiles();
    r.reached += count(r.covered[q]);
  }
  return r;
}

std::vector<Step> drive_directly(const std::vector<Segment> &segs, const Level &k, int pref, int moves) {
  std::vector<Step> trace;
  int sy, sx;
  if (!start_directly(segs, k, sy, sx)) return trace;
  place_train(sy, sx, DIR_SE, pref);
  for (int m = 1; m <= moves; m++) {
    train.x = clipx(train.x + train.hdir);
    train.y = clipy(train.y + train.vdir);
    train_rec landed = train;
    train.turnpref = !pref;
    orienttrain();
    train_rec other = train;
    train = landed;
    orienttrain();
    if (train.crashed) {
      trace.push_back({train.y - 1, train.x - 1, -1, false});
      break;
    }
    bool junction = other.crashed || other.y != train.y || other.x != train.x || other.vdir != train.vdir ||
                    other.hdir != train.hdir;
    trace.push_back({train.y - 1, train.x - 1, dir_of(train.vdir, train.hdir), junction});
  }
  return trace;
}

void explore_directly(const std::vector<Segment> &segs, const Level &k, TileSet covered[4], TileSet wrecks[4]) {
  for (int q = 0; q < 4; q++) covered[q] = wrecks[q] = TileSet{};
  int sy, sx;
  if (!start_directly(segs, k, sy, sx)) return;
  // Decided states: the tile decided on and the direction left in.
  std::vector<char> seen(W * W * NUM_DIRS);
  std::vector<int> todo{(sy * W + sx) * NUM_DIRS + DIR_SE};
  seen[todo[0]] = 1;
  while (!todo.empty()) {
    int s = todo.back();
    todo.pop_back();
    int d = s % NUM_DIRS, y = (s / NUM_DIRS / W + DIR_V[d]) & MASK, x = (s / NUM_DIRS % W + DIR_H[d]) & MASK;
    for (int pref = 0; pref < 2; pref++) {
      place_train(y, x, d, pref);
      orienttrain();
      int q = quarter_of(y, x);
      if (train.crashed) {
        add(wrecks[q], local_tile(y, x));
        continue;
      }
      add(covered[q], local_tile(y, x));
      int n = ((train.y - 1) * W + train.x - 1) * NUM_DIRS + dir_of(train.vdir, train.hdir);
      if (!seen[n]) {
        seen[n] = 1;
        todo.push_back(n);
      }
    }
  }
}
