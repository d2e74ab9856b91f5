// Tonal voices are additive: each loop holds a whole number of cycles of a
// few slightly detuned oscillators, each a sum of harmonics kept below the
// output's Nyquist limit over the notes the voice plays, so the loop is
// seamless and the tone does not alias.  Drums are one-shot samples.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace synth {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int PERIOD = 128;          // frames per cycle in a tonal sample
constexpr int LOOP_CYCLES = 128;     // cycles of the centre oscillator per loop
constexpr double MIDDLE_C = 261.6255653;  // what note C-5 sounds as
constexpr int DRUM_RATE = 44100;
constexpr int SPLIT_NOTE = 72;       // C-6: from here up the voice uses its duller sample

using Wave = std::vector<double>;

std::vector<int16_t> to_pcm(const Wave &w, double peak = 0.9) {
  double top = 0.0;
  for (double x : w) top = std::max(top, std::fabs(x));
  std::vector<int16_t> pcm;
  pcm.reserve(w.size());
  for (double x : w) pcm.push_back(static_cast<int16_t>(std::lround(top > 0 ? x / top * peak * 32767 : 0)));
  return pcm;
}

// --- Tonal voices ---------------------------------------------------------

struct Oscillator {
  int detune;    // cycles per loop more or fewer than the centre
  double gain;
};

struct Tone {
  const char *name;
  std::function<double(int)> harmonic;  // signed amplitude of harmonic h
  int harmonics_low;                    // harmonics below SPLIT_NOTE
  int harmonics_high;                   // from SPLIT_NOTE up; 0: one sample for all notes
  std::vector<Oscillator> oscillators;
  it::Envelope envelope;
  it::NewNote new_note;
  int fadeout;
  int global_volume;
};

Wave additive(const Tone &t, int harmonics) {
  const int frames = PERIOD * LOOP_CYCLES;
  Wave w(frames, 0.0);
  for (size_t o = 0; o < t.oscillators.size(); o++) {
    const Oscillator &osc = t.oscillators[o];
    double cycles = LOOP_CYCLES + osc.detune;
    double offset = 0.37 * static_cast<double>(o);  // keeps the copies from peaking together
    for (int h = 1; h <= harmonics; h++) {
      double a = osc.gain * t.harmonic(h);
      if (a == 0.0) continue;
      for (int n = 0; n < frames; n++)
        w[n] += a * std::sin(2.0 * PI * h * (cycles * n / frames + offset));
    }
  }
  return w;
}

it::Sample tone_sample(const Tone &t, int harmonics, const char *suffix) {
  it::Sample s;
  s.name = std::string(t.name) + suffix;
  s.data = to_pcm(additive(t, harmonics));
  s.c5speed = static_cast<int>(std::lround(MIDDLE_C * PERIOD));
  s.loop_start = 0;
  s.loop_end = static_cast<int>(s.data.size());
  return s;
}

double saw(int h) { return 1.0 / h; }
double rolloff(int h, double corner) { return 1.0 / (1.0 + (h / corner) * (h / corner)); }

// Envelopes in ticks (about 1/50 s); values 0..64.
it::Envelope env(std::vector<it::EnvelopeNode> nodes, int sustain) { return it::Envelope{std::move(nodes), sustain}; }

// A sum of chosen harmonics, the rest silent.
std::function<double(int)> partials(std::vector<double> amplitudes) {
  return [a = std::move(amplitudes)](int h) { return h <= static_cast<int>(a.size()) ? a[h - 1] : 0.0; };
}

