// One level segment as segcheck sees it: its tiles, read with the game's own
// code, the note that follows them, and the rules of its shape.
#pragma once
#include <string>
#include <vector>

#include "field.h"

constexpr int SIZE = SEGMENT_SIZE;

// Compass directions, clockwise from north, as the steering counts them.
constexpr int NUM_DIRS = 8;
enum { DIR_N, DIR_NE, DIR_E, DIR_SE, DIR_S, DIR_SW, DIR_W, DIR_NW };
extern const int DIR_V[NUM_DIRS];
extern const int DIR_H[NUM_DIRS];
int dir_of(int vdir, int hdir);  // -1 for no direction
const char *dir_name(int d);

struct Segment {
  std::string path;
  std::string name;  // "Seg-12"
  int tiles[SEGMENT_TILES];
  std::string note;     // every byte after the last tile character the game reads
  std::string outline;  // declared in the note as "outline: NAME"
  int at(int r, int c) const { return tiles[r * SIZE + c]; }
};

// Reads a segment as field_load does; false, with the game's own message,
// when the game would refuse it.
bool load_segment(const std::string &path, Segment &s);
// The shipped segments, counted and read as the game counts them.
bool load_shipped(std::vector<Segment> &segs);

// Checks the shape rules; prints the report when verbose, the faults always.
// Returns the number of faults.
int check_shape(const Segment &s, bool verbose);

// Open tiles inside the outer ring that lie in a straight run of at least
// LANE_RUN open tiles along a row or a column: where an acorn can fly far
// enough to meet a squirrel.
constexpr int LANE_RUN = 4;
constexpr int MIN_LANE_TILES = 16;  // every segment offers at least this many
int lane_tiles(const Segment &s);

// The outlines a segment may declare.
extern const char *const OUTLINES[];
extern const int NUM_OUTLINES;

// The eight symmetries of the square: index 0 leaves the segment as it is.
constexpr int NUM_SYMMETRIES = 8;
const char *symmetry_name(int k);
// The segment's tiles under symmetry k, every track piece turned with it.
void transformed(const Segment &s, int k, int out[SEGMENT_TILES]);
// Whether symmetry k maps the segment onto itself, start markers aside.
bool symmetric(const Segment &s, int k);
