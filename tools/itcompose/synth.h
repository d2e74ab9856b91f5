// The instruments the three pieces are played with, synthesised here: a
// range of band-limited tone colours for melody, harmony and bass, and for
// each piece a drum kit of its own, made from noise and swept sine waves.
#pragma once

#include <cstdint>

#include "itmodule.h"

namespace synth {

enum class Voice {
  // Tonal
  PulseLead,   // hollow, nasal lead
  SawLead,     // bright, slightly chorused lead
  SquareLead,  // reedy lead for fast riffs
  Flute,       // soft, breathy-round lead
  Organ,       // soft sustained counter-melody
  Pluck,       // short bell-like notes for arpeggios
  Bell,        // glassy, ringing arpeggio notes
  Chip,        // thin narrow pulse, for fast arpeggios
  Brass,       // bright stab for chords played as arpeggios
  Bass,        // round, punchy bass
  FunkBass,    // bright, snappy bass
  SynthBass,   // hard, buzzing bass
  Pad,         // slow, wide chord pad
  GlassPad,    // airy pad with a glassy top
  StringPad,   // bowed, bright ensemble
  // Drums: their sound comes from the piece's kit
  Kick,
  Snare,
  Clap,
  Rim,
  HatClosed,
  HatOpen,
  Tom,
  Crash,
  Shaker,
  Block,
};

bool is_drum(Voice v);

// How a piece's drums sound.  Times in seconds, frequencies in Hz.
struct Kit {
  const char *name;     // prefixed to the drum samples' names
  double kick_high;     // the kick's pitch at the strike
  double kick_low;      // ... and where it settles
  double kick_sweep;    // how fast it falls
  double kick_decay;
  double kick_click;    // loudness of the beater's click against the body
  double snare_tone;    // pitch of the snare's head
  double snare_decay;   // of its wires
  double snare_colour;  // the wires' noise is high-passed here
  double hat_colour;    // the hats' noise is high-passed here
  double hat_decay;
  double open_decay;
  double tom_high, tom_low;  // a tom's pitch glide at C-5
  double metal;         // scales the metallic ring under hats, crash and block
  uint32_t seed;        // for the noise: each kit its own
};

// Adds the voice's samples and instrument to the module; returns the
// instrument's number as patterns use it (1-based).  Drums are made with the
// kit.
int add_voice(it::Module &m, Voice v, const Kit &kit);

}  // namespace synth
