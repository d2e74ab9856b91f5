// sfxgen <out-dir>: synthesises the game's eight sound effects and writes them
// as mono 16-bit PCM WAV files (22050 Hz) into <out-dir> (the game reads them
// from data/, so the usual call is `sfxgen data`).
//
// Every effect is built from a few plain generators (swept oscillators,
// seeded noise, one-pole filters, a soft clip), finished with short fades so
// that no effect clicks when it starts or stops, and brought to one loudness
// so that the effects stand together over the music (build/audiocheck
// measures them as the game mixes them).  The noise has a fixed seed, so the
// output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double PI = 3.14159265358979323846;

using Wave = std::vector<double>;

int frames(double seconds) { return static_cast<int>(std::lround(seconds * RATE)); }

// Small xorshift generator: white noise in -1..1 that is the same on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
 public:
  explicit LowPass(double cutoff) : a_(1.0 - std::exp(-2.0 * PI * cutoff / RATE)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0.0;
};

// One-pole high-pass built from the low-pass: what the low-pass lets through
// is taken away.
class HighPass {
 public:
  explicit HighPass(double cutoff) : lp_(cutoff) {}
  double operator()(double x) { return x - lp_(x); }

 private:
  LowPass lp_;
};

// An oscillator whose frequency may change on every sample.
class Osc {
 public:
  double sine(double freq) { return std::sin(step(freq)); }
  // A soft square: rich in odd harmonics without the harsh edges of a true
  // square, which would alias at this sample rate.
  double soft_square(double freq, double hardness = 3.0) {
    return std::tanh(hardness * std::sin(step(freq))) / std::tanh(hardness);
  }

 private:
  double step(double freq) {
    double p = phase_;
    phase_ = std::fmod(phase_ + 2.0 * PI * freq / RATE, 2.0 * PI);
    return p;
  }
  double phase_ = 0.0;
};

// Exponential glide from f0 to f1 over the time span.
double glide(double f0, double f1, double t, double span) {
  return f0 * std::pow(f1 / f0, std::clamp(t / span, 0.0, 1.0));
}

double decay(double t, double tau) { return std::exp(-t / tau); }

// A soft clip: loud parts are rounded off, so a sound can be made denser
// (louder for its peak) without hard edges.  drive 0 leaves it as it is.
double saturate(double x, double drive) { return drive > 0 ? std::tanh(drive * x) / std::tanh(drive) : x; }

// Loudness of a sound as a player hears it: the RMS over its 10 ms windows
// that lie within 40 dB of the loudest, so a long quiet tail does not make a
// sound count as quieter than it is.
double active_rms(const Wave &w) {
  const size_t win = static_cast<size_t>(frames(0.01));
  std::vector<double> power;
  for (size_t start = 0; start < w.size(); start += win) {
    double sum = 0;
    size_t end = std::min(w.size(), start + win);
    for (size_t i = start; i < end; i++) sum += w[i] * w[i];
    power.push_back(sum / static_cast<double>(end - start));
  }
  double loudest = *std::max_element(power.begin(), power.end());
  double sum = 0, count = 0;
  for (size_t k = 0; k < power.size(); k++) {
    if (power[k] < loudest * 1e-4) continue;
    size_t n = std::min(win, w.size() - k * win);
    sum += power[k] * static_cast<double>(n);
    count += static_cast<double>(n);
  }
  return std::sqrt(sum / count);
}

// Raised-cosine fades at both ends, so the first and last samples are zero,
// then scaling to the wanted loudness (active RMS in dB of full scale).  All
// effects share one loudness, so that none drowns another; a sound too
// spiky to reach it without clipping is a mistake in its recipe.
void finish(Wave &w, double fade_in, double fade_out, double loudness_db) {
  int in = std::max(1, frames(fade_in));
  int out = std::max(1, frames(fade_out));
  int n = static_cast<int>(w.size());
  for (int i = 0; i < n; i++) {
    double g = 1.0;
    if (i < in) g *= 0.5 - 0.5 * std::cos(PI * i / in);
    int from_end = n - 1 - i;
    if (from_end < out) g *= 0.5 - 0.5 * std::cos(PI * from_end / out);
    w[i] *= g;
  }
  double gain = std::pow(10.0, loudness_db / 20.0) / active_rms(w);
  double top = 0.0;
  for (double &x : w) top = std::max(top, std::fabs(x *= gain));
  if (top > 0.99) throw std::runtime_error("an effect clips at its loudness: peak " + std::to_string(top));
}

