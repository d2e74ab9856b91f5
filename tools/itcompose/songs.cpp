// The pieces, written out.  Each section is four bars; a bar is sixteen rows.
// See score.h for the notation.
#include "songs.h"

namespace songs {

using score::Groove;
using score::Piece;
using score::Section;
using synth::Voice;

// --- Music-0: title.  D minor, steady and a little mysterious. -------------

namespace title_parts {

const Groove intro = {
    "x.......x.......",
    "................",
    "..x...x...x...x.",
};
const Groove beat = {
    "x.......x.x.....",
    "....x.......x...",
    "x.x.x.x.x.x.x.xo",
};
const Groove lift = {
    "x.....x...x.....",
    "....x.......x..g",
    "x.x.x.x.x.x.x.xo",
};
const Groove fill = {
    "x.......x.......",
    "....x.......x...",
    "x.x.x.x.x.x.....",
    "........h.h.m.l.",
};

const char *bass = "R.R.O.R.R.R.O.F.";
const char *arp = "0.1.2.3.4.3.2.1.";

const char *theme =
    "D6 A5 D6 E6 F6:4 E6 D6 | D6 C6 Bb5:4 F5:4 Bb5 C6 | "
    "C6 E6 G6:4 F6 E6 C6 E6 | E6:6 C#6 A5:4 r:4";
const char *answer =
    "D6 A5 D6 E6 F6 G6 A6:4 | Bb6:4 A6 G6 F6:4 D6:4 | "
    "E6 F6 G6 E6 C6:4 E6 G6 | E6:3 F6:1 E6 D6 C#6:6 r:2";
const char *theme_below = "F5:8 A5:8 | F5:8 D5:8 | E5:8 G5:8 | E5:8 C#5:8";
const char *answer_below = "A5:8 F5:8 | D5:8 F5:8 | G5:8 E5:8 | E5:8 C#5:6 r:2";

}  // namespace title_parts

Piece title() {
  using namespace title_parts;
  return {
      .title = "Zorv Tivorak - Title",
      .tempo = 112,
      .speed = 6,
      .mix_volume = 44,
      .bass_floor = 33,
      .arp_floor = 55,
      .sections = {
          {.name = "intro", .chords = "Dm Bb C A",
           .bass = "R...............", .arpeggio = arp, .pad = true, .groove = &intro},
          {.name = "theme", .chords = "Dm Bb C A", .lead = theme,
           .bass = bass, .arpeggio = arp, .groove = &beat, .crash = true},
          {.name = "answer", .chords = "Dm Bb C A", .lead = answer,
           .bass = bass, .arpeggio = arp, .groove = &beat, .fill = &fill},
          {.name = "climb", .chords = "Gm Dm Bb C",
           .lead = "G5:4 Bb5:4 D6:6 C6 | A5:6 G5 F5:4 D5:4 | Bb5 C6 D6:4 F6:4 D6:4 | E6:8 G6:4 E6:4",
           .bass = bass, .pad = true, .groove = &lift, .crash = true},
          {.name = "turn", .chords = "Gm Dm Bb A7",
           .lead = "G6:4 F6 D6 Bb5:4 G5:4 | A5 D6 F6:4 E6 D6 A5:4 | Bb5:4 D6 F6 Bb6:6 A6 | G6 F6 E6:4 C#6:4 E6:4",
           .bass = bass, .pad = true, .groove = &lift, .fill = &fill},
          {.name = "bridge", .chords = "F C Gm A",
           .lead = "A5:4 C6:4 F6:8 | E6:4 D6 C6 G5:8 | Bb5:4 D6:4 G6:6 F6 | E6:8 C#6:4 A5:4",
           .lead_voice = Voice::SawLead,
           .bass = "R.......R...O...", .arpeggio = arp, .pad = true, .groove = &intro, .crash = true},
          {.name = "theme again", .chords = "Dm Bb C A", .lead = theme,
           .counter = theme_below, .bass = bass, .arpeggio = arp, .groove = &beat, .crash = true},
          {.name = "answer again", .chords = "Dm Bb C A", .lead = answer,
           .counter = answer_below, .bass = bass, .arpeggio = arp, .groove = &beat, .fill = &fill},
      },
      .order = {0, 1, 2, 3, 4, 5, 6, 7},
  };
}

// --- Music-1: the chase.  G major, bright and bouncing. ---------------------

namespace chase_parts {

const Groove beat = {
    "x...x...x...x...",
    "....c.......c...",
    "x.o.x.o.x.o.x.o.",
};
const Groove drive = {
    "x.....x...x.....",
    "....c.......c..c",
    "xxxxxxxxxxxxxxxx",
};
const Groove fill = {
    "x...x...x...x.x.",
    "....c...x.x.xXxX",
    "x.o.x.o.x.......",
};
const Groove breakdown = {
    "x.........x.....",
    "....c.......c...",
    "..x...x...x...x.",
    "..............l.",
};

const char *bounce = "R.O.R.O.R.O.R.O.";
const char *skip = "R..R..R.R..R..R.";

const char *verse =
    "G5 B5 D6 G6 F#6 G6 D6:4 | A5 D6 F#6 A6 G6 F#6 E6 D6 | "
    "E6:3 F#6:1 G6 E6 B5:4 E6 G6 | C6 E6 G6:4 E6 D6 C6 B5";
const char *verse_end =
    "G5 B5 D6 G6 F#6 G6 B6:4 | A6:4 F#6 D6 A5:4 D6:4 | "
    "E6 G6 C6 E6 G6 A6 G6 E6 | F#6:4 A6:4 D6:6 r:2";

}  // namespace chase_parts

Piece chase() {
  using namespace chase_parts;
  return {
      .title = "Zorv Tivorak - Chase",
      .tempo = 140,
      .speed = 6,
      .mix_volume = 44,
      .bass_floor = 33,
      .arp_floor = 55,
      .sections = {
          {.name = "intro", .chords = "G G C D",
           .bass = bounce, .arpeggio = "3.2.1.0.3.2.1.0.", .groove = &beat, .fill = &fill},
          {.name = "verse", .chords = "G D Em C", .lead = verse, .lead_voice = Voice::SawLead,
           .bass = bounce, .pad = true, .groove = &beat, .crash = true},
          {.name = "verse end", .chords = "G D C D", .lead = verse_end, .lead_voice = Voice::SawLead,
           .bass = bounce, .pad = true, .groove = &beat, .fill = &fill},
          {.name = "climb", .chords = "Em C G D",
           .lead = "B5:4 E6 G6 F#6:4 E6 D6 | E6:4 C6:4 G5:4 A5 B5 | D6:4 B5 D6 G6:4 F#6 E6 | F#6:6 E6 D6:4 A5:4",
           .lead_voice = Voice::SawLead,
           .bass = bounce, .arpeggio = "0.1.2.0.1.2.0.1.", .groove = &drive, .crash = true},
          {.name = "climb higher", .chords = "Em C A7 D",
           .lead = "B5:4 E6 G6 B6:4 A6 G6 | A6:4 G6 E6 C6:4 E6:4 | C#6 E6 A6 G6 E6 C#6 A5:4 | D6 E6 F#6 A6 D6:6 r:2",
           .lead_voice = Voice::SawLead,
           .bass = bounce, .arpeggio = "0.1.2.0.1.2.0.1.", .groove = &drive, .fill = &fill},
          {.name = "song", .chords = "C D Bm Em",
           .lead = "E6:6 D6 C6:4 G5:4 | F#6:6 E6 D6:4 A5:4 | D6:4 F#6:4 B6:6 A6 | G6:8 E6:4 B5:4",
           .bass = skip, .arpeggio = "0.2.1.2.0.2.1.2.", .pad = true, .groove = &beat, .crash = true},
          {.name = "song end", .chords = "C D G G",
           .lead = "E6:6 D6 C6:4 E6:4 | F#6:6 G6 A6:4 F#6:4 | G6:12 D6:4 | B5 D6 G6 B6 G6:4 r:4",
           .bass = skip, .arpeggio = "0.2.1.2.0.2.1.2.", .pad = true, .groove = &beat, .fill = &fill},
          {.name = "breakdown", .chords = "G Em C D",
           .counter = "D6:4 B5:4 G5:8 | E6:4 B5:4 G5:8 | E6:4 C6:4 G5:8 | F#6:4 D6:4 A5:6 r:2",
           .bass = "R...R...R...RO.O", .arpeggio = "0123432101234321", .groove = &breakdown},
          {.name = "verse, doubled", .chords = "G D Em C", .lead = verse, .lead_voice = Voice::SawLead,
           .counter = "B5:8 D6:8 | A5:8 F#5:8 | G5:8 B5:8 | G5:8 E5:8",
           .bass = bounce, .pad = true, .groove = &beat, .crash = true},
          {.name = "verse end, doubled", .chords = "G D C D", .lead = verse_end, .lead_voice = Voice::SawLead,
           .counter = "B5:8 D6:8 | F#5:8 A5:8 | G5:8 E5:8 | F#5:8 A5:6 r:2",
           .bass = bounce, .pad = true, .groove = &beat, .fill = &fill},
      },
      .order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
  };
}

// --- Music-2: the dash.  C minor, fast and urgent. --------------------------

namespace dash_parts {

const Groove beat = {
    "x.x...x.x.x...x.",
    "....X.......X...",
    "xxxxxxxxxxxxxxxx",
};
const Groove open = {
    "x...x...x...x...",
    "....X.......X...",
    "x.xxx.xxx.xxx.xo",
};
const Groove fill = {
    "x.x...x.x.......",
    "....X.......XgXX",
    "xxxxxxxx........",
    "........h.m.l.l.",
};
const Groove halftime = {
    "x.........x.....",
    "....X..g....X.g.",
    "..x...x...x...x.",
};

const char *gallop = "RR.RR.RORR.RR.RO";

const char *riff =
    "C6 C6:1 r:1 G5 C6 Eb6 D6 C6 G5 | Ab5 C6 Eb6 Ab6 G6 F6 Eb6 C6 | "
    "D6 F6 Bb6:3 A6:1 Bb6 F6 D6 F6 | G6:4 Eb6:4 C6:6 r:2";
const char *riff_end =
    "C6 C6:1 r:1 G5 C6 Eb6 D6 C6 G5 | Ab5 C6 Eb6 Ab6 C7:4 Ab6:4 | "
    "Bb6 Ab6 G6 F6 D6 F6 Bb5:4 | B5 D6 G6 B6 D7:4 B6 G6";
const char *rise =
    "F6:4 Ab6 F6 C6:4 Ab5:4 | G5 C6 Eb6 G6 Eb6:4 C6:4 | Ab6:4 G6 F6 Eb6:4 C6:4 | D6:4 B5:4 G5:4 r:4";
const char *rise_end =
    "F6:4 Ab6 C7 Ab6:4 F6:4 | Eb6:4 G6 Eb6 C6:8 | Db6 F6 Ab6:4 Db7:4 C7 Ab6 | B6:6 G6 F6 D6 B5:4";

}  // namespace dash_parts

Piece dash() {
  using namespace dash_parts;
  return {
      .title = "Zorv Tivorak - Dash",
      .tempo = 150,
      .speed = 6,
      .mix_volume = 44,
      .bass_floor = 31,
      .arp_floor = 55,
      .sections = {
          {.name = "intro", .chords = "Cm Cm Ab G", .bass = gallop, .groove = &beat, .fill = &fill},
          {.name = "riff", .chords = "Cm Ab Bb Cm", .lead = riff, .lead_voice = Voice::SquareLead,
           .bass = gallop, .groove = &beat, .crash = true},
          {.name = "riff end", .chords = "Cm Ab Bb G", .lead = riff_end, .lead_voice = Voice::SquareLead,
           .bass = gallop, .groove = &beat, .fill = &fill},
          {.name = "rise", .chords = "Fm Cm Ab G", .lead = rise, .lead_voice = Voice::SawLead,
           .bass = gallop, .pad = true, .groove = &open, .crash = true},
          {.name = "rise end", .chords = "Fm Cm Db G7", .lead = rise_end, .lead_voice = Voice::SawLead,
           .bass = gallop, .pad = true, .groove = &open, .fill = &fill},
          {.name = "calm", .chords = "Eb Bb Ab G",
           .lead = "G6:6 F6 Eb6:4 Bb5:4 | D6:6 C6 Bb5:4 F5:4 | C6:4 Eb6:4 Ab6:6 G6 | F6:4 D6:4 B5:8",
           .bass = "R..R..R.R..R..R.", .arpeggio = "0120120120120120", .pad = true, .groove = &halftime,
           .crash = true},
          {.name = "break", .chords = "Cm Cm Ab G",
           .bass = gallop, .arpeggio = "4321432143214321", .groove = &halftime, .fill = &fill},
      },
      .order = {0, 1, 2, 3, 4, 1, 2, 5, 6, 3, 4},
  };
}

}  // namespace songs
