// The instruments the three pieces are played with, synthesised here: a few
// band-limited tone colours for melody, harmony and bass, and a drum kit made
// from noise and swept sine waves.
#pragma once

#include "itmodule.h"

namespace synth {

enum class Voice {
  PulseLead,   // hollow, nasal lead
  SawLead,     // bright, slightly chorused lead
  SquareLead,  // reedy lead for fast riffs
  Organ,       // soft sustained counter-melody
  Pluck,       // short bell-like notes for arpeggios
  Bass,        // round, punchy bass
  Pad,         // slow, wide chord pad
  Kick,
  Snare,
  Clap,
  HatClosed,
  HatOpen,
  Tom,
  Crash,
};

// Adds the voice's samples and instrument to the module; returns the
// instrument's number as patterns use it (1-based).
int add_voice(it::Module &m, Voice v);

}  // namespace synth
