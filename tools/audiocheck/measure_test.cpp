// Checks audiocheck's measures on sounds and modules whose answers are known
// beforehand: tones in their octave bands at their level, the active part of
// a tone followed by near silence, a breakdown in a row of levels, the same
// progression in two keys, and drum bars, commands and samples read back from
// a module the composer's writer made.
#include <cmath>
#include <cstdio>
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
  drum.name = "kick";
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

}  // namespace

int main() {
  tones_fall_in_their_bands_at_their_level();
  the_active_part_leaves_out_the_quiet_tail();
  a_breakdown_is_a_run_of_quiet_seconds_and_a_return();
  progressions_are_compared_free_of_key();
  a_module_read_back();
  if (failures == 0) std::printf("measure_test: all passed\n");
  return failures ? 1 : 0;
}
