// Why a data file cannot be used, said in the player's words.
#include "datafile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Bytes a file of a kind holds at a fixed place; two marks at most.
struct mark {
  const char *bytes;
  size_t at;
};

struct kind_info {
  const char *name;    // "a BMP file"
  const char *loader;  // who refused it
  mark marks[2];
};

const kind_info kinds[] = {
    {"a BMP file", "the game library", {{"BM", 0}, {"", 0}}},
    {"a WAV file", "the game library", {{"RIFF", 0}, {"WAVE", 8}}},
    {"an Impulse Tracker module", "the module player", {{"IMPM", 0}, {"", 0}}},
};

constexpr size_t HEAD = 12;  // enough for every mark above

// Reads up to HEAD bytes of the file's beginning; the system's reason on failure.
std::string read_head(const char *path, char *head, size_t *got) {
  *got = 0;
  FILE *f = fopen(path, "rb");
  if (!f) return strerror(errno);
  *got = fread(head, 1, HEAD, f);
  // A folder opens, and only the read says what it is.
  std::string error = ferror(f) ? strerror(errno) : "";
  fclose(f);
  return error;
}

bool has_mark(const char *head, size_t got, const mark &m) {
  const size_t n = strlen(m.bytes);
  return m.at + n <= got && memcmp(head + m.at, m.bytes, n) == 0;
}

}  // namespace

std::string datafile_read_error(const char *path) {
  char head[HEAD];
  size_t got;
  return read_head(path, head, &got);
}

std::string datafile_reason(const char *path, datafile_kind kind) {
  const kind_info &k = kinds[static_cast<int>(kind)];
  char head[HEAD];
  size_t got;
  std::string error = read_head(path, head, &got);
  if (!error.empty()) return error;
  if (got == 0) return "the file is empty";
  for (const mark &m : k.marks)
    if (!has_mark(head, got, m)) return std::string("not ") + k.name;
  return std::string(k.name) + " that " + k.loader + " cannot read";
}
