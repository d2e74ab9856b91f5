#include "score.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace score {
namespace {

constexpr int ROWS = 64;
constexpr int BAR = 16;

using synth::Voice;

// Channels, the same in every piece; CONTROL carries only commands that
// steer the song.
enum Channel { LEAD, ECHO, COUNTER, ARP, STAB, BASS, PAD1, PAD2, PAD3, KICK, SNARE, HATS, PERC, CONTROL, CHANNELS };
const int channel_pan[CHANNELS] = {28, 44, 20, 46, 38, 32, 16, 32, 48, 32, 30, 42, 24, 32};

// Effect command values.
constexpr int GLIDE_SPEED = 0x0C;    // G: three quarters of a semitone a tick
constexpr int VIBRATO = 0x53;        // H: gentle, once a note has settled
constexpr int SWELL_SLIDE = 0x20;    // D: two steps of volume a tick, upwards ...
constexpr int SWELL_ROWS = 2;        // ... for two rows: from 8 to about 28
constexpr int ROLL = 0x02;           // Q: a new stroke every second tick
constexpr int DRAG_TICKS = 3;        // SD: half a row late
constexpr int ECHO_ROWS = 3;         // a dotted eighth
constexpr int ECHO_VOLUME = 22;

[[noreturn]] void fail(const std::string &where, const std::string &what) {
  throw std::runtime_error(where + ": " + what);
}

struct Chord {
  int root;                 // pitch class 0..11, C = 0
  std::vector<int> tones;   // semitones above the root, ascending, root first
  int start, rows;
};

int pitch_class(const std::string &s, size_t &i) {
  static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
  auto it = letters.find(i < s.size() ? s[i] : '?');
  if (it == letters.end()) throw std::runtime_error("bad note name '" + s + "'");
  int pc = it->second;
  i++;
  if (i < s.size() && s[i] == '#') { pc++; i++; }
  else if (i < s.size() && s[i] == 'b') { pc--; i++; }
  return (pc + 12) % 12;
}

std::vector<Chord> parse_chords(const std::string &where, const char *text) {
  static const std::map<std::string, std::vector<int>> qualities = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},
      {"m7", {0, 3, 7, 10}},  {"maj7", {0, 4, 7, 11}},   {"sus4", {0, 5, 7}},
      {"sus2", {0, 2, 7}},    {"dim", {0, 3, 6}},        {"add9", {0, 4, 7, 14}},
  };
  std::vector<Chord> chords;
  std::istringstream in(text);
  std::string tok;
  int row = 0;
  while (in >> tok) {
    if (tok == "|") continue;
    std::string name = tok;
    int beats = 4;
    if (size_t colon = tok.find(':'); colon != std::string::npos) {
      name = tok.substr(0, colon);
      beats = std::stoi(tok.substr(colon + 1));
    }
    size_t i = 0;
    int root = 0;
    try {
      root = pitch_class(name, i);
    } catch (const std::exception &e) {
      fail(where, e.what());
    }
    auto q = qualities.find(name.substr(i));
    if (q == qualities.end()) fail(where, "unknown chord '" + tok + "'");
    chords.push_back({root, q->second, row, beats * 4});
    row += beats * 4;
  }
  if (row != ROWS) fail(where, "chords fill " + std::to_string(row) + " rows, not " + std::to_string(ROWS));
  return chords;
}

const Chord &chord_at(const std::vector<Chord> &chords, int row) {
  for (const Chord &c : chords)
    if (row >= c.start && row < c.start + c.rows) return c;
  return chords.back();
}

// The note of pitch class pc that lies in [floor, floor + 12).
int place(int pc, int floor) { return floor + ((pc - floor) % 12 + 12) % 12; }

