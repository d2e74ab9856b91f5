// What the game's steering does on one segment, for every tile and every
// direction the train can arrive in, with either turn preference.
//
// A decision reads the tile under the train, its eight neighbours and, on a
// teleporter, the whole field.  The edge rule makes the neighbours across a
// segment's edge the same in every level (open ground, and the matching
// crossing), so every decision but a teleporter's is the same wherever the
// segment lies: it is taken once here, with the game's own orienttrain, and a
// level is then driven from these tables.  A teleporter decision is the
// level's teleporter scan (levels.cpp) and then the far teleporter's own
// decision, which is taken here too: no reflector stands beside a teleporter,
// so that decision never sends the train on once more.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "segment.h"

// A landing: the train has just moved onto a tile of the segment, arriving
// in a direction, and is about to decide.
constexpr int NUM_STATES = SEGMENT_TILES * NUM_DIRS;
inline int state_of(int tile, int dir) { return tile * NUM_DIRS + dir; }
inline int tile_of(int state) { return state / NUM_DIRS; }
inline int arrival_of(int state) { return state % NUM_DIRS; }

// A decision: the direction the train leaves its tile in, or one of these.
constexpr signed char WRECK = -1;
constexpr signed char TELEPORT = -2;  // left to the level: the field decides

// A choice that wrecks the train within this many tile moves is a hazard;
// a longer way to a certain wreck is a trap the player cannot see coming.
// The moves are counted from the player's last chance to choose: the game
// takes a decision the moment the train lands on the junction, so the turn
// key must be down during the move onto it.  That move is the first, the one
// onto the wreck the last: a stub of one track tile past the junction is 3.
constexpr int HAZARD_REACH = 6;

using TileSet = std::array<std::uint64_t, SEGMENT_TILES / 64>;
inline void add(TileSet &s, int tile) { s[tile / 64] |= std::uint64_t(1) << (tile % 64); }
inline bool has(const TileSet &s, int tile) { return s[tile / 64] >> (tile % 64) & 1; }
int count(const TileSet &s);

// A junction choice that leads to a wreck: the landing state and the
// preference that wrecks.
struct Choice {
  int state;
  int pref;
  bool operator==(const Choice &o) const { return state == o.state && pref == o.pref; }
};

// Everything the train can do inside the segment from one landing, with
// every turn choice, until it leaves the segment or reaches a teleporter.
struct Closure {
  std::vector<std::array<int, 2>> exits;  // {tile, direction}: the next move leaves the segment
  std::vector<int> teleports;             // landings on a teleporter
  TileSet covered{};                      // track tiles entered
  TileSet wrecks{};                       // tiles a wreck can stand on
  std::vector<Choice> hazards;            // choices that wreck within HAZARD_REACH moves
  std::vector<Choice> traps;              // choices that wreck, but later
  bool doomed_entry = false;              // no choice at all avoids a wreck from here
};

// A train with one preference kept from a landing on: where it goes.
struct Route {
  enum End { EXIT, TELEPORTER, WRECKED, LOOP } end;
  int moves = 0;      // tile moves made, the first landing included
  int junctions = 0;  // decisions the preference turned
  int tile = 0;       // exit: the tile left from; teleporter / wreck: the tile landed on
  int dir = 0;        // exit: the direction it leaves in
};

class SegmentModel {
 public:
  // Takes every decision with the game's code; uses the global field and
  // train as scratch.
  explicit SegmentModel(const Segment &s);

  const Segment &segment() const { return *seg_; }
  // The tiles as a level holds them once started: start markers are reflectors.
  const int *placed() const { return placed_; }
  int track_tiles() const { return track_; }
  int teleporters() const { return (int)teleporter_tiles_.size(); }
  const std::vector<int> &teleporter_tiles() const { return teleporter_tiles_; }
  // The first start marker, row by row, or -1.
  int first_start() const { return first_start_; }

  signed char decide(int state, int pref) const { return decision_[state][pref]; }
  bool junction(int state) const { return decision_[state][0] != decision_[state][1]; }
  // The landing after leaving tile in direction dir, or -1 when that move
  // leaves the segment.
  static int landing(int tile, int dir);

  bool doomed(int state) const { return doomed_[state]; }
  // Moves from the last chance to choose pref at a safe landing, the move
  // onto its tile included, to the latest wreck that choice allows, when
  // every way on from it wrecks; 0 otherwise.
  int moves_to_wreck(int state, int pref) const;
  // Where the latest wreck that choice allows stands (a tile of the segment).
  int wreck_tile(int state, int pref) const;

  const Closure &closure(int state);
  Route route(int state, int pref) const;

  // Where trains come in from outside: the eight crossings and, when the
  // segment holds the level's start, the first move from the start marker.
  std::vector<int> crossing_entries() const;
  int start_entry() const;
  // The direction a train leaves teleporter tile t in, just sent there by
  // another teleporter while moving in direction a; -1 when that decision
  // would teleport the train once more (a reflector beside the teleporter).
  int teleport_departure(int tile, int arrival, int pref) const;

 private:
  const Segment *seg_;
  int placed_[SEGMENT_TILES];
  int track_ = 0, first_start_ = -1;
  std::vector<int> teleporter_tiles_;
  signed char decision_[NUM_STATES][2];
  bool doomed_[NUM_STATES];
  mutable int survival_[NUM_STATES];  // doomed landings: the most moves until the wreck, -1 not yet known
  std::vector<std::unique_ptr<Closure>> closures_;
  std::vector<signed char> departure_;  // teleport_departure, by (tile, arrival, pref)

  void find_doomed();
  int survival(int state) const;
};