Tone tone_of(Voice v) {
  switch (v) {
    case Voice::PulseLead:
      return {"pulse lead", [](int h) { return std::sin(PI * h * 0.25) / h; }, 40, 18,
              {{0, 1.0}, {-1, 0.3}, {1, 0.3}},
              env({{0, 0}, {1, 64}, {8, 46}, {14, 0}}, 2), it::NewNote::Off, 8, 128};
    case Voice::SawLead:
      return {"saw lead", [](int h) { return saw(h) * rolloff(h, 14); }, 40, 18,
              {{-1, 0.7}, {1, 0.7}, {0, 0.5}},
              env({{0, 0}, {1, 64}, {6, 50}, {12, 0}}, 2), it::NewNote::Off, 8, 118};
    case Voice::SquareLead:
      return {"square lead", [](int h) { return h % 2 ? 1.0 / h : 0.0; }, 39, 17,
              {{0, 1.0}, {1, 0.25}},
              env({{0, 0}, {1, 64}, {5, 44}, {9, 0}}, 2), it::NewNote::Off, 8, 112};
    case Voice::Flute:
      return {"flute", partials({1.0, 0.45, 0.3, 0.2, 0.14, 0.09, 0.06, 0.04}), 8, 0,
              {{0, 1.0}, {1, 0.12}},
              env({{0, 0}, {3, 64}, {10, 54}, {18, 0}}, 2), it::NewNote::Off, 8, 120};
    case Voice::Organ:
      return {"organ", partials({1.0, 0.55, 0.35, 0.2, 0.0, 0.12, 0.0, 0.08}), 8, 0,
              {{0, 1.0}, {1, 0.4}},
              env({{0, 0}, {3, 64}, {8, 54}, {20, 0}}, 2), it::NewNote::Off, 8, 70};
    case Voice::Pluck:
      return {"pluck", partials({1.0, 0.3, 0.22, 0.0, 0.1}), 5, 0,
              {{0, 1.0}},
              env({{0, 64}, {2, 40}, {8, 14}, {22, 0}}, -1), it::NewNote::Continue, 0, 72};
    case Voice::Bell:
      return {"bell", partials({1.0, 0.5, 0.35, 0.4, 0.15, 0.3, 0.0, 0.2}), 8, 0,
              {{0, 1.0}, {2, 0.2}},
              env({{0, 64}, {2, 46}, {10, 22}, {34, 0}}, -1), it::NewNote::Continue, 0, 84};
    case Voice::Chip:
      return {"chip", [](int h) { return std::sin(PI * h * 0.125) / h; }, 40, 18,
              {{0, 1.0}},
              env({{0, 64}, {3, 44}, {9, 24}, {14, 0}}, -1), it::NewNote::Continue, 0, 60};
    case Voice::Brass:
      return {"brass", [](int h) { return saw(h) * rolloff(h, 16) * (h % 2 ? 1.0 : 0.75); }, 40, 18,
              {{-1, 0.6}, {1, 0.6}},
              env({{0, 0}, {1, 64}, {4, 50}, {9, 0}}, 2), it::NewNote::Off, 12, 70};
    case Voice::Bass:
      return {"bass", [](int h) { return saw(h) * (h % 2 ? 1.0 : 0.6) * rolloff(h, 16); }, 60, 0,
              {{0, 1.0}},
              env({{0, 64}, {3, 52}, {10, 42}, {13, 0}}, 2), it::NewNote::Off, 16, 42};
    case Voice::FunkBass:
      return {"funk bass", [](int h) { return saw(h) * rolloff(h, 16); }, 60, 0,
              {{0, 1.0}},
              env({{0, 64}, {2, 46}, {6, 34}, {9, 0}}, 2), it::NewNote::Off, 24, 54};
    case Voice::SynthBass:
      return {"synth bass", [](int h) { return (h % 2 ? 1.0 : 0.35) / h * rolloff(h, 20); }, 60, 0,
              {{0, 1.0}, {1, 0.5}},
              env({{0, 64}, {4, 56}, {8, 0}}, 1), it::NewNote::Off, 16, 48};
    case Voice::Pad:
      return {"pad", [](int h) { return saw(h) * rolloff(h, 5); }, 30, 0,
              {{-1, 0.8}, {0, 0.6}, {1, 0.8}},
              env({{0, 0}, {12, 52}, {24, 64}, {70, 0}}, 2), it::NewNote::Off, 8, 34};
    case Voice::GlassPad:
      return {"glass pad", partials({1.0, 0.3, 0.1, 0.35, 0.0, 0.1, 0.0, 0.3, 0.0, 0.0, 0.0, 0.18, 0, 0, 0, 0.1}), 16, 0,
              {{-1, 0.7}, {0, 0.6}, {1, 0.7}},
              env({{0, 0}, {16, 48}, {30, 64}, {80, 0}}, 2), it::NewNote::Off, 8, 36};
    case Voice::StringPad:
      return {"string pad", [](int h) { return saw(h) * rolloff(h, 12); }, 30, 0,
              {{-2, 0.6}, {-1, 0.5}, {1, 0.5}, {2, 0.6}},
              env({{0, 0}, {8, 50}, {20, 64}, {60, 0}}, 2), it::NewNote::Off, 8, 32};
    default:
      throw std::logic_error("not a tonal voice");
  }
}

