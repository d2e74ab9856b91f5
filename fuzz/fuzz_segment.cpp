// Fuzz target: arbitrary bytes as the only segment file, read by the game's
// own level assembly.  A segment with 256 tile characters must fill every
// quarter of the field with them, in reading order, and log the level; a
// shorter one must end the program with "Level segment too small in
// data/Seg-1".
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "field.h"
#include "fuzz_support.h"

namespace {

// The tile characters in code order, written out here rather than taken from
// the game, so that a change of its table shows.
const char TILE_CHARS[] = "-|/\\*+xv^><$#@.";
constexpr size_t TILES = 256;

// The first 256 tile codes of the bytes, or fewer when the bytes run out.
std::vector<int> first_tiles(const uint8_t *data, size_t size) {
  std::vector<int> codes;
  for (size_t i = 0; i < size && codes.size() < TILES; i++) {
    const char *p = data[i] ? strchr(TILE_CHARS, data[i]) : nullptr;
    if (p) codes.push_back((int)(p - TILE_CHARS));
  }
  return codes;
}

// With a single segment every quarter holds it: top left, top right,
// bottom left, bottom right.
void check_field(const std::vector<int> &codes) {
  for (int q = 0; q < 4; q++)
    for (int i = 0; i < (int)TILES; i++) {
      int y = 1 + 16 * (q / 2) + i / 16, x = 1 + 16 * (q % 2) + i % 16;
      if (field_get(y, x) != codes[i])
        fuzz_fail("field differs from the segment",
                  "row " + std::to_string(y) + " column " + std::to_string(x));
    }
}

void check_log(const std::vector<int> &codes) {
  std::string want = "Making a new level with the following segments:\n1\n1\n1\n1\n";
  for (int y = 0; y < 32; y++) {
    for (int x = 0; x < 32; x++) want += TILE_CHARS[codes[(y % 16) * 16 + x % 16]];
    want += '\n';
  }
  std::string log = read_file("log.txt");
  if (log != want) fuzz_fail("log differs", log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  enter_scratch_dir();
  write_file("data/Seg-1", data, size);
  unlink("log.txt");  // one level's record per input, and no growing file
  std::vector<int> codes = first_tiles(data, size);
  if (codes.size() < TILES) {
    expect_fatal(field_load, "Level segment too small in data/Seg-1");
    return 0;
  }
  field_load();
  check_field(codes);
  check_log(codes);
  return 0;
}
