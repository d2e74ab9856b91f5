// Helpers shared by the unit tests.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "game.h"

// A fresh temporary directory that the test may chdir into; removed by the
// destructor, which also goes back to the directory the test started in.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  void enter();                      // chdir into it
  void write(const std::string &rel, const std::string &content);
  std::string read(const std::string &rel) const;

 private:
  std::string path_;
  std::string previous_;
};

// The repository's root, for tests that read shipped data.
std::string source_dir();

// --- The library without a display --------------------------------------------

// Installs the library with no drivers, once per program; a failure to
// install fails the calling test.
void start_headless_allegro();
// The same, with new bitmaps 8-bit like the game's screen.
void start_headless_allegro_8bit();

// --- Keys ------------------------------------------------------------------------

// Key presses waiting in the library's buffer, as readkey() returns them:
// scancode in the high byte, character in the low one.
extern std::deque<int> key_queue;
// Makes keypressed() and readkey() read key_queue instead of a keyboard.
void use_key_queue();

// --- Sound -------------------------------------------------------------------------

// The index of every effect the game asked for since record_sounds().
extern std::vector<int> sounds;
void record_sounds();       // empties `sounds` and hooks it in
void stop_recording_sounds();

// --- Clock -------------------------------------------------------------------------

// Stops the clock at t and restarts the generator, which seeds itself from
// the clock on its next draw: the draws that follow are repeatable.
void fix_clock(uint64_t t);

// --- The field and its squirrels ---------------------------------------------------

// Every tile of the field set to one code.
void fill_field(int code);
monster_rec squirrel(int y, int x, int vdir, int hdir, int steps, int alive = 1);
// Exactly these squirrels, counting the living ones.
void set_squirrels(std::initializer_list<monster_rec> list);

// --- Death tests ------------------------------------------------------------------

// Text as a death test pattern, every character taken literally.
std::string literally(const std::string &s);
// The report of a failed assertion of exactly this condition.
std::string failed_assertion(const std::string &condition);

// --- Level files and the log -----------------------------------------------------

// A segment with a start marker in its top-left corner, a diagonal track
// from there to the opposite corner and open ground everywhere else.
std::string diagonal_segment();
// How many levels a log text says were assembled.
int count_level_records(const std::string &log);
