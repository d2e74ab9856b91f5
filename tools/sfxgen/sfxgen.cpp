// sfxgen <out-dir>: synthesises the game's seven sound effects and writes them
// as mono 16-bit PCM WAV files (22050 Hz) into <out-dir> (the game reads them
// from data/, so the usual call is `sfxgen data`).
//
// Every effect is built from a few plain generators (swept oscillators,
// seeded noise, one-pole filters) and finished with short fades so that no
// effect clicks when it starts or stops.  The noise has a fixed seed, so the
// output is the same on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Raised-cosine fades at both ends, so the first and last samples are zero,
// then scaling to the wanted peak level (0..1 of full scale).
void finish(Wave &w, double fade_in, double fade_out, double peak) {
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
  double top = 0.0;
  for (double x : w) top = std::max(top, std::fabs(x));
  if (top > 0.0)
    for (double &x : w) x *= peak / top;
}

// --- The effects ----------------------------------------------------------

// Acorn fired: a quick downward "thwip" with a breath of noise at the start.
Wave shoot() {
  Wave w(frames(0.16));
  Osc osc;
  Noise noise(0x5eed01);
  HighPass hiss(2500);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double tone = osc.soft_square(glide(1500, 320, t, 0.16), 2.0) * decay(t, 0.06);
    double air = hiss(noise.next()) * decay(t, 0.012);
    w[i] = 0.8 * tone + 0.5 * air;
  }
  finish(w, 0.002, 0.02, 0.75);
  return w;
}

// Squirrel hit: a soft pop, then a squeak that jumps up and falls away with a
// fast warble.
Wave kill() {
  Wave w(frames(0.42));
  Osc squeak, thump;
  Noise noise(0x5eed02);
  LowPass body(1200);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double pop = body(noise.next()) * decay(t, 0.025) * 2.0 + thump.sine(glide(260, 90, t, 0.08)) * decay(t, 0.04);
    double rise = t < 0.06 ? glide(900, 2100, t, 0.06) : glide(2100, 600, t - 0.06, 0.36);
    double warble = 1.0 + 0.06 * std::sin(2.0 * PI * 28.0 * t);
    double env = std::min(1.0, t / 0.02) * decay(t, 0.14);
    w[i] = 0.7 * pop + 0.6 * squeak.soft_square(rise * warble, 1.5) * env;
  }
  finish(w, 0.002, 0.04, 0.8);
  return w;
}

// Acorn vanishes on an obstacle: a short, dull knock.
Wave vanish() {
  Wave w(frames(0.13));
  Osc osc;
  Noise noise(0x5eed03);
  LowPass muffle(900);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double knock = osc.sine(glide(320, 85, t, 0.05)) * decay(t, 0.035);
    double dust = muffle(noise.next()) * decay(t, 0.015) * 2.5;
    w[i] = knock + 0.6 * dust;
  }
  finish(w, 0.001, 0.025, 0.7);
  return w;
}

// Teleport: a shimmering run up a pentatonic scale over a rising sweep.
Wave teleport() {
  const double steps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24, 26, 28, 31, 33, 36};
  const double step_len = 0.038;
  Wave w(frames(0.68));
  Osc run, sweep;
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    int k = std::min(15, static_cast<int>(t / step_len));
    double note = 440.0 * std::pow(2.0, steps[k] / 12.0);
    double local = t - k * step_len;
    double ping = std::min(1.0, local / 0.003) * decay(local, 0.015);  // soft edge: no click per step
    double blip = run.sine(note) * (0.45 + 0.55 * ping);
    double whoosh = sweep.sine(glide(250, 2600, t, 0.68)) * 0.35;
    double shimmer = 0.75 + 0.25 * std::sin(2.0 * PI * 22.0 * t);
    w[i] = (0.6 * blip + whoosh) * shimmer * (1.0 - 0.6 * t / 0.68);
  }
  finish(w, 0.004, 0.12, 0.75);
  return w;
}

// Time out: three falling buzzy tones, the last one long and wobbling.
Wave timeout() {
  struct Tone { double start, length, freq; };
  const Tone tones[] = {{0.00, 0.24, 392.0}, {0.26, 0.24, 370.0}, {0.52, 0.56, 349.2}};
  Wave w(frames(1.10));
  Osc osc;
  LowPass mellow(1800);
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
      x = osc.soft_square(freq, 4.0) * edge * (last ? decay(local, 0.5) : 1.0);
    }
    w[i] = mellow(x);
  }
  finish(w, 0.003, 0.08, 0.75);
  return w;
}

// Reflector: a springy "boing" whose pitch wobbles and settles, with a
// metallic overtone.
Wave reflect() {
  Wave w(frames(0.32));
  Osc base, metal;
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double wobble = 1.0 + 0.35 * std::sin(2.0 * PI * 16.0 * t) * decay(t, 0.1);
    double f = 330.0 * wobble;
    double x = base.sine(f) + 0.35 * metal.sine(f * 2.76) * decay(t, 0.05);
    w[i] = x * decay(t, 0.11);
  }
  finish(w, 0.002, 0.04, 0.75);
  return w;
}

// Clock tick: a dry wood-block knock, very short.
Wave tick() {
  Wave w(frames(0.065));
  Osc low, high;
  Noise noise(0x5eed07);
  HighPass click(3000);
  for (size_t i = 0; i < w.size(); i++) {
    double t = static_cast<double>(i) / RATE;
    double wood = low.sine(1750.0) * decay(t, 0.012) + 0.5 * high.sine(2950.0) * decay(t, 0.006);
    w[i] = wood + 0.4 * click(noise.next()) * decay(t, 0.002);
  }
  finish(w, 0.001, 0.015, 0.7);
  return w;
}

struct Effect {
  const char *file;
  Wave (*make)();
};

// In the index order the game plays them by.
const Effect effects[] = {
    {"Sshoot.wav", shoot},     {"Skill.wav", kill}, {"Sdis.wav", vanish}, {"Stele.wav", teleport},
    {"Stime.wav", timeout},    {"Srefl.wav", reflect}, {"Stick.wav", tick},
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
  for (const Effect &e : effects) {
    std::filesystem::path path = dir / e.file;
    std::ofstream out(path, std::ios::binary);
    out << wav_bytes(e.make());
    if (!out) {
      std::fprintf(stderr, "sfxgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
