// Set-up shared by the benchmarks.
#include "bench_support.h"

#include <allegro.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "crandom.h"
#include "ctimer.h"
#include "game.h"

namespace fs = std::filesystem;

std::string bench_source_dir() {
  const char *s = getenv("ZORV_SOURCE_DIR");
  return s ? s : ZORV_DEFAULT_SOURCE_DIR;
}

static std::string scratch;

// Errors go into ec rather than a throw, since this runs from atexit at process end.
static void remove_scratch() {
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

void bench_enter_scratch_dir() {
  // The empty path marks "not yet created", so later calls keep the first directory.
  if (!scratch.empty()) return;
  char tmpl[] = "/tmp/zorv-bench-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  scratch = tmpl;
  // The game opens data/ relative to its working directory, so the link lets it load the shipped
  // files from the scratch directory.
  fs::create_directory_symlink(fs::path(bench_source_dir()) / "data", scratch + "/data");
  fs::current_path(scratch);
  atexit(remove_scratch);
}

static std::deque<int> typed;
static int key_waiting() { return !typed.empty(); }
static int next_key() {
  int k = typed.front();
  typed.pop_front();
  // The scancode sits in the high byte with a zero character in the low byte, as Allegro's readkey
  // packs it.
  return k << 8;
}

void bench_press(int scancode) {
  static bool hooked = false;
  // The hooks are installed only on the first press.
  if (!hooked) install_keyboard_hooks(key_waiting, next_key);
  hooked = true;
  typed.push_back(scancode);
}

static uint64_t clock_value;
static uint64_t fixed_clock() { return clock_value; }

void bench_start_level(uint64_t clock) {
  clock_value = clock;
  ctimer_set_clock(fixed_clock);
  crandom_reset();
  titlescreen = 1;
  bench_press(KEY_SPACE);
  // The clock is fixed only for this one step, in which SPACE seeds the generator; it is unset
  // again at once.
  game_run_logic_frame();
  ctimer_set_clock(nullptr);
}
