// Checks audiocheck's measures on sounds and modules whose answers are known
// beforehand: tones in their octave bands at their level, the active part of
// a tone followed by near silence, a breakdown in a row of levels, the same
// progression in two keys, and drum bars, commands and samples read back from
// a module the composer's writer made.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "itfile.h"
#include "itmodule.h"
#include "measure.h"
#include "structure.h"

namespace {

int failures;

void expect(bool ok, const std::string &what) {
  if (!ok) {
    std::fprintf(stderr, "measure_test: %s\n", what.c_str());
    failures++;
  }
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

measure::Signal tone(double hz, double amplitude, double seconds) {
  measure::Signal x(static_cast<size_t>(seconds * measure::RATE));
  for (size_t i = 0; i < x.size(); i++) x[i] = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / measure::RATE);
  return x;
}

void tones_fall_in_their_bands_at_their_level() {
  struct Case {
    double hz;
    const char *band;
  } cases[] = {{100, "125 Hz"}, {1000, "1 kHz"}, {1500, "2 kHz"}, {3000, "4 kHz"}, {9000, "8 kHz"}};
  for (const Case &c : cases) {
    measure::Signal x = tone(c.hz, 0.5, 2.0);
    measure::Spectrum lt = measure::long_term(x);
    const measure::Band &band = measure::main_band(lt);
    std::string what = std::to_string(c.hz) + " Hz";
    expect(band.name() == c.band, what + " lands in the " + band.name() + " band");
    // A sine of amplitude 0.5 has a mean square of 0.125, all in its band.
    expect(near(measure::db(lt.in(band.lo, band.hi)), measure::db(0.125), 0.1), what + ": level in its band");
    expect(near(lt.centroid(), c.hz, 0.02 * c.hz), what + ": centroid");
    measure::Spectrum w = measure::whole(x);
    expect(near(w.total(), 0.125 * static_cast<double>(x.size()), 1e-6 * static_cast<double>(x.size())),
           what + ": the whole spectrum holds the energy");
  }
  // Two equal tones an octave band apart: half the energy in each.
  measure::Signal mix = tone(500, 0.3, 1.0), high = tone(4000, 0.3, 1.0);
  for (size_t i = 0; i < mix.size(); i++) mix[i] += high[i];
  measure::Spectrum s = measure::long_term(mix);
  expect(near(s.share(2000, 1e9), 0.5, 0.01), "half of two equal tones lies above 2 kHz");
  expect(near(s.centroid(), 2250, 50), "two equal tones: the centroid lies half-way");
  // Two channels, each with a tone of its own: the mean of their spectra.
  measure::Signal left = tone(500, 0.5, 1.0), right = tone(4000, 0.25, 1.0), stereo;
  for (size_t i = 0; i < left.size(); i++) {
    stereo.push_back(left[i]);
    stereo.push_back(right[i]);
  }
  measure::Spectrum st = measure::long_term(stereo, 2);
  expect(near(measure::db(st.in(354, 707)), measure::db(0.125 / 2), 0.1), "stereo: the left tone at half its power");
  expect(near(measure::db(st.in(2828, 5657)), measure::db(0.03125 / 2), 0.1), "stereo: the right tone at half its power");
}

measure::Signal noise(double amplitude, double seconds, unsigned seed = 1) {
  measure::Signal x(static_cast<size_t>(seconds * measure::RATE));
  for (double &v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = amplitude * (static_cast<double>(seed >> 8) / 8388608.0 - 1.0);
  }
  return x;
}

measure::Signal decaying(double tau, double seconds) {
  measure::Signal x = noise(1.0, seconds);
  for (size_t i = 0; i < x.size(); i++) x[i] *= std::exp(-static_cast<double>(i) / measure::RATE / tau);
  return x;
}

void percentiles_lie_between_neighbours() {
  expect(near(measure::percentile({5, 1, 4, 2, 3}, 90), 4.6, 1e-9), "90th percentile of 1..5");
  expect(near(measure::percentile({5, 1, 4, 2, 3}, 10), 1.4, 1e-9), "10th percentile of 1..5");
  expect(measure::percentile({7}, 90) == 7 && measure::percentile({}, 50) == 0, "one value, and none");
}

// A band keeps its own tone at its level and lets the others go; 50 ms
// windows see a burst where it is.
void a_band_passed_signal_and_its_windows() {
  measure::Signal left = tone(1000, 0.5, 2.0), low = tone(100, 0.5, 2.0), right = tone(4000, 0.5, 2.0), stereo;
  for (size_t i = 0; i < left.size(); i++) {
    stereo.push_back(left[i] + low[i]);
    stereo.push_back(i >= 44100 && i < 44100 + 4410 ? right[i] : 0.0);  // 100 ms of 4 kHz after 1 s
  }
  const measure::Band &k1 = measure::octave_bands()[5], &k4 = measure::octave_bands()[7];
  expect(k1.name() == "1 kHz" && k4.name() == "4 kHz", "the bands under test: " + k1.name() + ", " + k4.name());
  std::vector<double> ones = measure::window_levels(measure::band_passed(stereo, 2, k1.lo, k1.hi), 2, measure::RATE / 20);
  expect(ones.size() == 40, "two seconds hold 40 windows of 50 ms");
  // The left channel's 1 kHz tone alone: 0.125 in one channel, silence in the other.
  for (size_t w = 1; w + 1 < ones.size(); w++)
    expect(near(ones[w], measure::db(0.125 / 2), 0.1), "1 kHz band, window " + std::to_string(w) + ": " +
                                                           std::to_string(ones[w]));
  std::vector<double> fours = measure::window_levels(measure::band_passed(stereo, 2, k4.lo, k4.hi), 2, measure::RATE / 20);
  expect(near(fours[20], measure::db(0.125 / 2), 0.5) && near(fours[21], measure::db(0.125 / 2), 0.5),
         "the burst in its two windows");
  expect(fours[10] < measure::db(0.125 / 2) - 40 && fours[30] < measure::db(0.125 / 2) - 40, "and nothing far from it");
  expect(measure::percentile(fours, 90) < measure::db(0.125 / 2) - 40, "a burst of two windows in 40 is no loudest tenth");
}

// Colour is the spectrum's shape, not its level; tone and noise are told
// apart by their flatness; envelopes by their decay.
void colours_flatness_and_envelopes() {
  measure::Signal a = noise(0.5, 1.0, 7), louder = a, muffled(a.size()), other = noise(0.5, 1.0, 8);
  for (double &v : louder) v *= 2;
  double y = 0;
  for (size_t i = 0; i < a.size(); i++) muffled[i] = y += 0.05 * (a[i] - y);  // low-passed at about 350 Hz
  measure::Spectrum sa = measure::whole(a);
  expect(measure::colour_distance(sa, measure::whole(louder)).db < 0.01, "the same noise louder has the same colour");
  expect(measure::colour_distance(sa, measure::whole(other)).db < 3, "two runs of white noise: the same colour");
  measure::ColourDistance d = measure::colour_distance(sa, measure::whole(muffled));
  expect(d.db > 10 && d.band, "muffled noise has another colour: " + std::to_string(d.db) + " dB apart");
  expect(near(measure::flatness(sa, 100, 10000), 0.56, 0.05), "white noise is flat: " +
                                                                   std::to_string(measure::flatness(sa, 100, 10000)));
  expect(measure::flatness(measure::whole(tone(440, 0.5, 1.0)), 100, 10000) < 0.01, "a tone is not");

  std::vector<double> quick = measure::envelope(decaying(0.05, 1.0), measure::RATE / 200),
                      same = measure::envelope(decaying(0.05, 1.0), measure::RATE / 200),
                      slow = measure::envelope(decaying(0.15, 1.0), measure::RATE / 200);
  expect(quick.size() == (measure::RATE + 219) / 220, "a second in steps of 220 frames, the last one short");
  expect(near(measure::correlation(quick, same), 1.0, 1e-9), "the same decay correlates at 1");
  // Exponential envelopes of time constants a and b correlate at 2 sqrt(ab) / (a + b).
  expect(near(measure::correlation(quick, slow), 2 * std::sqrt(3.0) / 4, 0.01),
         "decays a third as fast: " + std::to_string(measure::correlation(quick, slow)));
  expect(measure::correlation(quick, {}) == 0, "against silence");
}

void the_active_part_leaves_out_the_quiet_tail() {
  measure::Signal x = tone(440, 0.5, 0.1), tail = tone(440, 0.0005, 0.3);  // the tail 60 dB down
  x.insert(x.end(), tail.begin(), tail.end());
  measure::Active a = measure::active_part(x);
  expect(a.frames == static_cast<long>(0.1 * measure::RATE), "active frames: " + std::to_string(a.frames));
  expect(near(a.rms, 0.5 / std::sqrt(2.0), 0.005), "active RMS: " + std::to_string(a.rms));
  measure::Active b = measure::active_part(x, 70);
  expect(b.frames == static_cast<long>(x.size()), "with a 70 dB range the tail counts");
}

void a_breakdown_is_a_run_of_quiet_seconds_and_a_return() {
  struct Case {
    std::vector<double> levels;
    int start, length;
    bool returns;
  } cases[] = {
      {{-10, -10, -10, -18, -19, -17, -18, -10, -10}, 3, 4, true},
      {{-10, -10, -10, -10, -18, -18}, 4, 2, false},      // at the end: no return
      {{-10, -10, -15, -15, -15, -10, -10}, -1, 0, false}, // 5 dB down is not a breakdown
      {{-10, -17, -10, -17, -17, -10, -10}, 3, 2, true},   // the longer of two runs
  };
  for (const Case &c : cases) {
    measure::QuietRun q = measure::longest_quiet_run(c.levels, 6);
    expect(q.start == c.start && q.length == c.length && q.returns == c.returns,
           "quiet run " + std::to_string(q.start) + "+" + std::to_string(q.length));
  }
  measure::QuietRun q = measure::longest_quiet_run({-10, -10, -10, -20, -20, -10}, 6);
  expect(near(q.below_median_db, 10, 1e-9), "the run's depth below the median");
}

void progressions_are_compared_free_of_key() {
  using structure::key_free;
  expect(key_free("Dm Bb C A") == key_free("Cm Ab Bb G"), "the same progression a tone apart");
  expect(key_free("Dm Bb C:2 A7:2") == key_free("Dm | Bb C A"), "lengths, sevenths and bar lines aside");
  expect(key_free("G G C D") == "0 5 7", "a chord repeated counts once: " + key_free("G G C D"));
  expect(key_free("Dm F C G") != key_free("Dm Bb C A"), "different progressions differ");
  expect(key_free("Am F C G") != key_free("A F C G"), "minor and major differ");
  std::vector<structure::Progression> p =
      structure::progressions("Title\nchords intro: Dm Bb C A\nKey: D minor\nchords theme: F C Gm A7\n");
  expect(p.size() == 2 && p[0].section == "intro" && p[1].form == key_free("F C Gm A"), "progressions in a message");
}

// A module of two patterns: channel 1 a looped tone, channel 2 one-shot drums
// whose second pattern repeats one bar of the first and adds another.
void a_module_read_back() {
  it::Module m;
  m.channel_pan = {32, 32, 32};
  it::Sample tonal, drum;
  tonal.name = "tone";
  for (int i = 0; i < 64; i++) tonal.data.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * i / 64)));
  tonal.loop_start = 0;
  tonal.loop_end = 64;
  drum.name = "test kick";
  for (int i = 0; i < 100; i++) drum.data.push_back(static_cast<int16_t>(16000 - 160 * i));
  m.samples = {tonal, drum};
  it::Instrument a, b;
  a.keymap.assign(120, 1);
  b.keymap.assign(120, 2);
  m.instruments = {a, b};
  it::Pattern p0(64, 3), p1(64, 3);
  for (int bar = 0; bar < 4; bar++) {
    p0.at(bar * 16, 1) = {60, 2, 64 - bar, 0, 0};  // four different bars: the volume differs
    p1.at(bar * 16, 1) = {60, 2, 64, 0, 0};        // the first of them again, four times
  }
  p1.at(8, 1) = {60, 2, 40, it::fx('Q'), 0x03};     // and one with a roll in it
  p0.at(0, 0) = {60, 1, -1, it::fx('G'), 0x08};
  p0.at(1, 0) = {-1, 0, -1, it::fx('S'), 0xD3};
  p0.at(2, 0) = {-1, 0, -1, it::fx('S'), 0xD2};
  p1.at(63, 2) = {-1, 0, -1, it::fx('B'), 0};
  m.patterns = {p0, p1};
  m.orders = {0, 1, 1};
  m.message = "chords a: C F G\n";
  itfile::Module r = itfile::read(it::file_bytes(m));

  expect(r.orders.size() == 3 && structure::distinct_patterns(r) == 2, "two distinct patterns in three orders");
  std::map<int, int> bars = structure::distinct_drum_bars(r);
  expect(bars.size() == 1 && bars.count(1) && bars[1] == 5, "one drum channel with five different bars");
  std::map<std::string, int> kinds = structure::effect_kinds(r);
  expect(kinds.size() == 3 && kinds["G"] == 1 && kinds["SD"] == 2 && kinds["Q"] == 2,
         "G, SD and Q counted, the jump left out");
  structure::DrumBars grooves = structure::drum_bar_repeats(r);
  expect(grooves.bars == 12 && grooves.repeats == 4,
         "12 bars of drums, the last two of each pass of the second pattern repeats: " + std::to_string(grooves.bars) +
             ", " + std::to_string(grooves.repeats));
  std::map<std::string, const itfile::Sample *> drums = structure::drums_by_kind(r);
  expect(drums.size() == 1 && drums.count("kick"), "one drum, its kind named after the kit's name");
  expect(r.message == "chords a: C F G\n", "the message read back: '" + r.message + "'");
  expect(r.samples.size() == 2 && near(r.samples[0].data[16], 8000.0 / 32768, 1e-9) && r.samples[0].looped &&
             !r.samples[1].looped,
         "sample data and loops read back");

  // The same tone, a little quieter, in another module is no sample of its own.
  it::Module other = m;
  for (int16_t &v : other.samples[0].data) v = static_cast<int16_t>(v * 9 / 10);
  for (int16_t &v : other.samples[1].data) v = static_cast<int16_t>(-v);
  itfile::Module o = itfile::read(it::file_bytes(other));
  expect(structure::unique_samples(r, {&o}) == 1, "a scaled copy is shared, an inverted one is not");
}