// Chooses the pads' notes chord by chord.
class Voicer {
 public:
  // Three notes, low to high, of the chord's tones: for a seventh chord its
  // third, seventh and root or fifth.  Close: within an octave; open: wider,
  // up to two octaves, no two voices nearer than a minor third.  Of those,
  // the one whose voices move least from the last, kept near the middle.
  std::vector<int> next(const Chord &ch, Voicing style) {
    std::vector<std::vector<int>> sets;
    const std::vector<int> &t = ch.tones;
    if (t.size() > 3) {
      sets = {{t[1], t[3], t[2]}, {t[1], t[3], t[0]}};
    } else {
      sets = {{t[0], t[1], t[2]}};
    }
    std::vector<int> best;
    double best_cost = 1e9;
    for (const std::vector<int> &set : sets)
      for (int a = LOW; a <= HIGH; a++)
        for (int b = a + 1; b <= HIGH; b++)
          for (int c = b + 1; c <= HIGH; c++) {
            std::vector<int> v = {a, b, c};
            if (!spells(v, set, ch.root) || !fits(v, style)) continue;
            double cost = std::abs((a + b + c) / 3.0 - CENTRE) * 0.25;
            for (size_t i = 0; i < last_.size(); i++) cost += std::abs(v[i] - last_[i]);
            if (cost < best_cost) {
              best_cost = cost;
              best = v;
            }
          }
    if (best.empty()) throw std::runtime_error("no voicing for a chord");
    return last_ = best;
  }

 private:
  static constexpr int LOW = 50, HIGH = 79, CENTRE = 64;

  // Whether the notes sound exactly the tones of the set, one each.
  static bool spells(const std::vector<int> &v, const std::vector<int> &set, int root) {
    std::vector<int> want, got;
    for (int t : set) want.push_back((root + t) % 12);
    for (int n : v) got.push_back(n % 12);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    return want == got && std::adjacent_find(got.begin(), got.end()) == got.end();
  }

  static bool fits(const std::vector<int> &v, Voicing style) {
    int span = v.back() - v.front();
    if (style == Voicing::Close) return span <= 12;
    return span > 12 && span <= 24 && v[1] - v[0] >= 3 && v[2] - v[1] >= 3;
  }

  std::vector<int> last_;
};

struct Builder {
  const Piece &piece;
  it::Module &m;
  std::map<Voice, int> instrument;
  Voicer voicer;

  int ins(Voice v) {
    auto it = instrument.find(v);
    if (it != instrument.end()) return it->second;
    return instrument[v] = synth::add_voice(m, v, piece.band.kit);
  }

  // A written line: notes, rests, holds and glides.
  void line(it::Pattern &p, int ch, const std::string &where, const char *text, Voice v, int volume) {
    std::istringstream in(text);
    std::string tok;
    int row = 0;
    while (in >> tok) {
      if (tok == "|") continue;
      std::string name = tok;
      int len = 2;
      if (size_t colon = tok.find(':'); colon != std::string::npos) {
        name = tok.substr(0, colon);
        len = std::stoi(tok.substr(colon + 1));
      }
      bool glide = !name.empty() && name.back() == '~';
      if (glide) name.pop_back();
      if (len < 1 || row + len > ROWS) fail(where, "'" + tok + "' runs past the section's end");
      it::Cell &c = p.at(row, ch);
      if (name == "r") {
        c.note = it::NOTE_OFF;
      } else if (name == "^") {
        c.note = it::NOTE_CUT;
      } else if (name != "_") {
        try {
          c.note = parse_note(name);
        } catch (const std::exception &e) {
          fail(where, e.what());
        }
        if (glide) {
          // No instrument: the sounding note bends to the new pitch instead
          // of starting again.
          for (int r = row; r < row + std::min(len, 2); r++) {
            p.at(r, ch).effect = it::fx('G');
            p.at(r, ch).param = r == row ? GLIDE_SPEED : 0;
          }
        } else {
          c.instrument = ins(v);
          c.volume = volume;
        }
        // Long notes sing: a gentle vibrato once the note has settled.
        for (int r = row + 3; len >= 6 && r < row + len; r++) {
          p.at(r, ch).effect = it::fx('H');
          p.at(r, ch).param = VIBRATO;
        }
      }
      row += len;
    }
    if (row != ROWS) fail(where, "the line fills " + std::to_string(row) + " rows, not " + std::to_string(ROWS));
  }

  // The lead once more, a dotted eighth later and softer, on the other side.
  void echo(it::Pattern &p) {
    for (int row = ROWS - 1 - ECHO_ROWS; row >= 0; row--) {
      const it::Cell &from = p.at(row, LEAD);
      if (from.note < 0) continue;
      it::Cell &to = p.at(row + ECHO_ROWS, ECHO);
      to.note = from.note;
      if (from.note < it::NOTE_CUT) {
        to.instrument = from.instrument ? from.instrument : ins(lead_voice_at(p, row));
        to.volume = ECHO_VOLUME;
      }
    }
    if (p.at(0, ECHO).empty()) p.at(0, ECHO).note = it::NOTE_OFF;
  }

