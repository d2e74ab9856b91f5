// Levels made of four segments: the train driven with one preference kept,
// every turn choice explored, and the same done tile by tile on the
// assembled field with the game's own steering, to prove the two agree.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "model.h"

// Segment index, from 0, for each quarter in field_load's order.
struct Level {
  int seg[4];
};
std::string level_name(const Level &k);  // the segment numbers, as the game logs them

template <typename F>
void for_each_level(int n, F f) {
  Level k;
  for (k.seg[0] = 0; k.seg[0] < n; k.seg[0]++)
    for (k.seg[1] = 0; k.seg[1] < n; k.seg[1]++)
      for (k.seg[2] = 0; k.seg[2] < n; k.seg[2]++)
        for (k.seg[3] = 0; k.seg[3] < n; k.seg[3]++) f(k);
}

// One decision of a drive: the tile the train decided on (0..31), the
// direction it leaves in, and whether the other preference would have
// decided otherwise.  A wreck is told by dir -1 on the wrecked tile.
struct Step {
  int y, x, dir;
  bool junction;
  bool operator==(const Step &o) const {
    return y == o.y && x == o.x && dir == o.dir && junction == o.junction;
  }
};

struct DriveResult {
  bool wrecked = false;
  int wreck_move = 0, wreck_y = 0, wreck_x = 0;
  int junctions = 0;  // decisions the preference turned
  int teleports = 0;  // decisions on a teleporter
  int repeats_at = 0;  // the move at which the drive came back to a landing it had made, 0 if it did not
};

struct ExploreResult {
  int track = 0, reached = 0;          // track tiles of the level, and those the train can enter
  std::vector<std::array<int, 2>> doomed_entries;  // {quarter, landing state}: no way on without a wreck
  // Per quarter: the hazards and traps reached there, and the tiles
  // entered or wrecked on.
  std::vector<Choice> hazards[4], traps[4];
  TileSet covered[4]{}, wrecks[4]{};
};

class LevelRunner {
 public:
  explicit LevelRunner(std::vector<SegmentModel> &models);
  void use(const Level &k);
  // The train started as newlevel starts it, with pref kept for moves tile
  // moves.  A trace, when asked for, gets every decision and turns off the
  // shortcut that ends a drive once it repeats itself.
  DriveResult drive(int pref, int moves, std::vector<Step> *trace = nullptr);
  // Valid until the next call.
  const ExploreResult &explore();

 private:
  struct Decided {
    int y, x, dir;
    bool operator==(const Decided &o) const { return y == o.y && x == o.x && dir == o.dir; }
  };
  std::vector<SegmentModel> &models_;
  Level level_{};
  const SegmentModel *quarter_[4] = {};
  int start_y_ = 0, start_x_ = 0;
  // Drive: when each (quarter, landing) was last met, in which run, at which move.
  std::vector<int> stamp_, when_;
  int run_ = 0;
  std::vector<unsigned char> flags_;
  ExploreResult explored_;
  std::vector<int> todo_;
  // The level's teleporters, and its teleporter decisions so far, by (tile,
  // arrival, preference).
  std::vector<std::array<int, 2>> teleporters_;
  std::vector<int> tele_stamp_;
  std::vector<Decided> tele_result_;
  int level_stamp_ = 0;

  Decided teleport(int y, int x, int arrival, int pref);
};

// The reference: the level assembled and started as the game does it, and
// the train moved tile by tile with orienttrain on the whole field.
std::vector<Step> drive_directly(const std::vector<Segment> &segs, const Level &k, int pref, int moves);
// Every turn choice, tile by tile: the tiles entered and wrecked on.
void explore_directly(const std::vector<Segment> &segs, const Level &k, TileSet covered[4], TileSet wrecks[4]);
