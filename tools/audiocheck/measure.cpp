/*
 * Turns signals sampled at RATE into measures: power spectra from an in-place radix-2 FFT, band
 * sums and shares, colour distance, flatness, envelopes, band-passed copies and level statistics.
 * long_term and whole build a Spectrum, and in, share, centroid, main_band, colour_distance and
 * flatness read its bins. window_levels, active_part and second_levels produce levels that
 * percentile, median and longest_quiet_run summarise. The only shared state is fft's cached
 * twiddle table and the two band tables, which are built on first use.
 */
#include "measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace measure {
namespace {

constexpr double PI = 3.14159265358979323846;

using Complex = std::complex<double>;

// In-place radix-2 transform; the size must be a power of two.  The
// twiddle factors of the last size asked for are kept.
void fft(std::vector<Complex> &a) {
  // Rebuilt whenever the size changes, so alternating sizes recompute it on every call; twiddle[k]
  // is e^(-2πik/n).
  static std::vector<Complex> twiddle;
  const size_t n = a.size();
  if (twiddle.size() != n / 2) {
    twiddle.resize(n / 2);
    for (size_t k = 0; k < n / 2; k++) twiddle[k] = std::polar(1.0, -2.0 * PI * static_cast<double>(k) / static_cast<double>(n));
  }
  // Bit-reversal permutation: j is i reversed, incremented from the top bit down. For n=8 and i=1,
  // j becomes 4, so a[1] and a[4] swap; the i<j test swaps each pair only once.
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // A stage of length len uses every (n/len)-th entry of the size-n table. For n=8 and len=4,
  // stride 2 picks the angles 0 and -π/2.
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t stride = n / len;
    for (size_t i = 0; i < n; i += len) {
      for (size_t k = 0; k < len / 2; k++) {
        Complex u = a[i + k], v = a[i + k + len / 2] * twiddle[k * stride];
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// |X|^2 folded onto the frequencies 0 .. n/2, so that the bins add up to n
// times the sum of squares of the input (Parseval).
std::vector<double> folded_power(const std::vector<Complex> &a) {
  const size_t n = a.size();
  std::vector<double> p(n / 2 + 1);
  // For real input, bins k and n-k have equal magnitude, so each bin other than DC and Nyquist
  // stands for both and counts twice.
  for (size_t k = 0; k <= n / 2; k++) p[k] = std::norm(a[k]) * (k == 0 || k == n / 2 ? 1.0 : 2.0);
  return p;
}

// Gives the smallest power of two not below n; 0 and 1 both give 1.
size_t power_of_two_from(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

// The clamp makes a zero or negative ratio come out as -300 dB instead of -inf or NaN.
double db(double power_ratio) { return 10.0 * std::log10(std::max(power_ratio, 1e-30)); }

double Spectrum::total() const {
  double t = 0;
  for (double p : power) t += p;
  return t;
}

// A bin counts by the frequency of its index. With bin_hz 44100/8192≈5.38, the 1 kHz octave [707,
// 1414) takes bins 132 to 262.
double Spectrum::in(double lo_hz, double hi_hz) const {
  double t = 0;
  for (size_t k = 0; k < power.size(); k++) {
    double f = static_cast<double>(k) * bin_hz;
    if (f >= lo_hz && f < hi_hz) t += power[k];
  }
  return t;
}

// The floor makes a silent spectrum give 0 instead of dividing by zero.
double Spectrum::share(double lo_hz, double hi_hz) const { return in(lo_hz, hi_hz) / std::max(total(), 1e-30); }

double Spectrum::centroid() const {
  double sum = 0, weighted = 0;
  for (size_t k = 0; k < power.size(); k++) {
    sum += power[k];
    weighted += power[k] * static_cast<double>(k) * bin_hz;
  }
  // A silent spectrum gives 0 Hz.
  return sum > 0 ? weighted / sum : 0;
}

Spectrum long_term(const Signal &x, int channels, int frames) {
  Spectrum s;
  s.bin_hz = static_cast<double>(RATE) / frames;
  s.power.assign(frames / 2 + 1, 0.0);
  std::vector<double> window(frames);
  double window_power = 0;
  for (int i = 0; i < frames; i++) {
    // Periodic Hann: the denominator is frames, not frames-1, so window[0] is 0 and the window
    // never reaches 0 again.
    window[i] = 0.5 - 0.5 * std::cos(2.0 * PI * i / frames);
    window_power += window[i] * window[i];
  }
  // Two channels go through one transform, the left as the real part and
  // the right as the imaginary; their spectra are taken apart afterwards.
  std::vector<Complex> a(frames);
  const size_t length = x.size() / static_cast<size_t>(channels);
  int count = 0;
  // Only whole windows are used and a partial tail is dropped. A signal shorter than one window
  // leaves count 0 and every bin 0.
  for (size_t start = 0; start + frames <= length; start += frames, count++) {
    for (int i = 0; i < frames; i++) {
      size_t at = (start + i) * static_cast<size_t>(channels);
      a[i] = Complex(x[at], channels == 2 ? x[at + 1] : 0.0) * window[i];
    }
    fft(a);
    for (int k = 0; k <= frames / 2; k++) {
      // With z the transform of L+iR, L's spectrum is (z+mirror)/2 and R's is (z-mirror)/(2i);
      // dividing by i leaves the norm unchanged. The outer 0.5 averages the two channels. The %
      // maps k=0 onto itself.
      Complex z = a[k], mirror = std::conj(a[(frames - k) % frames]);
      double p = channels == 2 ? 0.5 * (std::norm(0.5 * (z + mirror)) + std::norm(0.5 * (z - mirror))) : std::norm(z);
      s.power[k] += p * (k == 0 || k == frames / 2 ? 1.0 : 2.0);
    }
  }
  // Each frame's bins add up to frames * sum((x w)^2); divided by the
  // window's own power that is frames times the frame's mean square.
  for (double &p : s.power) p /= std::max(count, 1) * frames * window_power;
  return s;
}

Spectrum whole(const Signal &x) {
  // At least 8192 points, zero-padded to a power of two; for example, 44100 samples become 65536.
  // x is transformed as one series, whatever its channels.
  size_t n = power_of_two_from(std::max<size_t>(x.size(), 8192));
  std::vector<Complex> a(n);
  std::copy(x.begin(), x.end(), a.begin());
  fft(a);
  Spectrum s;
  s.bin_hz = static_cast<double>(RATE) / static_cast<double>(n);
  s.power = folded_power(a);
  // Parseval: dividing by n leaves the folded bins summing to the signal's sum of squares.
  for (double &p : s.power) p /= static_cast<double>(n);
  return s;
}

std::string Band::name() const {
  char text[32];
  // %.3g drops trailing zeros, so 2000 prints "2 kHz" and 16000 prints "16 kHz".
  if (centre >= 1000)
    std::snprintf(text, sizeof text, "%.3g kHz", centre / 1000);
  else
    std::snprintf(text, sizeof text, "%.0f Hz", centre);
  return text;
}

const std::vector<Band> &octave_bands() {
  static const std::vector<Band> bands = [] {
    std::vector<Band> b;
    // k from -5 to 4 gives ten centres, 31.25 Hz to 16 kHz; index 5 is 1 kHz.
    for (int k = -5; k <= 4; k++) {
      double c = 1000.0 * std::pow(2.0, k);
      b.push_back({c, c / std::sqrt(2.0), c * std::sqrt(2.0)});
    }
    return b;
  }();
  return bands;
}

const Band &main_band(const Spectrum &s) {
  // most starts at -1, so even an all-zero spectrum picks a band. The strict > keeps the lower of
  // two equal bands.
  const Band *best = &octave_bands().front();
  double most = -1;
  for (const Band &b : octave_bands()) {
    double p = s.in(b.lo, b.hi);
    if (p > most) {
      most = p;
      best = &b;
    }
  }
  return *best;
}

const std::vector<Band> &third_octave_bands() {
  static const std::vector<Band> bands = [] {
    std::vector<Band> b;
    // Thirty bands, from about 24.8 Hz (k=-16) to about 20.2 kHz (k=13). Each band's hi equals the
    // next band's lo.
    for (int k = -16; k <= 13; k++) {
      double c = 1000.0 * std::pow(2.0, k / 3.0);
      b.push_back({c, c / std::pow(2.0, 1.0 / 6), c * std::pow(2.0, 1.0 / 6)});
    }
    return b;
  }();
  return bands;
}

ColourDistance colour_distance(const Spectrum &a, const Spectrum &b, double range_db) {
  const std::vector<Band> &bands = third_octave_bands();
  auto levels = [&](const Spectrum &s) {
    std::vector<double> l;
    double total = std::max(s.total(), 1e-30);
    // Levels are relative to the spectrum's own total, so scaling a signal leaves them unchanged.
    for (const Band &band : bands) l.push_back(db(s.in(band.lo, band.hi) / total));
    return l;
  };
  std::vector<double> la = levels(a), lb = levels(b);
  double top_a = *std::max_element(la.begin(), la.end()), top_b = *std::max_element(lb.begin(), lb.end());
  ColourDistance d;
  for (size_t i = 0; i < bands.size(); i++) {
    // A band is skipped only when it lies more than range_db below its own spectrum's top in both
    // spectra. Each spectrum's top band always passes.
    if (la[i] < top_a - range_db && lb[i] < top_b - range_db) continue;
    // A band empty in one of them counts as lying at the edge of its range.
    double diff = std::fabs(std::max(la[i], top_a - range_db - 10) - std::max(lb[i], top_b - range_db - 10));
    // Strict >, so the first band with the largest difference wins. If every difference is 0, band
    // stays nullptr.
    if (diff > d.db) d = {diff, &bands[i]};
  }
  return d;
}

double flatness(const Spectrum &s, double lo_hz, double hi_hz) {
  double log_sum = 0, sum = 0;
  long n = 0;
  for (size_t k = 0; k < s.power.size(); k++) {
    double f = static_cast<double>(k) * s.bin_hz;
    if (f < lo_hz || f >= hi_hz) continue;
    // The clamp keeps the log finite for empty bins. The result is 0 when no bin lies in [lo, hi).
    double p = std::max(s.power[k], 1e-30);
    log_sum += std::log(p);
    sum += p;
    n++;
  }
  return n && sum > 0 ? std::exp(log_sum / static_cast<double>(n)) / (sum / static_cast<double>(n)) : 0;
}

std::vector<double> envelope(const Signal &x, int frames) {
  std::vector<double> e;
  // Channels are not separated. The last window may be short and is averaged over its own length:
  // 44100 frames in steps of 220 give 201 windows, the last holding 100.
  for (size_t start = 0; start < x.size(); start += static_cast<size_t>(frames)) {
    size_t end = std::min(x.size(), start + static_cast<size_t>(frames));
    double sum = 0;
    for (size_t i = start; i < end; i++) sum += x[i] * x[i];
    e.push_back(std::sqrt(sum / static_cast<double>(end - start)));
  }
  return e;
}

double correlation(const std::vector<double> &a, const std::vector<double> &b) {
  double ab = 0, aa = 0, bb = 0;
  // The shorter vector counts as zeros. If either vector is all zero, the result is 0.
  for (size_t i = 0; i < std::max(a.size(), b.size()); i++) {
    double x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

Signal band_passed(const Signal &x, int channels, double lo_hz, double hi_hz) {
  constexpr int N = 8192, HOP = N / 2;
  const size_t length = x.size() / static_cast<size_t>(channels);
  std::vector<double> window(N), keep(N / 2 + 1);
  // A periodic Hann window at hop N/2 overlap-adds to exactly 1, so the output needs no rescaling.
  for (int i = 0; i < N; i++) window[i] = 0.5 - 0.5 * std::cos(2.0 * PI * i / N);  // halves add up to 1
  for (int k = 0; k <= N / 2; k++) {
    double f = static_cast<double>(k) * RATE / N;
    keep[k] = f >= lo_hz && f < hi_hz ? 1.0 : 0.0;
  }
  Signal out(x.size(), 0.0);
  std::vector<Complex> a(N);
  // Windows start half a window before the signal, so that every frame is
  // covered by two of them.
  for (long start = -HOP; start < static_cast<long>(length); start += HOP) {
    for (int i = 0; i < N; i++) {
      long at = start + i;
      bool in = at >= 0 && at < static_cast<long>(length);
      size_t j = static_cast<size_t>(std::max(at, 0L)) * static_cast<size_t>(channels);
      a[i] = in ? Complex(x[j], channels == 2 ? x[j + 1] : 0.0) * window[i] : Complex(0, 0);
    }
    fft(a);
    // The same real mask on both halves keeps each channel real.
    for (int k = 0; k < N; k++) a[k] = std::conj(a[k] * keep[k <= N / 2 ? k : N - k]);
    fft(a);
    for (int i = 0; i < N; i++) {
      long at = start + i;
      if (at < 0 || at >= static_cast<long>(length)) continue;
      Complex y = std::conj(a[i]) / static_cast<double>(N);
      size_t j = static_cast<size_t>(at) * static_cast<size_t>(channels);
      out[j] += y.real();
      if (channels == 2) out[j + 1] += y.imag();
    }
  }
  return out;
}

std::vector<double> window_levels(const Signal &x, int channels, int frames) {
  std::vector<double> levels;
  const size_t per_window = static_cast<size_t>(frames) * static_cast<size_t>(channels);
  // Only whole windows are used. Averaging all interleaved squares equals the mean of the two
  // channels' mean squares.
  for (size_t start = 0; start + per_window <= x.size(); start += per_window) {
    double sum = 0;
    for (size_t i = start; i < start + per_window; i++) sum += x[i] * x[i];
    levels.push_back(db(sum / static_cast<double>(per_window)));
  }
  return levels;
}

Active active_part(const Signal &x, double range_db) {
  // Windows are 441 frames long, rounded up. The last window may be shorter, so each window is
  // divided by its own frame count.
  const size_t windows = (x.size() + ACTIVE_WINDOW - 1) / ACTIVE_WINDOW;
  std::vector<double> power(windows, 0.0);
  for (size_t i = 0; i < x.size(); i++) power[i / ACTIVE_WINDOW] += x[i] * x[i];
  for (size_t w = 0; w < windows; w++) {
    size_t frames = std::min<size_t>(ACTIVE_WINDOW, x.size() - w * ACTIVE_WINDOW);
    power[w] /= static_cast<double>(frames);
  }
  double loudest = windows ? *std::max_element(power.begin(), power.end()) : 0;
  // With range 40, the floor keeps windows with at least 1e-4 of the peak power, that is, an RMS
  // within 40 dB.
  double floor = loudest * std::pow(10.0, -range_db / 10.0);
  Active a{Signal(x.size(), 0.0), 0, 0};
  double sum = 0;
  for (size_t i = 0; i < x.size(); i++) {
    // When loudest is 0 (silence or empty input), nothing is active and rms is 0.
    if (power[i / ACTIVE_WINDOW] < floor || loudest <= 0) continue;
    a.part[i] = x[i];
    sum += x[i] * x[i];
    a.frames++;
  }
  a.rms = a.frames ? std::sqrt(sum / static_cast<double>(a.frames)) : 0;
  return a;
}

// RATE frames per window makes one level per second; a partial last second is dropped.
std::vector<double> second_levels(const Signal &stereo) { return window_levels(stereo, 2, RATE); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  // For an even count, the two middle values are averaged.
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // For p=90 over five values, at=3.6, giving v[3]+0.6·(v[4]-v[3]). For p=100, i+1 reaches the
  // size and the last value is returned.
  double at = p / 100.0 * static_cast<double>(v.size() - 1);
  size_t i = static_cast<size_t>(at);
  if (i + 1 >= v.size()) return v.back();
  return v[i] + (at - static_cast<double>(i)) * (v[i + 1] - v[i]);
}

QuietRun longest_quiet_run(const std::vector<double> &levels_db, double depth_db) {
  const double mid = median(levels_db);
  QuietRun best;
  for (size_t i = 0; i < levels_db.size();) {
    // Levels at or below mid-depth_db count as quiet.
    if (levels_db[i] > mid - depth_db) {
      i++;
      continue;
    }
    size_t j = i;
    double power = 0;
    while (j < levels_db.size() && levels_db[j] <= mid - depth_db) power += std::pow(10.0, levels_db[j++] / 10.0);
    // Strict >, so of two equally long runs the earlier is kept.
    if (static_cast<int>(j - i) > best.length) {
      best.start = static_cast<int>(i);
      best.length = static_cast<int>(j - i);
      best.below_median_db = mid - db(power / static_cast<double>(j - i));
      // A return means any level after the run reaches the median.
      best.returns = std::any_of(levels_db.begin() + static_cast<long>(j), levels_db.end(),
                                 [&](double l) { return l >= mid; });
    }
    i = j;
  }
  return best;
}

}  // namespace measure