  // The instrument of the last note struck in the lead at or before a row.
  Voice lead_voice_at(const it::Pattern &p, int row) {
    for (int r = row; r >= 0; r--)
      if (p.at(r, LEAD).instrument)
        for (const auto &[v, n] : instrument)
          if (n == p.at(r, LEAD).instrument) return v;
    throw std::runtime_error("a glide with no note before it to bend");
  }

  void bass(it::Pattern &p, const std::string &where, const char *bar, const std::vector<Chord> &chords) {
    check_bar(where, bar);
    for (int row = 0; row < ROWS; row++) {
      char k = bar[row % BAR];
      if (k == '.') continue;
      it::Cell &c = p.at(row, BASS);
      if (k == '-') { c.note = it::NOTE_OFF; continue; }
      const Chord &ch = chord_at(chords, row);
      int root = place(ch.root, piece.bass_floor);
      int third = ch.tones[1], fifth = ch.tones[2];
      int seventh = ch.tones.size() > 3 ? ch.tones[3] : 12;
      switch (k) {
        case 'R': c.note = root; break;
        case 'O': c.note = root + 12; break;
        case 'F': c.note = root + fifth; break;
        case 'f': c.note = root + fifth - 12; break;
        case 'T': c.note = root + third; break;
        case 'S': c.note = root + seventh; break;
        default: fail(where, std::string("bass has an unknown step '") + k + "'");
      }
      c.instrument = ins(piece.band.bass);
    }
  }

  void arpeggio(it::Pattern &p, const std::string &where, const char *bar, const std::vector<Chord> &chords) {
    check_bar(where, bar);
    for (int row = 0; row < ROWS; row++) {
      char k = bar[row % BAR];
      if (k == '.') continue;
      it::Cell &c = p.at(row, ARP);
      if (k == '-') { c.note = it::NOTE_OFF; continue; }
      if (k < '0' || k > '9') fail(where, std::string("arpeggio has an unknown step '") + k + "'");
      const Chord &ch = chord_at(chords, row);
      int n = k - '0';
      int size = static_cast<int>(ch.tones.size());
      c.note = place(ch.root, piece.arp_floor) + ch.tones[n % size] + 12 * (n / size);
      c.instrument = ins(piece.band.arpeggio);
      c.volume = n % size == 0 ? 48 : 40;  // the root of each turn leans a little
    }
  }

  // Chords struck as one note each, the arpeggio command running through
  // third and fifth on every tick for as long as the chord is held.
  void stabs(it::Pattern &p, const std::string &where, const char *bar, const std::vector<Chord> &chords) {
    check_bar(where, bar);
    int param = 0;
    for (int row = 0; row < ROWS; row++) {
      char k = bar[row % BAR];
      it::Cell &c = p.at(row, STAB);
      if (k == '-') {
        c.note = it::NOTE_OFF;
        param = 0;
      } else if (k == 'x' || k == 'X') {
        const Chord &ch = chord_at(chords, row);
        c.note = place(ch.root, piece.stab_floor);
        c.instrument = ins(piece.band.stab);
        c.volume = k == 'X' ? 52 : 40;
        param = ch.tones[1] << 4 | ch.tones[2];
        if (ch.tones[2] > 15) fail(where, "a chord too wide to arpeggiate");
      } else if (k != '.') {
        fail(where, std::string("stabs have an unknown step '") + k + "'");
      }
      if (param) {
        c.effect = it::fx('J');
        c.param = param;
      }
    }
  }