int add_tone(it::Module &m, Voice v) {
  Tone t = tone_of(v);
  it::Instrument ins;
  ins.name = t.name;
  ins.volume_envelope = t.envelope;
  ins.new_note = t.new_note;
  ins.fadeout = t.fadeout;
  ins.global_volume = t.global_volume;
  m.samples.push_back(tone_sample(t, t.harmonics_low, ""));
  int low = static_cast<int>(m.samples.size());
  int high = low;
  if (t.harmonics_high > 0) {
    m.samples.push_back(tone_sample(t, t.harmonics_high, " high"));
    high = low + 1;
  }
  for (int n = 0; n < 120; n++) ins.keymap[n] = n < SPLIT_NOTE ? low : high;
  m.instruments.push_back(ins);
  return static_cast<int>(m.instruments.size());
}

// --- Drums ------------------------------------------------------------------

class Noise {  // xorshift: the same noise on every run
 public:
  explicit Noise(uint32_t seed) : s_(seed) {}
  double next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<double>(s_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t s_;
};

class LowPass {
 public:
  explicit LowPass(double hz) : a_(1.0 - std::exp(-2.0 * PI * hz / DRUM_RATE)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_, y_ = 0.0;
};

class HighPass {  // two poles: steep enough to leave only the sizzle of a cymbal
 public:
  explicit HighPass(double hz) : a_(hz), b_(hz) {}
  double operator()(double x) {
    double y = x - a_(x);
    return y - b_(y);
  }

