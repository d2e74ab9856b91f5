/*
 * Renders what the game plays as signals around zero at measure::RATE. effect loads a WAV through
 * the game library, maps its unsigned 8- or 16-bit samples to -1..1, resamples them by linear
 * interpolation and scales them by EFFECT_SCALE. music renders one pass of a module with
 * libmodplug, after apply_settings, in 10 ms stereo chunks, then sends each sample through
 * sound_gain and STREAM_SCALE. knee_start probes sound_gain on its own.
 */
#include "render.h"

#include <allegro.h>
#include <libmodplug/modplug.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "sound.h"

namespace render {
namespace {

constexpr int SILENCE = 32768;  // the stream's unsigned zero

// sound_gain's output is centred on SILENCE, so an output of 49152 becomes 0.5.
double stream_value(int player_sample) { return (sound_gain(player_sample) - SILENCE) / 32768.0; }

void start_library() {
  // Set only after a start succeeds, so a failure throws and the next call tries again.
  static bool started = false;
  if (!started && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
    throw std::runtime_error("the game library does not start");
  started = true;
}

}  // namespace

measure::Signal effect(const std::string &path) {
  start_library();
  SAMPLE *s = load_wav(path.c_str());
  if (!s) throw std::runtime_error("cannot load " + path);
  std::vector<double> x(s->len);
  // Both widths are unsigned around their midpoint: an 8-bit 192 and a 16-bit 49152 both become
  // 0.5.
  for (unsigned long i = 0; i < s->len; i++) {
    x[i] = s->bits == 8 ? (static_cast<const unsigned char *>(s->data)[i] - 128) / 128.0
                        : (static_cast<const unsigned short *>(s->data)[i] - 32768) / 32768.0;
  }
  // Source samples per output sample: a file at half the device rate gives 0.5, so each source
  // sample yields two outputs.
  const double step = static_cast<double>(s->freq) / measure::RATE;
  destroy_sample(s);
  measure::Signal out;
  for (double pos = 0; pos <= static_cast<double>(x.size() - 1); pos += step) {
    size_t i = static_cast<size_t>(pos);
    double frac = pos - static_cast<double>(i);
    double next = i + 1 < x.size() ? x[i + 1] : x[i];
    out.push_back(EFFECT_SCALE * (x[i] + frac * (next - x[i])));
  }
  return out;
}

Music music(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) throw std::runtime_error("cannot read " + path);
  apply_settings();
  ModPlugFile *f = ModPlug_Load(data.data(), static_cast<int>(data.size()));
  if (!f) throw std::runtime_error("libmodplug does not load " + path);
  // The game's player loops for ever: one pass ends where the order list
  // starts again, found to within a read of 10 ms.
  Music m;
  const int chunk = measure::RATE / 100;
  std::vector<short> buf(2 * chunk);
  int order = ModPlug_GetCurrentOrder(f);
  for (;;) {
    int bytes = ModPlug_Read(f, buf.data(), static_cast<int>(buf.size() * 2));
    int now = ModPlug_GetCurrentOrder(f);
    // A falling order number means the song went round; the chunk in which it did so is not kept.
    if (now < order) break;
    order = now;
    if (bytes <= 0 || m.player.size() > 2UL * measure::RATE * 1200) {
      ModPlug_Unload(f);
      throw std::runtime_error(path + " does not go round within 20 minutes");
    }
    m.player.insert(m.player.end(), buf.begin(), buf.begin() + bytes / 2);
  }
  ModPlug_Unload(f);
  m.seconds = static_cast<double>(m.player.size()) / 2 / measure::RATE;
  m.heard.reserve(m.player.size());
  for (short s : m.player) m.heard.push_back(STREAM_SCALE * stream_value(s));
  return m;
}

int knee_start() {
  // The slope where the music is quiet, read off the curve itself.
  const int gain = (sound_gain(1000) - SILENCE) / 1000;
  // Returns the first input whose output falls more than one step under the slope read at 1000
  // times that input, or 32768 when none does.
  for (int s = 1; s < 32768; s++)
    if (sound_gain(s) - SILENCE < gain * s - 1) return s;
  return 32768;
}

}  // namespace render