// The loudness every effect is made to; the time-out, which ends a try, a
// little louder, and so the shot.
constexpr double LOUDNESS = -9.0;
constexpr double LOUDER = -8.0;
// The shot, which must cut through the loudest moments of the level music.
constexpr double SHOT_LOUDNESS = -8.0;

// --- The effects ----------------------------------------------------------

// Acorn fired: a quick, dry "pew" that falls away, with a breath of air at
// its start.  Heard more often than anything else, so it is short, and it
// keeps to one octave (about 750 to 1400 Hz) where it can be heard over the
// level music; only its fading end drops below.
Wave shoot() {
  Wave w(frames(0.15));
  Osc osc;
  Noise noise(0x5eed01);
  HighPass hiss(2500);
  LowPass soften(2000);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double body = std::min(1.0, t / 0.004) * (t < 0.075 ? 1.0 : decay(t - 0.075, 0.022));
    double freq = t < 0.09 ? glide(1380, 780, t, 0.09) : glide(780, 420, t - 0.09, 0.06);
    double tone = osc.soft_square(freq, 1.4) * body;
    double air = hiss(noise.next()) * decay(t, 0.005);
    w[i] = saturate(soften(tone) + 0.3 * air, 1.2);
  }
  finish(w, 0.002, 0.02, SHOT_LOUDNESS);
  return w;
}

// Squirrel hit, the best thing that happens: a bright pop, then a chime of
// four bells running up a major arpeggio, ringing on together.
Wave kill() {
  const double notes[] = {1975.5, 2637.0, 3322.4, 3951.1};  // B6 E7 G#7 B7
  const double step = 0.055;
  Wave w(frames(0.50));
  Osc pop;
  Osc bells[4][3];
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double x = pop.sine(glide(1400, 2600, t, 0.03)) * decay(t, 0.012);
    for (int k = 0; k < 4; k++) {
      double local = t - 0.02 - k * step;
      if (local < 0) continue;
      // Bell partials; the upper ones die first, as on a struck bar.
      double strike = std::min(1.0, local / 0.002);
      double shimmer = 1.0 + 0.004 * std::sin(2.0 * PI * 7.0 * local);
      double f = notes[k] * shimmer;
      x += strike * (bells[k][0].sine(f) * decay(local, 0.16) +
                     0.30 * bells[k][1].sine(f * 2.0) * decay(local, 0.07) +
                     0.12 * (f * 2.76 < 10500 ? bells[k][2].sine(f * 2.76) : 0.0) * decay(local, 0.04));
    }
    w[i] = saturate(x, 0.8);
  }
  finish(w, 0.001, 0.08, LOUDNESS);
  return w;
}

// Acorn lost on an obstacle: its shell cracks - three quick crackles of
// grit over a short, hollow wooden knock.  Noisy where the shot is a tone,
// so the two are not mistaken for each other.
Wave vanish() {
  Wave w(frames(0.13));
  Osc wood, overtone;
  Noise noise(0x5eed03);
  LowPass grit_lp(3200);
  HighPass grit_hp(900);
  const double cracks[] = {0.0, 0.013, 0.029};
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double f = glide(540, 380, t, 0.05);
    double knock = (wood.sine(f) + 0.3 * overtone.sine(f * 2.7) * decay(t, 0.015)) * decay(t, 0.035);
    double crackle = 0.0;
    for (double at : cracks)
      if (t >= at) crackle += decay(t - at, 0.007);
    double grit = grit_hp(grit_lp(noise.next())) * crackle * 2.2;
    w[i] = saturate(0.8 * knock + grit, 3.0);
  }
  finish(w, 0.001, 0.02, LOUDNESS);
  return w;
}

