// The wrap-around 32 by 32 playfield, its tile codes, and level assembly from segment files.
#include "field.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "crandom.h"
#include "datafile.h"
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
  // strchr would find the terminator for 0, and would cut a larger value
  // down to a char.
  if (c <= 0 || c > 255) return -1;
  const char *p = strchr(symbols, c);
  return p ? (int)(p - symbols) : -1;
}

void segment_path(char *buf, size_t size, int n) {
  snprintf(buf, size, "%sSeg-%d", DATA_DIR, n);
}

int segment_count() {
  char name[64];
  int n = 0;
  for (;;) {
    segment_path(name, sizeof name, n + 1);
    if (access(name, R_OK) != 0) return n;
    n++;
  }
}

int segment_read(const char *path, int tiles[SEGMENT_TILES]) {
  FILE *f = fopen(path, "r");
  if (!f) return -1;
  int stored = 0;
  int c;
  // Nothing after the last tile is read.
  while (stored < SEGMENT_TILES && (c = fgetc(f)) != EOF) {
    int code = tile_code(c);
    if (code >= 0) tiles[stored++] = code;
  }
  // A folder opens, and only the read fails; errno says why to the caller.
  const int read_error = ferror(f) ? errno : 0;
  fclose(f);
  if (read_error) {
    errno = read_error;
    return -1;
  }
  return stored;
}

void field_put_segment(int q, const int tiles[SEGMENT_TILES]) {
  static const int quarter_top[4] = {1, 1, 17, 17};
  static const int quarter_left[4] = {1, 17, 1, 17};
  for (int i = 0; i < SEGMENT_TILES; i++)
    field_set(quarter_top[q] + i / SEGMENT_SIZE, quarter_left[q] + i % SEGMENT_SIZE, tiles[i]);
}

void field_load() {
  FILE *log = fopen(LOG_FILE, "a");
  if (log) fputs("Making a new level with the following segments:\n", log);

  int count = segment_count();
  if (count == 0) {
    // Why the first one cannot be read: missing, or there but not the
    // player's to read.
    char first[64];
    segment_path(first, sizeof first, 1);
    const std::string why = datafile_read_error(first);
    if (why.empty()) abort_with_error("No segments found");  // it came back meanwhile
    abort_with_error("No segments found: %s: %s", first, why.c_str());
  }

  for (int q = 0; q < 4; q++) {
    int s = rnd(count) + 1;
    field_segments[q] = s;
    if (log) fprintf(log, "%d\n", s);
    char name[64];
    segment_path(name, sizeof name, s);
    int tiles[SEGMENT_TILES];
    int n = segment_read(name, tiles);
    if (n < 0) abort_with_error("Can't open file %s: %s", name, strerror(errno));
    if (n < SEGMENT_TILES) abort_with_error("Level segment too small in %s", name);
    field_put_segment(q, tiles);
  }

  if (log) {
    for (int y = 1; y <= FIELD_HEIGHT; y++) {
      for (int x = 1; x <= FIELD_WIDTH; x++) fputc(symbols[field_get(y, x)], log);
      fputc('\n', log);
    }
    fclose(log);
  }
}