// Three pad voices: a close chord, the next with one voice held and two
// moved by step, then the bass voice dropped an octave to open it out.
void pad_voicings_read_back() {
  it::Module m;
  m.channel_pan = {32, 32, 32, 32};
  it::Sample pad, lead;
  pad.name = "glass pad";
  lead.name = "flute";
  for (int i = 0; i < 64; i++) pad.data.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * i / 64)));
  pad.loop_start = lead.loop_start = 0;
  pad.loop_end = lead.loop_end = 64;
  lead.data = pad.data;
  m.samples = {pad, lead};
  it::Instrument a, b;
  a.keymap.assign(120, 1);
  b.keymap.assign(120, 2);
  m.instruments = {a, b};
  it::Pattern p(64, 4);
  p.at(0, 0) = {60, 1, -1, 0, 0};
  p.at(0, 1) = {64, 1, -1, 0, 0};
  p.at(0, 2) = {67, 1, -1, 0, 0};
  p.at(0, 3) = {72, 2, -1, 0, 0};  // a lead above them is no pad
  p.at(16, 1) = {65, 1, -1, 0, 0};
  p.at(16, 2) = {69, 1, -1, 0, 0};
  p.at(32, 0) = {48, 1, -1, 0, 0};
  p.at(48, 1) = {it::NOTE_OFF, 0, -1, 0, 0};  // released: no chord struck
  m.patterns = {p};
  m.orders = {0};
  structure::Voicings v = structure::pad_voicings(itfile::read(it::file_bytes(m)));
  expect(v.chords == 3, "three voicings: " + std::to_string(v.chords));
  expect(v.shapes == std::set<std::vector<int>>{{4, 3}, {5, 4}, {17, 4}}, "their shapes");
  expect(v.open == 1, "one of them wider than an octave");
  // Moves: 0 (held), 1, 2; then 12, 0, 0.
  expect(near(v.mean_motion, 2.5, 1e-9), "a voice moves 2.5 semitones on average: " + std::to_string(v.mean_motion));
}

}  // namespace

int main() {
  tones_fall_in_their_bands_at_their_level();
  percentiles_lie_between_neighbours();
  a_band_passed_signal_and_its_windows();
  colours_flatness_and_envelopes();
  the_active_part_leaves_out_the_quiet_tail();
  a_breakdown_is_a_run_of_quiet_seconds_and_a_return();
  progressions_are_compared_free_of_key();
  a_module_read_back();
  pad_voicings_read_back();
  if (failures == 0) std::printf("measure_test: all passed\n");
  return failures ? 1 : 0;
}
