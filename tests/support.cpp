// Helpers shared by the unit tests.
#include "support.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  char tmpl[] = "/tmp/zorv-test-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  previous_ = fs::current_path().string();
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

void TempDir::enter() { fs::current_path(path_); }

void TempDir::write(const std::string &rel, const std::string &content) {
  fs::path p = fs::path(path_) / rel;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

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
  ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0) << allegro_error;
  installed = true;
}

void start_headless_allegro_8bit() {
  start_headless_allegro();
  set_color_depth(8);
}
