// The pieces, written out.  Each section is four bars; a bar is sixteen rows.
// See score.h for the notation.
//
// Each piece has its own key, tempo, chords, band and drum kit:
//   Music-0, title: D dorian, 100 BPM, a slow swing; flute and bells,
//                   played with brushes.
//   Music-1, chase: G major, 138 BPM, bouncing; saw lead, brass stabs,
//                   funk bass, a disco kit; goes up to A major for its last
//                   chorus.
//   Music-2, dash:  E minor, 152 BPM, galloping; square riffs, chip
//                   arpeggios, buzzing bass, a rock kit.
// And each breathes: its intro swells up from quiet, verses sit below the
// choruses, a breakdown without drums falls right back before a build, and
// the end fades towards the intro it loops into.
#include "songs.h"

namespace songs {

using score::Groove;
using score::Piece;
using score::Section;
using synth::Voice;

// --- Music-0: title.  D dorian, mysterious and inviting. ----------------------

namespace title_parts {

// The hats swing: every second sixteenth comes two ticks late.  Grooves run
// two bars before they come round.
const Groove intro = {
    "x.........x.....x.......x.......",
    "................................",
    "p.p.p.p.p.p.p.p.p.p.p.p.p.p.p.pp",
    "s.s.s.s.s.s.s.s.s...s.s.s.s.s...",
    2,
};
// The main two-bar groove under the theme. It carries the same trailing 2 as the intro, which the
// note above gives as the swing. Each string is 32 characters, one per row of the two sixteen-row
// bars, like every full groove here.
const Groove beat = {
    "x.....x...x.....x.....x...x..x..",
    "....x.......x.......x.......x..g",
    "XpxpXpxpXpxpXpxpXpxpXpxpXpxpXpxo",
    "..s.s.s...s.s.s...s.s.s...s.s.ss",
    2,
};
// This variant of beat backs the answer sections. The first lane moves a hit from row 29 to row
// 13, and the second lane gains a 'g' at row 15 and a 'k' at row 24, so the answer does not copy
// the theme's drums.
const Groove answer_beat = {
    "x.....x...x..x..x.....x...x.....",
    "....x.......x..g....x...k...x...",
    "XpxpXpxpXpxpXpxoXpxpXpxpXpxpXpxp",
    "..s...s...s.s.s...s...s...s...s.",
    2,
};
// Climb and turn both use this groove, so it holds for eight bars. Its fourth lane lands on every
// fourth row, on the quarters, where beat's sits mostly between them. Its second lane ends the
// pattern with a denser run of 'g' and 'x'.
const Groove lift = {
    "x.....x.x.....x.x.....x...x...x.",
    "....x..g....x..d....x..g....x.gx",
    "XpxxXpxpXpxxXpx.XpxxXpxpXpxxXpxo",
    "s...s...s...s...s...s...s.s.s.s.",
    2,
};
// A one-bar fill: each lane is sixteen characters, half the length of the grooves. Sections name
// it as .fill alongside a .groove rather than in its place.
const Groove fill = {
    "x.......x.......",
    "....x...x.x.r.r.",
    "x.x.x.x.x.......",
    "........h.h.m.l.",
    2,
};
// A second one-bar fill, for turn and coda. Its third lane stops after row 10, and its fourth lane
// closes on h, m and l marks, as fill's does.
const Groove turnaround = {
    "x.....x.....x...",
    "....x..g..x.x.xx",
    "x.x.x.x.x.x.....",
    "..........h.m.l.",
    2,
};
// The coda groove. Its second lane puts a capital X on rows 12 and 28, and its fourth lane uses
// 'b' where the other title grooves use 's'.
const Groove ending = {
    "x.......x.x.x...x.......x...x.x.",
    "....x.......X.......x.......X...",
    "XpxpXpxpXpxpXpxpXpxpXpxpXpxpXpxo",
    "b.......b...b...b.......b.b.b...",
    2,
};

// Sixteen steps, one per row, so the pattern repeats every bar. Theme, answer, climb, turn, their
// repeats and the coda all share it, while the intro and bridge write their own sparser lines.
const char *bass = "R.R.O.R.R.R.O.F.";
// The digits climb from 0 to 4 and back, one on every other row. Intro, theme, answer, their
// repeats and the coda share it; the bridge uses a slower four-step line instead.
const char *arp = "0.1.2.3.4.3.2.1.";

// Bars are split by '|', and each fills sixteen rows. A note written without a length takes two
// rows, so bar one is 3 + 1 + 4 + four unmarked notes at 2 each = 16. The coda reuses the first
// two bars word for word.
const char *theme =
    "A5:3 D6:1 F6:4 E6 D6 C6 D6 | B5:6 G5 A5 B5 D6:4 | C6:3 A5:1 C6:4 E6:4 F6~:4 | E6:6 D6 C6:4 r:4";
// This line has the same four-bar frame as theme. Bar one is 3 + 1 + 4 + 2 + 6 = 16 rows, with the
// unmarked G6 taking two. Bar four is 6 + 2 + 4 + 4 = 16.
const char *answer =
    "A5:3 D6:1 F6:4 G6 A6:6 | B6:4 A6 G6 D6:8 | F6:3 G6:1 F6 D6 Bb5:4 D6:4 | C#6~:6 E6 A5:4 r:4";
// Two eight-row notes per bar, set as the counter beneath the returning theme. Only the second
// pass of theme and answer carries a counter line.
const char *theme_below = "F5:8 E5:8 | D5:8 B4:8 | A4:8 C5:8 | G4:8 E5:8";
// The counter for answer again. Its last bar ends C#5:6 r:2, so it still totals 8 + 6 + 2 = 16
// rows.
const char *answer_below = "F5:8 A5:8 | G5:8 B4:8 | D5:8 F5:8 | E5:8 C#5:6 r:2";

}  // namespace title_parts

// Returns the title piece by value. Its order plays indices 0 to 8 straight through, so each of
// the nine sections sounds once per pass, and the coda fades toward the intro that follows.
Piece title() {
  using namespace title_parts;
  // Designated initializers must name Piece's members in declaration order, so any new field goes
  // in at its matching place. Members left out keep their defaults; the bridge names no groove,
  // and that is its drum-less breakdown. level and level_to give a start and an end: the intro
  // rises from 56 to 76 and the coda sinks from 92 to 64.
  return {
      .title = "Zorv Tivorak - Title",
      .key = "D dorian",
      .mood = "Mysterious and inviting, a slow swing that wakes, sings, and falls quiet in the bridge.",
      .tempo = 100,
      .speed = 6,
      .bass_floor = 33,
      .arp_floor = 67,
      .stab_floor = 57,
      .band = {.bass = Voice::Bass, .arpeggio = Voice::Bell, .pad = Voice::GlassPad, .stab = Voice::Brass,
               .kit = synth::Kit::Brushes},
      .sections = {
          {.name = "intro", .chords = "Dm7 G Dm7 G",
           .bass = "R...............", .arpeggio = arp, .pad = true, .swell = true,
           .voicing = score::Voicing::Open, .groove = &intro, .level = 56, .level_to = 76},
          {.name = "theme", .chords = "Dm7 G Fmaj7 C", .lead = theme, .lead_voice = Voice::Flute, .lead_volume = 44,
           .bass = bass, .arpeggio = arp, .groove = &beat, .crash = true, .level = 84},
          {.name = "answer", .chords = "Dm7 G Bb A7", .lead = answer, .lead_voice = Voice::Flute, .lead_volume = 44,
           .bass = bass, .arpeggio = arp, .groove = &answer_beat, .fill = &fill, .level = 88},
          {.name = "climb", .chords = "Bbmaj7 Am7 C Dm7",
           .lead = "D6:4 F6:4 A6:6 G6 | E6:4 G6:4 C7:4 B6 G6 | A6:6 G6 E6:4 C6:4 | D6:4 F6 E6 D6:8",
           .bass = bass, .pad = true, .voicing = score::Voicing::Open, .groove = &lift, .crash = true, .level = 96},
          {.name = "turn", .chords = "Gm7 C Fmaj7 A7",
           .lead = "Bb6:4 A6 G6 F6:4 D6:4 | E6 F6 G6:4 C6:8 | A5 C6 F6:4 E6:4 C6:4 | C#6:4 E6:4 G6:4 A6~:4",
           .bass = bass, .pad = true, .groove = &lift, .fill = &turnaround, .level = 100},
          // The breakdown: the drums stop, the flute sings softly over the pads.
          {.name = "bridge", .chords = "Bbmaj7 Am7 Gm7 Asus4:2 A:2",
           .lead = "F6:8 E6:4 D6:4 | C6:8 E6:8 | D6:8 Bb5:4 G5:4 | D6:8 C#6~:8",
           .lead_voice = Voice::Flute, .lead_volume = 40,
           .bass = "R.......F.......", .arpeggio = "0...2...1...3...", .pad = true, .swell = true,
           .voicing = score::Voicing::Open, .level = 44},
          {.name = "theme again", .chords = "Dm7 G Fmaj7 C", .lead = theme, .lead_voice = Voice::Flute, .lead_volume = 44,
           .counter = theme_below, .bass = bass, .arpeggio = arp, .groove = &beat, .crash = true, .level = 88},
          {.name = "answer again", .chords = "Dm7 G Bb A7", .lead = answer, .lead_voice = Voice::Flute, .lead_volume = 44,
           .counter = answer_below, .bass = bass, .arpeggio = arp, .groove = &answer_beat, .fill = &fill,
           .level = 92},
          {.name = "coda", .chords = "Dm7 G Dm7 Asus4:2 A7:2",
           .lead = "A5:3 D6:1 F6:4 E6 D6 C6 D6 | B5:6 G5 A5 B5 D6:4 | F6:4 E6:4 D6:4 A5:4 | D6:8 C#6:8",
           .lead_voice = Voice::PulseLead,
           .bass = bass, .arpeggio = arp, .pad = true, .groove = &ending, .fill = &turnaround, .level = 92,
           .level_to = 64},
      },
      .order = {0, 1, 2, 3, 4, 5, 6, 7, 8},
  };
}

// --- Music-1: the chase.  G major, bright and bouncing. ---------------------

namespace chase_parts {

// The chase's main two-bar groove. Unlike the title's grooves it gives no trailing value, which
// leaves that member at its default. It backs both intro sections and the doubled verses.
const Groove beat = {
    "x...x...x...x...x...x...x...x.x.",
    "....c.......c.......c.......c..g",
    "x.o.x.o.x.o.x.o.x.o.x.o.x.o.xxo.",
    "..s...s...s...s...s...s...s.s.s.",
};
// The first verse holds back: no open hats, no shaker.
const Groove light = {
    "x...x...x...x...x...x...x...x..x",
    "....c.......c.......c.......c...",
    "p.x.p.x.p.x.p.x.p.x.p.x.p.x.pxx.",
    "................................",
};
// Drive puts an x on all 32 rows of its third lane. It is the groove for climb, climb higher,
// solo, solo higher and the outro.
const Groove drive = {
    "x.....x...x.....x.....x...x..x..",
    "....c..d....c..c....c..d....c...",
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    "b.......b...b...b.......b...b.b.",
};
// The chase's common one-bar fill. Its second lane ends in alternating x and X over the last four
// rows.
const Groove fill = {
    "x...x...x...x.x.",
    "....c...x.x.xXxX",
    "x.o.x.o.x.......",
    "..s...s.........",
};
// The chorus groove. Its first lane opens on rows 0, 3 and 6, as skip_bass does, and ten of its
// first eleven rows match skip_fill so the two join up.
const Groove skip = {
    "x..x..x...x..x..x..x..x...x.....",
    "....c..g....c.......c..g....c..g",
    "x.x.o.x.x.x.o.x.x.x.o.x.x.x.o.o.",
    "..s...s...s...s...s...s...s...s.",
};
// Fill for the chorus ends and solo, higher. Its first lane follows skip's for the first eleven
// rows before the second lane breaks into x and h.
const Groove skip_fill = {
    "x..x..x...x.....",
    "....c...g.c.xhxh",
    "x.x.o.x.x.......",
    "..........h.m.l.",
};
// Used only by the build section, whose level climbs from 36 to 92. Its fourth lane sounds on
// every even row, and its first lane doubles up at the end of each bar.
const Groove build = {
    "x...x...x...x..xx...x...x...x.xx",
    "....x.......x.......x.......x.x.",
    "x.x.x.x.x.x.x.x.x.x.x.x.xxx.x.x.",
    "s.s.s.s.s.s.s.s.s.s.s.s.s.s.s.s.",
};
// The one-bar roll that closes the build. The second lane plays every other row for eight rows,
// then every row for the last eight.
const Groove roll = {
    "x.x.x.x.x.x.x.x.",
    "r.r.r.r.rrrrrrrr",
    "x.x.x.x.........",
    "............h.m.",
};

// The chase's one-bar bass and stab patterns. Each has sixteen characters, one per row.
const char *bounce = "R.O.R.O.R.O.R.O.";
// Chorus bass, with hits on rows 0, 3, 6, 8, 11 and 14, so both halves of the bar share a 3-3-2
// spacing.
const char *skip_bass = "R..R..R.R..R..R.";
// Walk uses four different letters across the bar. Climb, climb higher, both solos and the outro
// share it.
const char *walk = "R.R.T.F.O.F.T.S.";
// Stabs on rows 2, 6, 10 and 14, between the quarter steps. The build uses "x...x..." on the
// quarters instead.
const char *offbeat = "..x...x...x...x.";

// The verse is split over string literals that the compiler joins. Each piece ends in "| " so
// notes stay separated after the join. Bar three is 3 + 1 + 2 + 2 + 4 + 2 + 2 = 16 rows.
const char *verse =
    "G5 B5 D6 G6 F#6 G6 D6:4 | A5 D6 F#6 A6 G6 F#6 E6 D6 | "
    "E6:3 F#6:1 G6 E6 B5:4 E6 G6 | C6 E6 G6:4 E6 D6 C6 B5";
// Shares the verse's first six notes, then heads toward D to close the pair. The last bar is 4 + 4
// + 6 + 2 = 16 rows.
const char *verse_end =
    "G5 B5 D6 G6 F#6 G6 B6:4 | A6:4 F#6 D6 A5:4 D6:4 | "
    "E6 G6 C6 E6 G6 A6 G6 E6 | F#6:4 A6:4 D6:6 r:2";
// Played over Em C G D in climb. Bar two is 4 + 4 + 4 + 2 + 2 = 16 rows.
const char *climb = "B5:4 E6 G6 F#6:4 E6 D6 | E6:4 C6:4 G5:4 A5 B5 | D6:4 B5 D6 G6:4 F#6 E6 | F#6:6 E6 D6:4 A5:4";
// Its third bar spells C#6 E6 A6 to sit on that section's A7 chord, and it ends D6:6 r:2 to fill
// the bar.
const char *climb_higher =
    "B5:4 E6 G6 B6:4 A6 G6 | A6:4 G6 E6 C6:4 E6:4 | C#6 E6 A6 G6 E6 C#6 A5:4 | D6 E6 F#6 A6 D6:6 r:2";

}  // namespace chase_parts

// Returns the chase piece. Its order plays sections 0 to 13, then chorus and chorus end (6 and 7)
// once more, before chorus up, chorus end up and the outro: 19 entries over 17 sections.
Piece chase() {
  using namespace chase_parts;
  using score::Voicing;
  // Chorus up and chorus end up raise the chorus a whole step: C D Bm Em becomes D E C#m F#m, and
  // the lead's E6 opening becomes F#6. The breakdown gives no bass and no groove and sets suspend.
  // The outro fades from 92 to 36, the level the intro starts at, so the loop back meets it.
  return {
      .title = "Zorv Tivorak - Chase",
      .key = "G major",
      .mood = "Bright and bouncing, a chase with a grin that catches its breath once; the last chorus a step higher.",
      .tempo = 138,
      .speed = 6,
      .bass_floor = 33,
      .arp_floor = 67,
      .stab_floor = 60,
      .band = {.bass = Voice::FunkBass, .arpeggio = Voice::Pluck, .pad = Voice::StringPad, .stab = Voice::Brass,
               .kit = synth::Kit::Disco},
      .sections = {
          {.name = "intro", .chords = "G C G D",
           .bass = bounce, .arpeggio = "3.2.1.0.3.2.1.0.", .groove = &beat, .fill = &fill, .level = 36,
           .level_to = 68},
          {.name = "intro, stabs", .chords = "G C Em D",
           .lead = "r:16 | r:16 | G6:4 F#6:4 E6:4 D6:4 | C6:4 B5:4 A5:4 D6~:4", .lead_voice = Voice::SawLead,
           .bass = bounce, .arpeggio = "3.2.1.0.3.2.1.0.", .stabs = offbeat, .groove = &beat, .fill = &fill,
           .level = 80},
          {.name = "verse", .chords = "G D Em C", .lead = verse, .lead_voice = Voice::SawLead,
           .bass = bounce, .pad = true, .groove = &light, .crash = true, .level = 62},
          {.name = "verse end", .chords = "G D C D", .lead = verse_end, .lead_voice = Voice::SawLead,
           .bass = bounce, .pad = true, .groove = &light, .fill = &fill, .level = 66},
          {.name = "climb", .chords = "Em C G D", .lead = climb, .lead_voice = Voice::SawLead,
           .bass = walk, .arpeggio = "0.1.2.0.1.2.0.1.", .stabs = offbeat, .groove = &drive, .crash = true,
           .level = 84},
          {.name = "climb higher", .chords = "Em C A7 D", .lead = climb_higher, .lead_voice = Voice::SawLead,
           .bass = walk, .arpeggio = "0.1.2.0.1.2.0.1.", .stabs = offbeat, .groove = &drive, .fill = &fill,
           .level = 86, .level_to = 94},
          {.name = "chorus", .chords = "C D Bm Em",
           .lead = "E6:6 D6 C6:4 G5:4 | F#6:6 E6 D6:4 A5:4 | D6:4 F#6:4 B6~:6 A6 | G6:8 E6:4 B5:4",
           .echo = true,
           .bass = skip_bass, .arpeggio = "0.2.1.2.0.2.1.2.", .pad = true, .voicing = Voicing::Open,
           .groove = &skip, .crash = true, .level = 96},
          {.name = "chorus end", .chords = "C D G G",
           .lead = "E6:6 D6 C6:4 E6:4 | F#6:6 G6 A6:4 F#6:4 | G6:12 D6:4 | B5 D6 G6 B6 G6:4 r:4",
           .echo = true,
           .bass = skip_bass, .arpeggio = "0.2.1.2.0.2.1.2.", .pad = true, .voicing = Voicing::Open,
           .groove = &skip, .fill = &skip_fill, .level = 96},
          {.name = "solo", .chords = "Am7 D G Em",
           .lead = "A5:1 C6:1 E6:1 G6:1 A6 G6 E6 C6 D6 E6 | F#6:3 E6:1 D6 A5 F#6:4 A6~:4 | "
                   "B6 A6 G6 D6 B5 D6 G6:4 | E6:6 F#6 G6 F#6 E6 B5",
           .lead_voice = Voice::SawLead, .echo = true,
           .bass = walk, .stabs = offbeat, .groove = &drive, .crash = true, .level = 88},
          {.name = "solo, higher", .chords = "Am7 D Bm7 E7",
           .lead = "C7:4 B6 A6 G6 E6 A6:4 | F#6 A6 D7:4 C7 A6 F#6:4 | D7:3 B6:1 A6 F#6 D6:4 F#6:4 | "
                   "G#6:4 B6:4 D7:4 E7~:4",
           .lead_voice = Voice::SawLead, .echo = true,
           .bass = walk, .stabs = offbeat, .groove = &drive, .fill = &skip_fill, .level = 90},
          // The breakdown: no drums, strings and a quiet organ line.
          {.name = "breakdown", .chords = "Cmaj7 Bm7 Am7 D",
           .lead = "E6:8 G6:8 | F#6:8 D6:8 | E6:8 C6:8 | D6:4 E6:4 F#6:8", .lead_voice = Voice::Organ,
           .lead_volume = 22,
           .arpeggio = "0...2...1...3...", .pad = true, .swell = true, .voicing = Voicing::Open, .suspend = true,
           .level = 52},
          {.name = "build", .chords = "Em D C D",
           .lead = "E6:8 B5:8 | D6:8 A5:8 | C6:8 G5:8 | D6:4 E6:4 F#6:4 A6~:4", .lead_voice = Voice::SawLead,
           .bass = "R...R...R...R...", .stabs = "x...x...x...x...", .groove = &build, .fill = &roll, .level = 36,
           .level_to = 92},
          {.name = "verse, doubled", .chords = "G D Em C", .lead = verse, .lead_voice = Voice::SawLead,
           .counter = "B5:8 D6:8 | A5:8 F#5:8 | G5:8 B5:8 | G5:8 E5:8",
           .bass = bounce, .pad = true, .groove = &beat, .crash = true, .level = 78},
          {.name = "verse end, doubled", .chords = "G D C D", .lead = verse_end, .lead_voice = Voice::SawLead,
           .counter = "B5:8 D6:8 | F#5:8 A5:8 | G5:8 E5:8 | F#5:8 A5:6 r:2",
           .bass = bounce, .pad = true, .groove = &beat, .fill = &fill, .level = 82},
          {.name = "chorus up", .chords = "D E C#m F#m",
           .lead = "F#6:6 E6 D6:4 A5:4 | G#6:6 F#6 E6:4 B5:4 | E6:4 G#6:4 C#7~:6 B6 | A6:8 F#6:4 C#6:4",
           .lead_voice = Voice::PulseLead, .echo = true,
           .bass = skip_bass, .arpeggio = "0.2.1.2.0.2.1.2.", .stabs = offbeat, .pad = true,
           .voicing = Voicing::Open, .groove = &skip, .crash = true, .level = 100},
          {.name = "chorus end up", .chords = "D E A A",
           .lead = "F#6:6 E6 D6:4 F#6:4 | G#6:6 A6 B6:4 G#6:4 | A6:12 E6:4 | C#6 E6 A6 C#7 A6:4 r:4",
           .lead_voice = Voice::PulseLead, .echo = true,
           .bass = skip_bass, .arpeggio = "0.2.1.2.0.2.1.2.", .stabs = offbeat, .pad = true,
           .voicing = Voicing::Open, .groove = &skip, .fill = &skip_fill, .level = 100},
          {.name = "outro", .chords = "A F G D",
           .lead = "A6:4 E6:4 C#6:4 E6:4 | F6:4 C6:4 A5:4 C6:4 | G6:4 D6:4 B5:4 D6:4 | F#6:4 A6:4 D7:6 r:2",
           .lead_voice = Voice::SawLead,
           .counter = "C#6:8 E6:8 | C6:8 A5:8 | B5:8 D6:8 | A5:8 F#5:8",
           .bass = walk, .arpeggio = "3.2.1.0.3.2.1.0.", .pad = true, .groove = &drive,
           .fill = &fill, .crash = true, .level = 92, .level_to = 36},
      },
      .order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 6, 7, 14, 15, 16},
  };
}

