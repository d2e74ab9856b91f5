// Fuzz target: arbitrary bytes as a music file, read by the game's module
// loader up to the module player.  Whatever the player accepts must load; what
// it refuses must end the program with "Cannot load music file <path>: " and
// the reason the bytes give.
#include <libmodplug/modplug.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "sound.h"

namespace {

const char *const PATH = "data/Music-1.it";

void load() { loadmod(PATH); }

std::string why_refused(const uint8_t *data, size_t size) {
  if (size == 0) return "the file is empty";
  if (size < 4 || memcmp(data, "IMPM", 4) != 0) return "not an Impulse Tracker module";
  return "an Impulse Tracker module that the module player cannot read";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  enter_scratch_dir();
  write_file(PATH, data, size);
  // The player's own verdict on the same bytes, handed over directly.
  ModPlugFile *direct = ModPlug_Load(data, (int)size);
  if (!direct) {
    expect_fatal(load, std::string("Cannot load music file ") + PATH + ": " + why_refused(data, size));
    return 0;
  }
  ModPlug_Unload(direct);
  ModPlugFile *m = loadmod(PATH);
  if (!m) fuzz_fail("loadmod returned no module", PATH);
  ModPlug_Unload(m);  // the game keeps its three; here each would leak
  return 0;
}
