// itcheck [--min-seconds N] file.it...
//
// Plays each module to its end through three players: libmodplug, with the
// settings the game uses, and libxmp and libopenmpt as independent readers of
// the format.  Each must load the module and render it without error; the
// three lengths must agree, and reach N seconds if asked.  The game's player
// must also loop the module for ever when told to.  The rendered sound must
// not be silent and must not clip.  Prints what it measured; exits 1 on any
// failure.
#include <libmodplug/modplug.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include "sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double MAX_SECONDS = 600;  // a module that runs longer than this never ends

// What a render produced: length and level of 16-bit stereo at RATE.
struct Render {
  bool ok = false;
  std::string error;
  double seconds = 0;
  double rms = 0;
  int peak = 0;
  long clipped = 0;          // samples at the very ends of the 16-bit range
  long above_ceiling = 0;    // samples the game's gain stage holds at its maximum
  long samples = 0;
};

// Beyond this the game's gain stage (six times, soft knee) holds the output
// at its maximum.
constexpr int GAME_CEILING = 7802;

struct Meter {
  double sum = 0;
  Render r;
  void add(const int16_t *s, size_t n) {
    for (size_t i = 0; i < n; i++) {
      int v = s[i];
      sum += static_cast<double>(v) * v;
      r.peak = std::max(r.peak, std::abs(v));
      if (v >= 32767 || v <= -32768) r.clipped++;
      if (std::abs(v) > GAME_CEILING) r.above_ceiling++;
    }
    r.samples += static_cast<long>(n);
  }
  Render done() {
    r.ok = true;
    r.seconds = r.samples / 2.0 / RATE;
    r.rms = r.samples ? std::sqrt(sum / r.samples) : 0;
    return r;
  }
};

Render fail(const std::string &why) {
  Render r;
  r.error = why;
  return r;
}

// As the game sets the player up (its own settings, applied by its own
// code), but playing the module `loop_count` times more after the first.
ModPlug_Settings game_settings(int loop_count) {
  apply_settings();
  ModPlug_Settings s{};
  ModPlug_GetSettings(&s);
  s.mLoopCount = loop_count;
  return s;
}

Render modplug(const std::string &data) {
  ModPlug_Settings s = game_settings(0);
  ModPlug_SetSettings(&s);
  ModPlugFile *f = ModPlug_Load(data.data(), static_cast<int>(data.size()));
  if (!f) return fail("ModPlug_Load failed");
  Meter m;
  std::vector<int16_t> buf(32768);
  int got;
  while ((got = ModPlug_Read(f, buf.data(), static_cast<int>(buf.size() * 2))) > 0) {
    m.add(buf.data(), got / 2);
    if (m.r.samples / 2.0 / RATE > MAX_SECONDS) {
      ModPlug_Unload(f);
      return fail("does not end");
    }
  }
  ModPlug_Unload(f);
  return m.done();
}

// Told to loop for ever, as the game tells it, libmodplug must keep filling
// whole buffers well past the module's end, with music, not silence, after
// the turn.
std::string modplug_loops(const std::string &data, double length) {
  ModPlug_Settings s = game_settings(-1);
  ModPlug_SetSettings(&s);
  ModPlugFile *f = ModPlug_Load(data.data(), static_cast<int>(data.size()));
  if (!f) return "ModPlug_Load failed";
  std::vector<int16_t> buf(32768);
  Meter after;
  std::string problem;
  double t = 0;
  while (t < length + 20 && problem.empty()) {
    int got = ModPlug_Read(f, buf.data(), static_cast<int>(buf.size() * 2));
    if (got != static_cast<int>(buf.size() * 2)) problem = "a read came back short at " + std::to_string(t) + " s";
    if (t > length + 1) after.add(buf.data(), buf.size());
    t += buf.size() / 2.0 / RATE;
  }
  ModPlug_Unload(f);
  if (problem.empty() && after.done().rms < 100) problem = "silent after the loop";
  return problem;
}

