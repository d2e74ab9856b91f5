// Helpers shared by the unit tests.
#pragma once
#include <string>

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
