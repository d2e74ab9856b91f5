// The measures audiocheck takes of what the game plays: spectra and octave
// bands, levels over the active part of an effect, short-term levels of a
// piece of music, and the quiet stretch of a breakdown.
#pragma once

#include <string>
#include <vector>

namespace measure {

constexpr int RATE = 44100;  // the device's rate: everything is measured at it

using Signal = std::vector<double>;  // 1.0 is full scale

double db(double power_ratio);

// How power is spread over frequency.  `power[k]` belongs to frequency
// k * bin_hz; the bins add up to the measured quantity (mean square or
// energy, see below).
struct Spectrum {
  double bin_hz = 0;
  std::vector<double> power;

  double total() const;
  double in(double lo_hz, double hi_hz) const;        // sum over lo <= f < hi
  double share(double lo_hz, double hi_hz) const;     // in() / total()
  double centroid() const;                            // power-weighted mean frequency
};

// Long-term spectrum of a signal, averaged over consecutive Hann windows of
// `frames`: the bins add up to its mean square.  Of two channels (left and
// right interleaved), the mean of their spectra.
Spectrum long_term(const Signal &x, int channels = 1, int frames = 8192);
// Spectrum of the whole signal in one transform: the bins add up to the sum
// of its squares.
Spectrum whole(const Signal &x);

// Octave bands centred on 1 kHz times powers of two, from 31 Hz to 16 kHz;
// each reaches from its centre / sqrt 2 to its centre * sqrt 2.
struct Band {
  double centre, lo, hi;
  std::string name() const;  // "500 Hz", "2 kHz"
};
const std::vector<Band> &octave_bands();
// The band that holds most of the spectrum's power.
const Band &main_band(const Spectrum &s);

// Third-octave bands, centred on 1 kHz times powers of the cube root of two,
// from 25 Hz to 20 kHz; each from its centre / 2^(1/6) to its centre * 2^(1/6).
const std::vector<Band> &third_octave_bands();

// How far apart two sounds are in colour: each spectrum is taken as levels
// in third-octave bands relative to its own total, and the largest difference
// (in dB) over the bands where either lies within `range_db` of its own
// strongest band is returned, with that band.
struct ColourDistance {
  double db = 0;
  const Band *band = nullptr;
};
ColourDistance colour_distance(const Spectrum &a, const Spectrum &b, double range_db = 30);

// Spectral flatness between lo and hi: the geometric mean of the power bins
// over their arithmetic mean.  Near 0 for a tone; about 0.56 for white noise
// (one transform's bins scatter about their mean).
double flatness(const Spectrum &s, double lo_hz, double hi_hz);

// The RMS of each window of `frames`, in order: a sound's envelope.
std::vector<double> envelope(const Signal &x, int frames);
// Correlation (cosine) of two envelopes, the shorter padded with silence.
double correlation(const std::vector<double> &a, const std::vector<double> &b);

// The part of a signal in one band: spectra of Hann windows of 8192 frames,
// half overlapping, with every bin outside [lo, hi) set to zero, added back
// together.  Of two channels, each on its own.
Signal band_passed(const Signal &x, int channels, double lo_hz, double hi_hz);
// The mean square of each window of `frames` frames, in dB; of two channels
// the mean of their mean squares.
std::vector<double> window_levels(const Signal &x, int channels, int frames);

// The active part of a short sound: the 10 ms windows whose RMS lies within
// `range_db` of the loudest window's.
struct Active {
  Signal part;   // the sound with every quiet window set to zero
  long frames;   // frames in the active windows
  double rms;    // RMS over the active windows
};
constexpr int ACTIVE_WINDOW = RATE / 100;
Active active_part(const Signal &x, double range_db = 40);

// RMS of each whole second of a stereo signal (left and right interleaved),
// in dB of full scale.
std::vector<double> second_levels(const Signal &stereo);
double median(std::vector<double> v);
// The value p percent of the way up the sorted values, straight between two
// neighbours.
double percentile(std::vector<double> v, double p);

// The longest run of levels at least `depth_db` below the median; `returns`
// says whether a later level comes back up to the median.
struct QuietRun {
  int start = -1, length = 0;
  double below_median_db = 0;  // how far the run's mean power lies below the median
  bool returns = false;
};
QuietRun longest_quiet_run(const std::vector<double> &levels_db, double depth_db);

}  // namespace measure
