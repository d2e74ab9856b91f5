// Helpers shared by the unit tests.
#include "support.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "crandom.h"
#include "ctimer.h"
#include "field.h"
#include "sound.h"

namespace fs = std::filesystem;

// mkdtemp fills in the six X's in place, so tmpl becomes the new directory's path. The starting
// directory is recorded here rather than in enter(), so the destructor goes back to it whether or
// not enter() was ever called.
TempDir::TempDir() {
  char tmpl[] = "/tmp/zorv-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  previous_ = fs::current_path().string();
}

// The error_code overloads keep the destructor from throwing. It leaves the directory before
// removing it, so the process is never left inside a deleted directory.
TempDir::~TempDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void TempDir::enter() { fs::current_path(path_); }

// Missing parent directories are created first, so rel may name a nested path. Binary mode writes
// the content byte for byte.
void TempDir::write(const std::string &rel, const std::string &content) {
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// A file that cannot be opened yields nothing to copy, so it reads as the empty string.
std::string TempDir::read(const std::string &rel) const {
  std::ifstream in(fs::path(path_) / rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string source_dir() {
  const char *s = getenv("ZORV_SOURCE_DIR");
  return s ? s : ZORV_DEFAULT_SOURCE_DIR;
}

void start_headless_allegro() {
  static bool installed = false;
  if (installed) return;
  // ASSERT_EQ returns only from this function and fails the calling test. installed stays false,
  // so the next call tries the installation again.
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
  installed = true;
}

void start_headless_allegro_8bit() {
  start_headless_allegro();
  set_color_depth(8);
}

std::deque<int> key_queue;

namespace {
int key_waiting() { return !key_queue.empty(); }
// Takes the front without checking, so it relies on being asked only after key_waiting reported a
// key.
int next_key() {
  int k = key_queue.front();
  key_queue.pop_front();
  return k;
}
}  // namespace

void use_key_queue() { install_keyboard_hooks(key_waiting, next_key); }

std::vector<int> sounds;

namespace {
void record_sound(int index) { sounds.push_back(index); }
}  // namespace

void record_sounds() {
  // The list is emptied before the hook goes in, so it holds only effects asked for from now on.
  sounds.clear();
  sound_play_hook = record_sound;
}

void stop_recording_sounds() { sound_play_hook = nullptr; }

namespace {
uint64_t fixed_now;
uint64_t fixed_clock() { return fixed_now; }
}  // namespace

// The clock is stopped before the generator restarts, because the generator seeds itself from the
// clock on its next draw.
void fix_clock(uint64_t t) {
  fixed_now = t;
  ctimer_set_clock(fixed_clock);
  crandom_reset();
}

void fill_field(int code) {
  for (int y = 1; y <= FIELD_HEIGHT; y++)
    for (int x = 1; x <= FIELD_WIDTH; x++) field_set(y, x, code);
}

monster_rec squirrel(int y, int x, int vdir, int hdir, int steps, int alive) {
  // The parameters come vertical first, but the record takes hdir before vdir, and alive before
  // steps, so the braces reorder them.
  return {y, x, hdir, vdir, alive, steps};
}

void set_squirrels(std::initializer_list<monster_rec> list) {
  nummonsters = 0;
  numlivingmonsters = 0;
  for (const monster_rec &m : list) {
    monsters[nummonsters++] = m;
    // Only alive above zero counts as living, so a squirrel with a negative alive is stored but
    // not counted.
    if (m.alive > 0) numlivingmonsters++;
  }
}

std::string diagonal_segment() {
  std::string s;
  for (int y = 0; y < SEGMENT_SIZE; y++) {
    // The diagonal cell is '$' in row 0 and '\' in every later row.
    for (int x = 0; x < SEGMENT_SIZE; x++) s += y == x ? (y == 0 ? '$' : '\\') : '.';
    s += '\n';
  }
  return s;
}

int count_level_records(const std::string &log) {
  int n = 0;
  // Each search resumes one character past the last match.
  for (size_t p = 0; (p = log.find("Making a new level", p)) != std::string::npos; p++) n++;
  return n;
}

std::string literally(const std::string &s) {
  std::string out;
  for (char c : s) {
    // Each regular-expression metacharacter gets a backslash, so the death test matches it as
    // plain text.
    if (strchr(".[]()*+?{}|^$\\", c)) out += '\\';
    out += c;
  }
  return out;
}

std::string failed_assertion(const std::string &condition) {
  return "Assertion `" + literally(condition) + "' failed";
}
