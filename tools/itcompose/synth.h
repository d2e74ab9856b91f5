// The instruments the three pieces are played with, synthesised here: a
// range of band-limited tone colours for melody, harmony and bass, and for
// each piece a drum kit of its own, made from noise, filters, swept sine
// waves and metallic partials.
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

// A piece's drum kit.  Each builds every drum its own way (kits.cpp).
enum class Kit {
  Brushes,  // soft and dry: brushes, felt beater, a ride's wash, an egg shaker
  Disco,    // bright and tight: a booming kick, a snapping snare, syndrums, a splash
  Rock,     // hard and trashy: a driving kick, a big snare, a china, a jingle shaker
};

// Adds the voice's samples and instrument to the module; returns the
// instrument's number as patterns use it (1-based).  Drums are made with the
// kit.
int add_voice(it::Module &m, Voice v, Kit kit);

// A drum of a kit as a one-shot sample at 44100 Hz, named after the kit and
// the drum ("brushes crash"); throws for a drum the kit does not have.
it::Sample drum_sample(Voice v, Kit kit);

}  // namespace synth