  // Three voices.  Each chord is voiced in the section's way, close or open,
  // moving each voice as little as it can from the chord before; a voice
  // that keeps its note holds it.  Every section strikes its first chord
  // afresh, since it may follow any other.  A swell brings each struck note
  // in from soft; a suspension strikes a triad's third as the fourth above
  // and lets it fall to the third half-way through the chord.
  void pad(it::Pattern &p, const std::vector<Chord> &chords, const Section &s) {
    std::vector<int> held;
    for (const Chord &ch : chords) {
      std::vector<int> notes = voicer.next(ch, s.voicing);
      bool suspended = s.suspend && ch.tones.size() == 3 && (ch.tones[1] == 3 || ch.tones[1] == 4) && ch.rows >= 8;
      for (int v = 0; v < 3; v++) {
        bool third = (notes[v] - ch.root - ch.tones[1]) % 12 == 0;
        bool suspend_this = suspended && third;
        if (!suspend_this && !held.empty() && held[v] == notes[v]) continue;  // held over
        it::Cell &c = p.at(ch.start, PAD1 + v);
        c.note = suspend_this ? notes[v] + 5 - ch.tones[1] : notes[v];
        c.instrument = ins(piece.band.pad);
        if (suspend_this) {
          it::Cell &fall = p.at(ch.start + ch.rows / 2, PAD1 + v);
          fall.note = notes[v];
          fall.instrument = c.instrument;
        }
        if (!s.swell) continue;
        c.volume = 8;
        for (int r = ch.start; r < ch.start + std::min(ch.rows, SWELL_ROWS); r++) {
          p.at(r, PAD1 + v).effect = it::fx('D');
          p.at(r, PAD1 + v).param = SWELL_SLIDE;
        }
      }
      held = notes;
    }
  }

  // The section's level: the global volume at its start and, if it moves,
  // on every beat after, straight to where it is going.
  void level(it::Pattern &p, const Section &s) {
    for (int row = 0; row < ROWS; row += 4) {
      if (row > 0 && s.level_to < 0) break;
      int v = s.level_to < 0 ? s.level : s.level + (s.level_to - s.level) * row / (ROWS - 4);
      p.at(row, CONTROL).effect = it::fx('V');
      p.at(row, CONTROL).param = v;
    }
  }

  // One hit: its instrument, note and volume, and a command if it has one.
  struct Hit {
    Voice voice;
    int note, volume, effect = 0, param = 0;
  };

  static Hit hit(const std::string &where, int lane, char k) {
    static const Voice lane_voice[] = {Voice::Kick, Voice::Snare, Voice::HatClosed, Voice::Tom};
    switch (k) {
      case 'x': return {lane_voice[lane], 60, lane == 2 ? 52 : 56};
      case 'X': return {lane_voice[lane], 60, 64};
      case 'g': return {lane_voice[lane], 60, lane == 0 ? 36 : 20};
      case 'c': return {Voice::Clap, 60, 52};
      case 'k': return {Voice::Rim, 60, 46};
      case 'r': return {Voice::Snare, 60, 34, it::fx('Q'), ROLL};
      case 'd': return {Voice::Snare, 60, 24, it::fx('S'), 0xD0 | DRAG_TICKS};
      case 'o': return {Voice::HatOpen, 60, 48};
      case 'p': return {Voice::HatClosed, 60, 38};
      case 'h': return {Voice::Tom, 67, 50};
      case 'm': return {Voice::Tom, 62, 50};
      case 'l': return {Voice::Tom, 55, 52};
      case 'C': return {Voice::Crash, 60, 44};
      case 's': return {Voice::Shaker, 60, 40};
      case 'b': return {Voice::Block, 60, 30};
      default: fail(where, std::string("unknown drum hit '") + k + "'");
    }
  }

  // One bar of a groove: of a groove of two bars, the first in odd bars
  // and the second in even ones.
  void drums(it::Pattern &p, const std::string &where, const Groove &g, int bar) {
    const char *rows[] = {g.kick, g.snare, g.hats, g.perc};
    const Channel channels[] = {KICK, SNARE, HATS, PERC};
    for (int lane = 0; lane < 4; lane++) {
      std::string lane_text = rows[lane];
      if (lane_text.size() == 2 * BAR) lane_text = lane_text.substr(bar % 2 * BAR, BAR);
      check_bar(where, lane_text.c_str());
      for (int i = 0; i < BAR; i++) {
        char k = lane_text[i];
        if (k == '.') continue;
        Hit h = hit(where, lane, k);
        it::Cell &c = p.at(bar * BAR + i, channels[lane]);
        c.note = h.note;
        c.instrument = ins(h.voice);
        c.volume = h.volume;
        c.effect = h.effect;
        c.param = h.param;
        if (lane == 2 && g.swing && i % 2) {  // the hats' off-beat sixteenths come late
          c.effect = it::fx('S');
          c.param = 0xD0 | g.swing;
        }
      }
    }
  }

