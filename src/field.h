// The wrap-around 32 by 32 playfield, its tile codes, and level assembly from segment files.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int FIELD_WIDTH = 32;
constexpr int FIELD_HEIGHT = 32;

constexpr int TILE_DASH = 0;
constexpr int TILE_BAR = 1;
constexpr int TILE_SLASH = 2;
constexpr int TILE_BACKSLASH = 3;
constexpr int TILE_STAR = 4;
constexpr int TILE_PLUS = 5;
constexpr int TILE_CROSS = 6;
constexpr int TILE_V = 7;
constexpr int TILE_CARET = 8;
constexpr int TILE_GT = 9;
constexpr int TILE_LT = 10;
constexpr int TILE_START = 11;
constexpr int TILE_TELEPORTER = 12;
constexpr int TILE_REFLECTOR = 13;
constexpr int TILE_EMPTY = 14;
constexpr int NUM_TILE_CODES = 15;

constexpr int SEGMENT_SIZE = 16;
constexpr int SEGMENT_TILES = SEGMENT_SIZE * SEGMENT_SIZE;

extern int32_t field[FIELD_HEIGHT * FIELD_WIDTH];
extern const char *symbols;
// Segment numbers chosen for the four quarters by the last field_load.
extern int field_segments[4];

int field_get(int y, int x);
void field_set(int y, int x, int code);
int clipx(int n);
int clipy(int n);
void field_load();

// The tile code of a segment-file character, or -1 for a byte that is skipped.
int tile_code(int c);

// The pieces of field_load, shared with the segment checker so that it reads
// and places segments exactly as the game does.
// The path of segment n ("data/Seg-n").
void segment_path(char *buf, size_t size, int n);
// How many consecutive segment files, from 1 on, can be read now.
int segment_count();
// Reads the first SEGMENT_TILES tile characters of a segment file as tile
// codes, skipping every other byte.  Returns how many it found (fewer than
// SEGMENT_TILES: the file is too small), or -1 with errno set when it cannot
// be opened or read.
int segment_read(const char *path, int tiles[SEGMENT_TILES]);
// Copies a segment's tiles into quarter q (0..3: top left, top right,
// bottom left, bottom right) of the field.
void field_put_segment(int q, const int tiles[SEGMENT_TILES]);
