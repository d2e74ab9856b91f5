// What a module is made of, read from its file: how long its order list is,
// how many different patterns it plays, how varied its drum parts are, which
// effect commands it uses, which samples are its own, and the chord
// progressions its song message declares.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "itfile.h"

namespace structure {

// Patterns the order list plays, and how many of them differ in their notes
// (the commands that steer the song left out).
int distinct_patterns(const itfile::Module &m);

// Drum channels are those that play only one-shot samples (tonal voices
// loop).  For each: the number of different bars it plays, a bar being the
// file's row highlight (16 rows) and two bars the same when every hit in
// them is (row, note, instrument, volume, command).  Empty bars do not count.
std::map<int, int> distinct_drum_bars(const itfile::Module &m);

// Drum bars in play order, every drum channel together.  `repeats` counts
// the bars that are the same as the bar just before them: a groove of one
// bar played again at once.  A bar without drums breaks the run.
struct DrumBars {
  int bars = 0, repeats = 0;
};
DrumBars drum_bar_repeats(const itfile::Module &m);

// The module's one-shot samples (its drums) by kind: a sample's name without
// its first word, which names the kit ("chase crash" is a "crash").
std::map<std::string, const itfile::Sample *> drums_by_kind(const itfile::Module &m);

// The chords the pads play.  A pad channel is one whose notes play samples
// named as pads; a voicing is what all pad channels sound after a row on
// which one of them strikes a note, taken as its shape: the intervals from
// each note to the next above it.
struct Voicings {
  int chords = 0;                       // voicings of two notes or more
  std::set<std::vector<int>> shapes;
  int open = 0;                         // voicings spanning more than an octave
  double mean_motion = 0;               // semitones a voice moves from one voicing to the next
                                        // (a held note moves 0), on average
};
Voicings pad_voicings(const itfile::Module &m);

// Effect commands in the played patterns, by kind ("H", "G", "SD" for the
// note delay, ...), with the number of cells using each.  Commands that only
// steer the song (A speed, B jump, C break, T tempo) are not counted.
std::map<std::string, int> effect_kinds(const itfile::Module &m);

// How many of a module's samples no other module has: no sample of another
// module with the same data, nor one of the same length that correlates with
// it at 0.95 or more.
int unique_samples(const itfile::Module &m, const std::vector<const itfile::Module *> &others);

// The chord progressions a song message declares, one a line:
//   chords <section>: Dm Bb C:2 A7:2
// Each as the key-free form in which two progressions are compared: the
// chords' roots counted in semitones from the first chord's, each chord
// reduced to its triad (major, minor, diminished, suspended), lengths left
// out and a chord repeated at once counted once.  "Dm Bb C A" and
// "Cm Ab Bb G" are the same progression.
struct Progression {
  std::string section, chords, form;
};
std::vector<Progression> progressions(const std::string &message);
// The progression in key-free form; throws on a chord it cannot read.
std::string key_free(const std::string &chords);

}  // namespace structure