// Teleport: a shimmering run up a pentatonic scale over a rising whoosh.
Wave teleport() {
  const double steps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26, 28, 31, 33, 36};
  const double step_len = 0.034;
  Wave w(frames(0.60));
  Osc run, sweep;
  Noise noise(0x5eed04);
  LowPass air_lp(6000);
  HighPass air_hp(1500);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    int k = std::min(15, static_cast<int>(t / step_len));
    double note = 880.0 * std::pow(2.0, steps[k] / 12.0);  // from A5
    double local = t - k * step_len;
    double ping = std::min(1.0, local / 0.003) * decay(local, 0.02);  // soft edge: no click per step
    double blip = run.soft_square(note, 1.5) * (0.5 + 0.5 * ping);
    double whoosh = sweep.sine(glide(700, 4500, t, 0.6)) * 0.4 + air_hp(air_lp(noise.next())) * 0.35;
    double shimmer = 0.8 + 0.2 * std::sin(2.0 * PI * 24.0 * t);
    double fade = t < 0.45 ? 1.0 : decay(t - 0.45, 0.05);
    w[i] = saturate((0.7 * blip + whoosh) * shimmer * fade, 1.0);
  }
  finish(w, 0.004, 0.05, LOUDNESS);
  return w;
}

// Time out: three falling buzzy tones, the last one long and sagging - the
// "wah wah wahh" of a try that failed.
Wave timeout() {
  struct Tone { double start, length, freq; };
  const Tone tones[] = {{0.00, 0.24, 523.3}, {0.26, 0.24, 493.9}, {0.52, 0.56, 466.2}};  // C5 B4 Bb4
  Wave w(frames(1.10));
  Osc osc;
  LowPass mellow(2400);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double x = 0.0;
    for (const Tone &tone : tones) {
      double local = t - tone.start;
      if (local < 0.0 || local >= tone.length) continue;
      bool last = &tone == &tones[2];
      double freq = tone.freq;
      if (last) freq *= std::pow(2.0, (-1.0 * local / tone.length + 0.25 * std::sin(2.0 * PI * 6.0 * local)) / 12.0);
      double edge = std::min({1.0, local / 0.01, (tone.length - local) / 0.03});
      x = osc.soft_square(freq, 4.0) * edge * (last ? decay(local, 0.6) : 1.0);
    }
    w[i] = mellow(x);
  }
  finish(w, 0.003, 0.08, LOUDER);
  return w;
}

// Reflector: a springy "boing" whose pitch wobbles and settles, with a
// metallic twang over it.
Wave reflect() {
  Wave w(frames(0.30));
  Osc base, metal;
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double wobble = 1.0 + 0.3 * std::sin(2.0 * PI * 15.0 * t) * decay(t, 0.1);
    double f = 620.0 * wobble;
    double x = base.soft_square(f, 1.8) + 0.4 * metal.sine(f * 2.76) * decay(t, 0.06);
    w[i] = saturate(x * (t < 0.08 ? 1.0 : decay(t - 0.08, 0.08)), 1.0);
  }
  finish(w, 0.002, 0.04, LOUDNESS);
  return w;
}

// Clock tick: a dry, bright wood-block knock, very short.
Wave tick() {
  Wave w(frames(0.065));
  Osc low, high;
  Noise noise(0x5eed07);
  HighPass click(3000);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double body = t < 0.012 ? 1.0 : decay(t - 0.012, 0.01);
    double wood = (low.sine(2100.0) + 0.6 * high.sine(3400.0)) * body;
    w[i] = saturate(wood + 0.5 * click(noise.next()) * decay(t, 0.002), 1.2);
  }
  finish(w, 0.001, 0.015, LOUDNESS);
  return w;
}