// --- Music-2: the dash.  E minor, fast and urgent. --------------------------

namespace dash_parts {

// Dash's main groove. The third lane is x on every row but the last, which is o, and the fourth
// lane's b falls mostly on the quarters.
const Groove beat = {
    "x.x...x.x.x...x.x.x...x.x.x.x.x.",
    "....X.......X.......X.......X..g",
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxo",
    "b...b...b...b...b...b...b.b.b...",
};
// Open backs rise, rise end, bridge and bridge, climbing. Its third lane ends each bar, rows 15
// and 31, on o.
const Groove open = {
    "x...x...x...x...x...x...x.x.x...",
    "....X.......X.......X.......X.g.",
    "x.xxx.xxx.xxx.xox.xxx.xxx.xxx.xo",
    "..s...s...s...s...s...s...s.s.s.",
};
// Dash's one-bar fill, named by most sections that have a fill.
const Groove fill = {
    "x.x...x.x.......",
    "....X.......XgXX",
    "xxxxxxxx........",
    "........h.m.l.l.",
};
// Halftime is used only by calm. Its second lane has X on rows 8 and 24, once per bar, where beat
// has four in the two bars.
const Groove halftime = {
    "x.........x.....x.......x.x.....",
    "........X.....g.........X.......",
    "..x...x...x...x...x...x...x.x.x.",
    "s.s.s.s.s.s.s.s.s.s.s.s.s.s.ss.s",
};
// Calm's fill. The second lane ends on four r's in a row.
const Groove halftime_fill = {
    "x.........x.x...",
    "........X...rrrr",
    "..x...x...x.....",
    "s.s.s.s.....h.l.",
};
// The build groove. In its second bar the fourth lane changes from every other row to every row.
const Groove build = {
    "x...x...x...x...x...x...x...x.x.",
    "r.......r.......r...r...r...r...",
    "x.x.x.x.x.x.x.x.x.x.x.x.x.x.xxxx",
    "s.s.s.s.s.s.s.s.ssssssssssssssss",
};
// The roll that closes the build. As in the chase, the second lane speeds up from every other row
// to every row over its last eight rows.
const Groove roll = {
    "x...x...x...x.x.",
    "r.r.r.r.rrrrrrrr",
    "xxxxxxxx........",
    "............m.l.",
};
// Climax backs the last chorus pair and the outro. Its first and fourth lanes hit nearly every
// even row, with one extra hit near the end.
const Groove climax = {
    "x.x.x.x.x.x.x.x.x.x.x.x.x.xxx.x.",
    "....X..d....X..d....X..d....X.gX",
    "xxxxxxxxxxxxxxxoxxxxxxxxxxxxxxxo",
    "b.b.b.b.b.b.b.b.b.b.b.b.bbb.b.b.",
};

// R on rows 0, 1, 3, 4, 6, 8, 9, 11, 12 and 14, and O on rows 7 and 15, so both halves of the bar
// match. Most dash sections use it; calm, breakdown, build and both bridges do not.
const char *gallop = "RR.RR.RORR.RR.RO";
// Stabs for the dash choruses, on rows 0, 3, 6, 10 and 13.
const char *stabs = "x..x..x...x..x..";

// Bar one is 2 + 1 + 1 + six unmarked notes at 2 each = 16. The short E6:1 fills row 2 and r:1
// takes row 3.
const char *riff =
    "E6 E6:1 r:1 B5 E6 G6 F#6 E6 B5 | C6 E6 G6 C7 B6 A6 G6 E6 | "
    "F#6 A6 D7:3 C#7:1 D7 A6 F#6 A6 | B6:4 F#6:4 D#6:6 r:2";
// Starts like riff, then climbs to E7 and closes on D#7 over B7. Bar four is 2 + 2 + 2 + 2 + 4 + 2
// + 2 = 16 rows.
const char *riff_end =
    "E6 E6:1 r:1 B5 E6 G6 F#6 E6 B5 | C6 E6 G6 C7 E7:4 C7:4 | "
    "A6 G6 E6 C6 A5 C6 E6:4 | D#6 F#6 A6 B6 D#7:4 B6 A6";
// Shared by chorus and chorus again. The last bar is 4 + 4 + 8 = 16 rows.
const char *chorus = "G6:6 E6 C6:4 G6:4 | A6:6 F#6 D6:4 A6:4 | B6:4 G6:4 E6~:6 F#6 | G6:4 B6:4 D7:8";
// B6:12 A6:4 holds one note for twelve rows of bar three, and the phrase ends with r:4.
const char *chorus_end = "G6:6 E6 C6:4 E6:4 | F#6:6 A6 D7:4 C7:4 | B6:12 A6:4 | F#6 D#6 B5 D#6 F#6:4 r:4";

}  // namespace dash_parts

