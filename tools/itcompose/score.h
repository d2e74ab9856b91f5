// The small written language the pieces are composed in, and how a piece
// written in it becomes a module.
//
// A piece is a list of sections of four bars (64 rows, one row a sixteenth
// note) and an order in which they are played.  Each section names its
// chords and, for each part, either a written line or a one-bar rhythm that
// the arranger fits to the chords:
//
//   chords   "Dm Bb C:2 A7:2"  one chord per bar unless a length in beats follows
//   lines    "D6 A5 F6:4 r:2 _:2 ..."  a note (C-5 is middle C; sharps '#', flats
//            'b'), 'r' releases, '^' cuts, '_' holds; ':n' is the length in rows,
//            2 (an eighth note) if left out; a '~' after the note glides into it
//            from the note before; bar lines '|' are only for the eye
//   bass     16 characters per bar, each a row: R root, O root an octave up,
//            F fifth, f fifth below, T third, S seventh, '-' release, '.' nothing
//   arpeggio 16 characters per bar: a digit picks a chord tone counted up from
//            the root (0 root, 1 next tone, ...), '-' release, '.' nothing
//   stabs    16 characters per bar: x a chord, X an accented one, played as one
//            note whose arpeggio command runs through the chord; '-' release
//   drums    16 characters per bar for each of kick, snare, hats and extra
//            percussion, or 32 for a groove of two bars: x a hit, X a loud hit,
//            g a ghost, c a clap, k a rim click, r a roll, d a drag (a ghost a
//            thirty-second late), o an open hat, p a soft closed hat, h/m/l
//            high, middle and low tom, C crash, s shaker, b cowbell or block
//
// Each section has a level, the piece's global volume while it plays, which
// may move beat by beat to another by its end; and its pads a voicing, close
// (within an octave) or open (spread wider), each chord voiced to move as
// little as it can from the one before, holding the notes they share.
#pragma once

#include <string>
#include <vector>

#include "itmodule.h"
#include "synth.h"

namespace score {

// A groove of one bar, or of two that alternate.
struct Groove {
  const char *kick;
  const char *snare;
  const char *hats;
  const char *perc = "................";
  int swing = 0;  // ticks by which every second sixteenth of the hats comes late
};

enum class Voicing { Close, Open };

struct Section {
  const char *name;
  const char *chords;
  const char *lead = nullptr;
  synth::Voice lead_voice = synth::Voice::PulseLead;
  int lead_volume = -1;            // -1: the piece's
  bool echo = false;               // the lead answered a dotted eighth later, softer
  const char *counter = nullptr;
  synth::Voice counter_voice = synth::Voice::Organ;
  const char *bass = nullptr;
  const char *arpeggio = nullptr;
  const char *stabs = nullptr;
  bool pad = false;
  bool swell = false;              // the pad's chords rise from soft
  Voicing voicing = Voicing::Close;
  bool suspend = false;            // the pad holds back each triad's third: a fourth that falls to it
  const Groove *groove = nullptr;  // bars 1-3, and bar 4 unless there is a fill
  const Groove *fill = nullptr;    // bar 4
  bool crash = false;              // a cymbal marks the section's start
  int level = 96;                  // global volume, 0..128 (libmodplug mixes at 32 or more)
  int level_to = -1;               // ... moving to this by the section's end; -1: it stays
};

// The instruments a piece plays its parts with.
struct Band {
  synth::Voice bass = synth::Voice::Bass;
  synth::Voice arpeggio = synth::Voice::Pluck;
  synth::Voice pad = synth::Voice::Pad;
  synth::Voice stab = synth::Voice::Brass;
  synth::Kit kit;
};

struct Piece {
  const char *title;
  const char *key;      // for the song message: "D minor"
  const char *mood;     // ... and what the piece is meant to feel like
  int tempo;
  int speed;
  int bass_floor;   // lowest note a bass root may take (roots fall in the octave above)
  int arp_floor;    // arpeggio root: lowest note it may take
  int stab_floor;   // stab root: lowest note it may take
  int lead_volume = -1;  // the lead's volume where a section does not set it; -1: the instrument's own
  Band band;
  std::vector<Section> sections;
  std::vector<int> order;
};

// The piece as a module, instruments, song message and all.  Throws
// std::runtime_error naming the section and part when something written does
// not parse or does not fill its four bars exactly.
it::Module arrange(const Piece &p);

// Exposed for the tools' own use and checks.
int parse_note(const std::string &name);  // "C#5" -> 61; throws if malformed

}  // namespace score
