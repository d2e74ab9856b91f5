// What the game plays, rendered as it reaches the sound device: the effects
// as play_sample mixes them, the music as libmodplug renders it with the
// game's settings, through the game's gain stage and the stream's voice.
#pragma once

#include <string>
#include <vector>

#include "measure.h"

namespace render {

// How the game library's mixer scales a voice played at volume 255 and pan
// 128, in each output channel, with the game's four voices (measured on the
// captured ALSA device: an effect and the stream come out alike).
constexpr double EFFECT_SCALE = 0.5;
constexpr double STREAM_SCALE = 0.5;

// An effect file as the device gets it: mono (the same in both channels),
// raised to the device's rate by linear interpolation as the mixer does.
// Throws when the library cannot load it.
measure::Signal effect(const std::string &path);

struct Music {
  double seconds = 0;                 // one pass, up to where it starts again
  std::vector<short> player;          // libmodplug's output, left and right
  measure::Signal heard;              // after the gain stage and the mixer
};

// One pass of a module, rendered with the game's player settings; throws
// when libmodplug does not load it.
Music music(const std::string &path);

// The first sample value from which the game's gain stage gives less than
// six times its input (more than a step of rounding short): where its knee
// begins.
int knee_start();

}  // namespace render
