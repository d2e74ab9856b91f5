// itcompose <out-dir>: composes the game's three pieces and writes them as
// Impulse Tracker modules Music-0.it (title), Music-1.it and Music-2.it
// (levels) into <out-dir>; the game reads them from data/.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "itmodule.h"
#include "songs.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: itcompose <out-dir>\n");
    return 2;
  }
  struct Output {
    const char *file;
    score::Piece (*piece)();
  };
  const Output outputs[] = {{"Music-0.it", songs::title}, {"Music-1.it", songs::chase}, {"Music-2.it", songs::dash}};
  try {
    std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    for (const Output &o : outputs) {
      std::filesystem::path path = dir / o.file;
      std::ofstream out(path, std::ios::binary);
      out << it::file_bytes(score::arrange(o.piece()));
      if (!out) {
        std::fprintf(stderr, "itcompose: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "itcompose: %s\n", e.what());
    return 1;
  }
  return 0;
}