// Returns the dash piece. Its order runs 0 to 13, then replays rise and rise end (3 and 4) before
// the final chorus pair and the outro.
Piece dash() {
  using namespace dash_parts;
  using score::Voicing;
  // The piece sets a lead_volume of 50; the breakdown names its own 30. The breakdown sits at 48,
  // then the build climbs from 44 to 84. The outro eases from 86 to 56 ahead of the intro, which
  // starts at 40.
  return {
      .title = "Zorv Tivorak - Dash",
      .key = "E minor",
      .mood = "Urgent and driving, a gallop against the clock, with one held breath before the last run.",
      .tempo = 152,
      .speed = 6,
      .bass_floor = 28,
      .arp_floor = 64,
      .stab_floor = 57,
      // The leads sit a little back, out of the way of the shot.
      .lead_volume = 50,
      .band = {.bass = Voice::SynthBass, .arpeggio = Voice::Chip, .pad = Voice::Pad, .stab = Voice::SquareLead,
               .kit = synth::Kit::Rock},
      .sections = {
          {.name = "intro", .chords = "Em Em C D", .bass = gallop, .arpeggio = "0120120120120120",
           .stabs = "x.......x.......", .groove = &beat, .fill = &fill, .level = 40, .level_to = 72},
          {.name = "riff", .chords = "Em C D B", .lead = riff, .lead_voice = Voice::SquareLead,
           .bass = gallop, .groove = &beat, .crash = true, .level = 76},
          {.name = "riff end", .chords = "Em C Am B7", .lead = riff_end, .lead_voice = Voice::SquareLead,
           .bass = gallop, .groove = &beat, .fill = &fill, .level = 78},
          {.name = "rise", .chords = "Am Em C B",
           .lead = "A6:4 C7 A6 E6:4 C6:4 | B5 E6 G6 B6 G6:4 E6:4 | C7:4 B6 A6 G6:4 E6:4 | F#6:4 D#6:4 B5:4 r:4",
           .lead_voice = Voice::SawLead, .bass = gallop, .pad = true, .groove = &open, .crash = true, .level = 80},
          {.name = "rise end", .chords = "Am Em F B7",
           .lead = "A6:4 C7 E7 C7:4 A6:4 | G6:4 B6 G6 E6:8 | F6 A6 C7:4 F7:4 E7 C7 | D#7:6 B6 A6 F#6 D#6:4",
           .lead_voice = Voice::SawLead, .bass = gallop, .pad = true, .groove = &open, .fill = &fill, .level = 82,
           .level_to = 88},
          {.name = "chorus", .chords = "C D Em G", .lead = chorus, .lead_voice = Voice::SawLead, .echo = true,
           .bass = gallop, .stabs = stabs, .groove = &beat, .crash = true, .level = 88},
          {.name = "chorus end", .chords = "C D B B", .lead = chorus_end, .lead_voice = Voice::SawLead, .echo = true,
           .bass = gallop, .stabs = stabs, .groove = &beat, .fill = &fill, .level = 88},
          {.name = "calm", .chords = "G D Am Em",
           .lead = "B6:6 A6 G6:4 D6:4 | F#6:6 E6 D6:4 A5:4 | C6:4 E6:4 A6~:6 G6 | E6:8 B5:8",
           .lead_voice = Voice::PulseLead,
           .bass = "R..R..R.R..R..R.", .arpeggio = "0120120120120120", .pad = true, .voicing = Voicing::Open,
           .groove = &halftime, .fill = &halftime_fill, .crash = true, .level = 60},
          // The breakdown: the drums drop out; pads and an organ hold still.
          {.name = "breakdown", .chords = "Em Cmaj7 Em Cmaj7",
           .lead = "E6:8 B5:8 | G6:8 E6:8 | F#6:8 B5:8 | G6:4 F#6:4 E6:4 D6:4", .lead_voice = Voice::Organ,
           .lead_volume = 30,
           .arpeggio = "0.1.2.1.0.1.2.1.", .pad = true, .swell = true, .voicing = Voicing::Open, .suspend = true,
           .level = 48},
          {.name = "build", .chords = "Am B C D",
           .lead = "A5:4 C6:4 E6:4 A6:4 | B5:4 D#6:4 F#6:4 B6:4 | C6:4 E6:4 G6:4 C7:4 | D6 F#6 A6 D7 F#7:8",
           .lead_voice = Voice::SquareLead,
           .bass = "R...R...R...R...", .stabs = "x...x...x...x...", .groove = &build, .fill = &roll, .level = 44,
           .level_to = 84},
          {.name = "riff again", .chords = "Em C D B", .lead = riff, .lead_voice = Voice::SquareLead,
           .counter = "E5:8 G5:8 | C5:8 E5:8 | D5:8 F#5:8 | D#5:8 B4:8",
           .bass = gallop, .groove = &beat, .crash = true, .level = 80},
          {.name = "riff end again", .chords = "Em C Am B7", .lead = riff_end, .lead_voice = Voice::SquareLead,
           .counter = "E5:8 G5:8 | C5:8 E5:8 | A4:8 C5:8 | B4:8 D#5:8",
           .bass = gallop, .groove = &beat, .fill = &fill, .level = 82},
          {.name = "bridge", .chords = "F G Am B",
           .lead = "A6:4 C7:4 F7:8 | G6:4 B6:4 D7:8 | C7:4 A6:4 E6:8 | D#6:4 F#6:4 A6:4 B6~:4",
           .lead_voice = Voice::SquareLead, .echo = true,
           .bass = "R.R.R.R.R.R.R.O.", .arpeggio = "0120120120120120", .pad = true, .groove = &open, .crash = true,
           .level = 82},
          {.name = "bridge, climbing", .chords = "F G Am B7",
           .lead = "F6 A6 C7 A6 F6 A6 C7 F7 | G6 B6 D7 B6 G6 B6 D7 G7 | E7:4 C7:4 A6:4 E6:4 | D#6 F#6 A6 B6 D#7:8",
           .lead_voice = Voice::SquareLead, .echo = true,
           .bass = "R.R.R.R.R.R.R.O.", .arpeggio = "0120120120120120", .pad = true, .groove = &open,
           .fill = &fill, .level = 84, .level_to = 88},
          {.name = "chorus again", .chords = "C D Em G", .lead = chorus, .lead_voice = Voice::SawLead, .echo = true,
           .counter = "E5:8 G5:8 | F#5:8 A5:8 | G5:8 B5:8 | B5:8 D6:8",
           .bass = gallop, .stabs = stabs, .pad = true, .voicing = Voicing::Open, .groove = &climax, .crash = true,
           .level = 90},
          {.name = "chorus end again", .chords = "C D B B", .lead = chorus_end, .lead_voice = Voice::SawLead,
           .echo = true, .counter = "E5:8 G5:8 | F#5:8 A5:8 | F#5:8 D#5:8 | B4:8 D#5:6 r:2",
           .bass = gallop, .stabs = stabs, .pad = true, .voicing = Voicing::Open, .groove = &climax, .fill = &fill,
           .level = 90},
          {.name = "outro", .chords = "Em D C B",
           .lead = "E7:4 B6:4 G6:4 E6:4 | D7:4 A6:4 F#6:4 D6:4 | C7:4 G6:4 E6:4 C6:4 | B6:4 F#6:4 D#6:4 B5:4",
           .lead_voice = Voice::SquareLead,
           .bass = gallop, .arpeggio = "0120120120120120", .pad = true, .voicing = Voicing::Open, .groove = &climax,
           .fill = &roll, .crash = true, .level = 86, .level_to = 56},
      },
      .order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 3, 4, 14, 15, 16},
  };
}

}  // namespace songs