Render xmp(const std::string &data) {
  xmp_context c = xmp_create_context();
  if (xmp_load_module_from_memory(c, data.data(), static_cast<long>(data.size())) != 0) {
    xmp_free_context(c);
    return fail("xmp_load_module_from_memory failed");
  }
  Render r;
  if (xmp_start_player(c, RATE, 0) != 0) {
    r = fail("xmp_start_player failed");
  } else {
    Meter m;
    xmp_frame_info fi;
    while (xmp_play_frame(c) == 0) {
      xmp_get_frame_info(c, &fi);
      if (fi.loop_count > 0) break;  // back at the start: the piece is over
      m.add(static_cast<const int16_t *>(fi.buffer), fi.buffer_size / 2);
      if (m.r.samples / 2.0 / RATE > MAX_SECONDS) break;
    }
    r = m.done();
    xmp_end_player(c);
  }
  xmp_release_module(c);
  xmp_free_context(c);
  return r;
}

Render openmpt(const std::string &data) {
  int error = 0;
  openmpt_module *mod = openmpt_module_create_from_memory2(data.data(), data.size(), nullptr, nullptr, nullptr,
                                                           nullptr, &error, nullptr, nullptr);
  if (!mod) return fail("openmpt_module_create_from_memory2 failed: " + std::to_string(error));
  Meter m;
  std::vector<int16_t> buf(2 * 4096);
  size_t frames;
  while ((frames = openmpt_module_read_interleaved_stereo(mod, RATE, 4096, buf.data())) > 0) {
    m.add(buf.data(), frames * 2);
    if (m.r.samples / 2.0 / RATE > MAX_SECONDS) break;
  }
  openmpt_module_destroy(mod);
  return m.done();
}

bool report(const std::string &file, const char *player, const Render &r, double min_seconds) {
  if (!r.ok) {
    std::printf("%s %-10s FAIL: %s\n", file.c_str(), player, r.error.c_str());
    return false;
  }
  std::printf("%s %-10s %6.1f s  rms %5.0f  peak %5d  clipped %ld  above game ceiling %.2f%%\n", file.c_str(),
              player, r.seconds, r.rms, r.peak, r.clipped, 100.0 * r.above_ceiling / std::max(1L, r.samples));
  bool ok = true;
  if (r.seconds < min_seconds) {
    std::printf("  FAIL: shorter than %.0f s\n", min_seconds);
    ok = false;
  }
  if (r.seconds >= MAX_SECONDS) {
    std::printf("  FAIL: does not end\n");
    ok = false;
  }
  if (r.rms < 300) {
    std::printf("  FAIL: nearly silent\n");
    ok = false;
  }
  if (r.clipped > 0) {
    std::printf("  FAIL: clips\n");
    ok = false;
  }
  return ok;
}

// The game amplifies what libmodplug renders and holds everything beyond
// GAME_CEILING at full scale; music that spends more than a moment there
// would sound crushed.
bool game_level(const Render &r) {
  double share = static_cast<double>(r.above_ceiling) / std::max(1L, r.samples);
  if (share <= 0.005) return true;
  std::printf("  FAIL: too loud for the game's gain stage (%.2f%% of samples beyond %d)\n", 100 * share, GAME_CEILING);
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  double min_seconds = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--min-seconds" && i + 1 < argc) min_seconds = std::atof(argv[++i]);
    else files.push_back(a);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: itcheck [--min-seconds N] file.it...\n");
    return 2;
  }
  bool all_ok = true;
  for (const std::string &file : files) {
    std::ifstream in(file, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::printf("%s: cannot read\n", file.c_str());
      all_ok = false;
      continue;
    }
    Render a = modplug(data), b = xmp(data), c = openmpt(data);
    bool ok = report(file, "libmodplug", a, min_seconds) && game_level(a);
    ok &= report(file, "libxmp", b, min_seconds);
    ok &= report(file, "libopenmpt", c, min_seconds);
    if (ok) {
      // The players count time their own way; they must still agree to
      // within a second on where the piece ends.
      double lo = std::min({a.seconds, b.seconds, c.seconds}), hi = std::max({a.seconds, b.seconds, c.seconds});
      if (hi - lo > 1.0) {
        std::printf("  FAIL: the players disagree on the length (%.1f to %.1f s)\n", lo, hi);
        ok = false;
      }
      std::string loop = modplug_loops(data, a.seconds);
      if (!loop.empty()) {
        std::printf("  FAIL: libmodplug looping for ever: %s\n", loop.c_str());
        ok = false;
      } else {
        std::printf("%s libmodplug loops for ever: ok\n", file.c_str());
      }
    }
    all_ok &= ok;
  }
  return all_ok ? 0 : 1;
}