// Wreck: the train leaves its track and piles up - a heavy thump, the crunch
// of crumpling metal, a struck-plate clang ringing over it, and scraps of
// metal clattering down after.  Noise where the time-out is a tune, so that
// the two ends of a try are not mistaken for each other.
Wave wreck() {
  struct Partial { double freq, gain, tau; };
  // A steel plate: inharmonic partials, the higher ones dying first.
  const Partial plate[] = {{487, 0.55, 0.20}, {1123, 0.7, 0.16}, {1609, 0.55, 0.12},
                           {2257, 0.5, 0.09}, {2903, 0.35, 0.07}, {3671, 0.25, 0.05}};
  // Scraps landing: when, and how high each rings.
  struct Scrap { double at, freq; };
  const Scrap scraps[] = {{0.19, 3120}, {0.27, 2480}, {0.34, 3560}, {0.43, 2790}, {0.55, 3310}};
  Wave w(frames(0.80));
  Osc thump;
  Osc ring[std::size(plate)];
  Osc tink[std::size(scraps)];
  Noise noise(0x5eed08);
  LowPass crunch_lp(4200), body_lp(900);
  HighPass crunch_hp(700);
  double grain = 0.0;
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double n = noise.next();
    // The thump: a low sine that drops as the train hits the ground.
    double low = thump.sine(glide(150, 45, t, 0.09)) * decay(t, 0.07) * std::min(1.0, t / 0.002);
    // Crumpling: noise chopped into grains that come thick at first, then
    // thin out; each grain starts hard and dies in a few milliseconds.
    double density = 0.35 * decay(t, 0.12) + 0.02;
    if (std::fabs(noise.next()) < density * 0.08) grain = 1.0;
    grain *= 0.9965;
    double crunch = crunch_hp(crunch_lp(n)) * (0.5 * decay(t, 0.05) + grain * decay(t, 0.25));
    double body = body_lp(n) * decay(t, 0.03);
    double clang = 0.0;
    for (size_t k = 0; k < std::size(plate); k++)
      clang += plate[k].gain * ring[k].sine(plate[k].freq * (1.0 + 0.003 * std::sin(2.0 * PI * 5.0 * t))) *
               decay(t, plate[k].tau);
    double clatter = 0.0;
    for (size_t k = 0; k < std::size(scraps); k++) {
      double local = t - scraps[k].at;
      if (local < 0) continue;
      clatter += tink[k].sine(scraps[k].freq) * decay(local, 0.025) * (1.0 - 0.12 * static_cast<double>(k));
    }
    w[i] = saturate(0.9 * low + 0.8 * body + 1.1 * crunch + 0.45 * clang + 0.3 * clatter, 3.0);
  }
  finish(w, 0.001, 0.06, LOUDNESS);
  return w;
}

struct Effect {
  const char *file;
  Wave (*make)();
};

// In the index order the game plays them by.
const Effect effects[] = {
    {"Sshoot.wav", shoot},     {"Skill.wav", kill}, {"Sdis.wav", vanish}, {"Stele.wav", teleport},
    {"Stime.wav", timeout},    {"Srefl.wav", reflect}, {"Stick.wav", tick}, {"Swreck.wav", wreck},
};

void put16(std::string &out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string &out, unsigned long v) {
  put16(out, v & 0xffff);
  put16(out, (v >> 16) & 0xffff);
}

// A canonical 44-byte-header PCM WAV: mono, 16-bit, little-endian.
std::string wav_bytes(const Wave &w) {
  unsigned long data_len = w.size() * 2;
  std::string out = "RIFF";
  put32(out, 36 + data_len);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);         // PCM
  put16(out, 1);         // mono
  put32(out, RATE);
  put32(out, RATE * 2);  // bytes per second
  put16(out, 2);         // bytes per frame
  put16(out, 16);        // bits per sample
  out += "data";
  put32(out, data_len);
  for (double x : w) {
    long s = std::lround(std::clamp(x, -1.0, 1.0) * 32767.0);
    put16(out, static_cast<unsigned>(s) & 0xffff);
  }
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen <out-dir>\n");
    return 2;
  }
  std::filesystem::path dir = std::filesystem::path(argv[1]);
  std::filesystem::create_directories(dir);
  try {
    for (const Effect &e : effects) {
      std::filesystem::path path = dir / e.file;
      std::ofstream out(path, std::ios::binary);
      out << wav_bytes(e.make());
      if (!out) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "sfxgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