 private:
  LowPass a_, b_;
};

// Six detuned square waves: the metallic ring under hats, crash and block.
double metal(double t, double scale) {
  const double freqs[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double x = 0.0;
  for (double f : freqs) x += std::sin(2.0 * PI * f * 1.7 * scale * t) > 0 ? 1.0 : -1.0;
  return x / 6.0;
}

Wave render(double seconds, const std::function<double(double)> &f) {
  Wave w(static_cast<size_t>(seconds * DRUM_RATE));
  for (size_t i = 0; i < w.size(); i++) w[i] = f(static_cast<double>(i) / DRUM_RATE);
  // A short fade at the end so a cut-off tail cannot click.
  size_t fade = std::min<size_t>(w.size(), DRUM_RATE / 100);
  for (size_t i = 0; i < fade; i++) w[w.size() - 1 - i] *= static_cast<double>(i) / fade;
  return w;
}

// A sine whose frequency glides exponentially from f0 towards f1.
struct Sweep {
  double f0, f1, tau, phase = 0.0;
  double operator()(double t) {
    double f = f1 + (f0 - f1) * std::exp(-t / tau);
    phase += 2.0 * PI * f / DRUM_RATE;
    return std::sin(phase);
  }
};

Wave drum_wave(Voice v, const Kit &k) {
  Noise n(k.seed + static_cast<uint32_t>(v));
  switch (v) {
    case Voice::Kick: {
      // The body falls from its strike pitch; the beater's click (a snap of
      // bright noise and a very fast chirp) is what small speakers play.
      Sweep body{k.kick_high, k.kick_low, k.kick_sweep};
      Sweep chirp{4000, 600, 0.004};
      HighPass bright(1500);
      return render(k.kick_decay * 2.6, [&](double t) {
        double click = bright(n.next()) * std::exp(-t / 0.004) + 0.8 * chirp(t) * std::exp(-t / 0.005);
        return body(t) * std::exp(-t / k.kick_decay) * std::min(1.0, t / 0.0004) + k.kick_click * click;
      });
    }
    case Voice::Snare: {
      Sweep head{k.snare_tone, k.snare_tone * 0.78, 0.02};
      HighPass hp(k.snare_colour);
      LowPass lp(11000);
      return render(k.snare_decay * 3.6, [&](double t) {
        return 0.7 * head(t) * std::exp(-t / 0.035) + lp(hp(n.next())) * 1.6 * std::exp(-t / k.snare_decay);
      });
    }
    case Voice::Clap: {
      HighPass hp(k.snare_colour * 0.75);
      LowPass lp(5000);
      return render(0.26, [&](double t) {
        double e = std::exp(-t / 0.07) * 0.6;
        for (double at : {0.0, 0.011, 0.022})
          if (t >= at) e += std::exp(-(t - at) / 0.004);
        return lp(hp(n.next())) * e;
      });
    }
    case Voice::Rim: {
      HighPass hp(2000);
      Sweep ring{1800, 1700, 0.01};
      return render(0.08, [&](double t) {
        return ring(t) * std::exp(-t / 0.007) + 0.6 * hp(n.next()) * std::exp(-t / 0.002);
      });
    }
    case Voice::HatClosed: {
      HighPass hp(k.hat_colour);
      return render(k.hat_decay * 4.5, [&](double t) {
        return hp(0.6 * n.next() + 0.5 * metal(t, k.metal)) * std::exp(-t / k.hat_decay);
      });
    }
    case Voice::HatOpen: {
      HighPass hp(k.hat_colour * 0.93);
      return render(k.open_decay * 3.3, [&](double t) {
        return hp(0.6 * n.next() + 0.5 * metal(t, k.metal)) * std::exp(-t / k.open_decay);
      });
    }
    case Voice::Tom: {
      Sweep body{k.tom_high, k.tom_low, 0.06};
      LowPass lp(2500);
      return render(0.42, [&](double t) {
        return body(t) * std::exp(-t / 0.16) + 0.3 * lp(n.next()) * std::exp(-t / 0.02);
      });
    }
    case Voice::Crash: {
      HighPass hp(3500);
      return render(1.4, [&](double t) {
        double attack = std::min(1.0, t / 0.002);
        return hp(0.7 * n.next() + 0.4 * metal(t, k.metal)) * attack * std::exp(-t / 0.42);
      });
    }
    case Voice::Shaker: {
      HighPass hp(5000);
      LowPass lp(14000);
      return render(0.12, [&](double t) {
        return lp(hp(n.next())) * std::min(1.0, t / 0.008) * std::exp(-t / 0.03);
      });
    }
    case Voice::Block: {
      // Two hollow tones a little more than a fifth apart: a cowbell.
      HighPass hp(400);
      double a = 0, b = 0;
      return render(0.3, [&](double t) {
        a += 2.0 * PI * 560.0 * k.metal / DRUM_RATE;
        b += 2.0 * PI * 840.0 * k.metal / DRUM_RATE;
        double x = (std::sin(a) > 0 ? 1.0 : -1.0) + (std::sin(b) > 0 ? 1.0 : -1.0);
        return hp(x) * (0.6 * std::exp(-t / 0.012) + 0.4 * std::exp(-t / 0.07));
      });
    }
    default:
      throw std::logic_error("not a drum");
  }
}

const char *drum_name(Voice v) {
  switch (v) {
    case Voice::Kick: return "kick";
    case Voice::Snare: return "snare";
    case Voice::Clap: return "clap";
    case Voice::Rim: return "rim";
    case Voice::HatClosed: return "closed hat";
    case Voice::HatOpen: return "open hat";
    case Voice::Tom: return "tom";
    case Voice::Crash: return "crash";
    case Voice::Shaker: return "shaker";
    case Voice::Block: return "cowbell";
    default: throw std::logic_error("not a drum");
  }
}

int add_drum(it::Module &m, Voice v, const Kit &kit) {
  it::Sample s;
  s.name = std::string(kit.name) + " " + drum_name(v);
  s.data = to_pcm(drum_wave(v, kit));
  s.c5speed = DRUM_RATE;
  m.samples.push_back(s);
  it::Instrument ins;
  ins.name = s.name;
  // A new hit in the same channel cuts the last: a closed hat chokes the
  // open one, as on a real kit.
  ins.new_note = it::NewNote::Cut;
  ins.keymap.assign(120, static_cast<int>(m.samples.size()));
  m.instruments.push_back(ins);
  return static_cast<int>(m.instruments.size());
}

}  // namespace

bool is_drum(Voice v) { return v >= Voice::Kick; }

int add_voice(it::Module &m, Voice v, const Kit &kit) { return is_drum(v) ? add_drum(m, v, kit) : add_tone(m, v); }

}  // namespace synth
