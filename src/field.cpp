// The wrap-around 32 by 32 playfield, its tile codes, and level assembly from segment files.
#include "field.h"

#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstring>

#include "crandom.h"
#include "main.h"

int32_t field[FIELD_HEIGHT * FIELD_WIDTH];
const char *symbols = "-|/\\*+xv^><$#@.";
int field_segments[4];

static const char *const DATA_DIR = "data/";
static const char *const LOG_FILE = "log.txt";

static void check_position(int y, int x) {
  assert(y >= 1);
  assert(x >= 1);
  assert(y <= FIELD_HEIGHT);
  assert(x <= FIELD_WIDTH);
}

int field_get(int y, int x) {
  check_position(y, x);
  return field[(y - 1) * FIELD_WIDTH + (x - 1)];
}

void field_set(int y, int x, int code) {
  check_position(y, x);
  field[(y - 1) * FIELD_WIDTH + (x - 1)] = code;
}

static int wrap(int n, int size) {
  while (n <= 0) n += size;
  while (n > size) n -= size;
  return n;
}

int clipx(int n) { return wrap(n, FIELD_WIDTH); }
int clipy(int n) { return wrap(n, FIELD_HEIGHT); }

int tile_code(int c) {
  if (c == '\0') return -1;  // strchr would find the terminator
  const char *p = strchr(symbols, c);
  return p ? (int)(p - symbols) : -1;
}

static void segment_name(char *buf, size_t size, int n) {
  snprintf(buf, size, "%sSeg-%d", DATA_DIR, n);
}

static int count_segments() {
  char name[64];
  int n = 0;
  for (;;) {
    segment_name(name, sizeof name, n + 1);
    if (access(name, R_OK) != 0) return n;
    n++;
  }
}

// Copies one segment file into the quarter whose top-left tile is (top, left).
static void read_segment(int s, int top, int left) {
  char name[64];
  segment_name(name, sizeof name, s);
  FILE *f = fopen(name, "r");
  if (!f) abort_with_error("Can't open file %s", name);
  int stored = 0;
  int c;
  while (stored < SEGMENT_SIZE * SEGMENT_SIZE && (c = fgetc(f)) != EOF) {
    int code = tile_code(c);
    if (code < 0) continue;
    field_set(top + stored / SEGMENT_SIZE, left + stored % SEGMENT_SIZE, code);
    stored++;
  }
  fclose(f);
  if (stored < SEGMENT_SIZE * SEGMENT_SIZE) abort_with_error("Level segment too small in %s", name);
}

void field_load() {
  static const int quarter_top[4] = {1, 1, 17, 17};
  static const int quarter_left[4] = {1, 17, 1, 17};

  FILE *log = fopen(LOG_FILE, "a");
  if (log) fputs("Making a new level with the following segments:\n", log);

  int count = count_segments();
  if (count == 0) abort_with_error("No segments found");

  for (int q = 0; q < 4; q++) {
    int s = rnd(count) + 1;
    field_segments[q] = s;
    if (log) fprintf(log, "%d\n", s);
    read_segment(s, quarter_top[q], quarter_left[q]);
  }

  if (log) {
    for (int y = 1; y <= FIELD_HEIGHT; y++) {
      for (int x = 1; x <= FIELD_WIDTH; x++) fputc(symbols[field_get(y, x)], log);
      fputc('\n', log);
    }
    fclose(log);
  }
}