  static void check_bar(const std::string &where, const char *bar) {
    if (std::string(bar).size() != BAR) fail(where, "a one-bar pattern needs 16 steps: '" + std::string(bar) + "'");
  }

  it::Pattern section(const Section &s) {
    std::string where = std::string(piece.title) + " / " + s.name;
    it::Pattern p(ROWS, CHANNELS);
    std::vector<Chord> chords = parse_chords(where + " chords", s.chords);
    // A part that rests for the whole section lets go of any note still held
    // from the section before.
    auto release = [&](int ch) { p.at(0, ch).note = it::NOTE_OFF; };
    int lead_volume = s.lead_volume >= 0 ? s.lead_volume : piece.lead_volume;
    if (s.lead) line(p, LEAD, where + " lead", s.lead, s.lead_voice, lead_volume); else release(LEAD);
    if (s.lead && s.echo) echo(p); else release(ECHO);
    if (s.counter) line(p, COUNTER, where + " counter", s.counter, s.counter_voice, -1); else release(COUNTER);
    if (s.bass) bass(p, where + " bass", s.bass, chords); else release(BASS);
    if (s.arpeggio) arpeggio(p, where + " arpeggio", s.arpeggio, chords); else release(ARP);
    if (s.stabs) stabs(p, where + " stabs", s.stabs, chords); else release(STAB);
    if (s.pad) pad(p, chords, s); else for (int ch : {PAD1, PAD2, PAD3}) release(ch);
    level(p, s);
    for (int bar = 0; bar < 4 && s.groove; bar++)
      drums(p, where + " drums", bar == 3 && s.fill ? *s.fill : *s.groove, bar);
    if (s.crash) {
      p.at(0, PERC).note = 60;
      p.at(0, PERC).instrument = ins(Voice::Crash);
      p.at(0, PERC).volume = 44;
      p.at(0, PERC).effect = p.at(0, PERC).param = 0;
    }
    return p;
  }
};

}  // namespace

int parse_note(const std::string &name) {
  size_t i = 0;
  int pc = pitch_class(name, i);
  // Cb and B# belong to the neighbouring octave.
  int shift = name[0] == 'C' && pc == 11 ? -1 : name[0] == 'B' && pc == 0 ? 1 : 0;
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9')
    throw std::runtime_error("bad note name '" + name + "'");
  return 12 * (name[i] - '0' + shift) + pc;
}

// What the piece is, in words: key, tempo, form and the chords of every
// section, one "chords <section>: ..." line each.
std::string message(const Piece &piece) {
  std::ostringstream out;
  out << piece.title << "\n"
      << piece.key << ", " << piece.tempo << " BPM, " << piece.speed << " ticks a row. " << piece.mood << "\n"
      << "Form:";
  for (size_t i = 0; i < piece.order.size(); i++) out << (i ? ", " : " ") << piece.sections.at(piece.order[i]).name;
  out << "\n";
  for (const Section &s : piece.sections) {
    if (std::string(s.name).find(':') != std::string::npos) fail(s.name, "a section's name may not hold ':'");
    out << "chords " << s.name << ": " << s.chords << "\n";
  }
  return out.str();
}

it::Module arrange(const Piece &piece) {
  it::Module m;
  m.title = piece.title;
  m.message = message(piece);
  m.tempo = piece.tempo;
  m.speed = piece.speed;
  m.global_volume = piece.sections.at(piece.order.at(0)).level;
  m.channel_pan.assign(std::begin(channel_pan), std::end(channel_pan));
  Builder b{piece, m, {}, {}};
  for (const Section &s : piece.sections) m.patterns.push_back(b.section(s));
  m.orders = piece.order;
  // The last row jumps back to the first order, so a player told to loop
  // goes round without a break (the end of the order list alone does not make
  // every player loop).  The jump must not fire where the same pattern is
  // played earlier, so the last pattern gets a copy of its own if need be.
  for (size_t i = 0; i + 1 < m.orders.size(); i++) {
    if (m.orders[i] == m.orders.back()) {
      m.patterns.push_back(m.patterns[m.orders.back()]);
      m.orders.back() = static_cast<int>(m.patterns.size()) - 1;
      break;
    }
  }
  it::Cell &jump = m.patterns[m.orders.back()].at(ROWS - 1, CONTROL);
  jump.effect = it::fx('B');
  jump.param = 0;
  return m;
}

}  // namespace score
