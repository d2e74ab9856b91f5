// What the instrument makers share: a sound as samples of -1..1, and how it
// becomes a sample's 16-bit data.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double PI = 3.14159265358979323846;

using Wave = std::vector<double>;

// Scaled so that its highest peak reaches `peak` of full scale.
inline std::vector<int16_t> to_pcm(const Wave &w, double peak = 0.9) {
  double top = 0.0;
  for (double x : w) top = std::max(top, std::fabs(x));
  std::vector<int16_t> pcm;
  pcm.reserve(w.size());
  for (double x : w) pcm.push_back(static_cast<int16_t>(std::lround(top > 0 ? x / top * peak * 32767 : 0)));
  return pcm;
}

}  // namespace synth
