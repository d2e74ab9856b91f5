// Tonal voices are additive: each loop holds a whole number of cycles of a
// few slightly detuned oscillators, each a sum of harmonics kept below the
// output's Nyquist limit over the notes the voice plays, so the loop is
// seamless and the tone does not alias.  Drums are one-shot samples, made in
// kits.cpp.
#include "synth.h"

#include "wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace synth {
namespace {

constexpr int PERIOD = 128;          // frames per cycle in a tonal sample
constexpr int LOOP_CYCLES = 128;     // cycles of the centre oscillator per loop
constexpr double MIDDLE_C = 261.6255653;  // what note C-5 sounds as
constexpr int SPLIT_NOTE = 72;       // C-6: from here up the voice uses its duller sample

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

int add_drum(it::Module &m, Voice v, Kit kit) {
  m.samples.push_back(drum_sample(v, kit));
  it::Instrument ins;
  ins.name = m.samples.back().name;
  // A new hit in the same channel cuts the last: a closed hat chokes the
  // open one, as on a real kit.
  ins.new_note = it::NewNote::Cut;
  ins.keymap.assign(120, static_cast<int>(m.samples.size()));
  m.instruments.push_back(ins);
  return static_cast<int>(m.instruments.size());
}

}  // namespace

bool is_drum(Voice v) { return v >= Voice::Kick; }

int add_voice(it::Module &m, Voice v, Kit kit) { return is_drum(v) ? add_drum(m, v, kit) : add_tone(m, v); }

}  // namespace synth
