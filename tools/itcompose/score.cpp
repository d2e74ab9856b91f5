#include "score.h"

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
enum Channel { LEAD, COUNTER, ARP, BASS, PAD1, PAD2, PAD3, KICK, SNARE, HATS, PERC, CONTROL, CHANNELS };
const int channel_pan[CHANNELS] = {32, 20, 46, 32, 18, 32, 46, 32, 28, 40, 36, 32};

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

struct Builder {
  const Piece &piece;
  it::Module &m;
  std::map<Voice, int> instrument;

  int ins(Voice v) {
    auto it = instrument.find(v);
    if (it != instrument.end()) return it->second;
    return instrument[v] = synth::add_voice(m, v);
  }

  // A written line: notes, rests, holds.
  void line(it::Pattern &p, int ch, const std::string &where, const char *text, Voice v) {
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
        c.instrument = ins(v);
        // Long notes sing: a gentle vibrato once the note has settled.
        for (int r = row + 3; len >= 6 && r < row + len; r++) {
          p.at(r, ch).effect = it::fx('H');
          p.at(r, ch).param = 0x53;
        }
      }
      row += len;
    }
    if (row != ROWS) fail(where, "the line fills " + std::to_string(row) + " rows, not " + std::to_string(ROWS));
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
      c.instrument = ins(Voice::Bass);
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
      c.instrument = ins(Voice::Pluck);
      c.volume = n % size == 0 ? 48 : 40;  // the root of each turn leans a little
    }
  }

  // Three held voices, each kept near the middle of the keyboard and moved
  // only when the chord changes.
  void pad(it::Pattern &p, const std::vector<Chord> &chords) {
    for (const Chord &ch : chords) {
      std::vector<int> tones = ch.tones;
      if (tones.size() > 3) tones = {tones[1], tones[2], tones[3]};  // a seventh chord loses its root
      for (int v = 0; v < 3; v++) {
        it::Cell &c = p.at(ch.start, PAD1 + v);
        c.note = place((ch.root + tones[v]) % 12, 55);
        c.instrument = ins(Voice::Pad);
      }
    }
  }

  void drums(it::Pattern &p, const std::string &where, const Groove &g, int bar) {
    const char *rows[] = {g.kick, g.snare, g.hats, g.perc};
    const Channel channels[] = {KICK, SNARE, HATS, PERC};
    for (int lane = 0; lane < 4; lane++) {
      check_bar(where, rows[lane]);
      for (int i = 0; i < BAR; i++) {
        char k = rows[lane][i];
        if (k == '.') continue;
        it::Cell &c = p.at(bar * BAR + i, channels[lane]);
        c.note = 60;
        switch (k) {
          case 'x': c.volume = lane == 2 ? 48 : 56; break;
          case 'X': c.volume = 64; break;
          case 'g': c.volume = 20; break;
          case 'c': c.volume = 52; break;
          case 'o': c.volume = 40; break;
          case 'h': c.note = 67; c.volume = 50; break;
          case 'm': c.note = 62; c.volume = 50; break;
          case 'l': c.note = 55; c.volume = 52; break;
          case 'C': c.volume = 44; break;
          default: fail(where, std::string("unknown drum hit '") + k + "'");
        }
        Voice v = lane == 0 ? Voice::Kick
                : lane == 1 ? (k == 'c' ? Voice::Clap : Voice::Snare)
                : lane == 2 ? (k == 'o' ? Voice::HatOpen : Voice::HatClosed)
                : (k == 'C' ? Voice::Crash : Voice::Tom);
        if (lane == 2 && (k == 'x' || k == 'X')) c.volume -= 14;  // hats sit under the rest
        c.instrument = ins(v);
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
    if (s.lead) line(p, LEAD, where + " lead", s.lead, s.lead_voice); else release(LEAD);
    if (s.counter) line(p, COUNTER, where + " counter", s.counter, s.counter_voice); else release(COUNTER);
    if (s.bass) bass(p, where + " bass", s.bass, chords); else release(BASS);
    if (s.arpeggio) arpeggio(p, where + " arpeggio", s.arpeggio, chords); else release(ARP);
    if (s.pad) pad(p, chords); else for (int ch : {PAD1, PAD2, PAD3}) release(ch);
    for (int bar = 0; bar < 4 && s.groove; bar++)
      drums(p, where + " drums", bar == 3 && s.fill ? *s.fill : *s.groove, bar);
    if (s.crash) {
      p.at(0, PERC).note = 60;
      p.at(0, PERC).instrument = ins(Voice::Crash);
      p.at(0, PERC).volume = 44;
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

it::Module arrange(const Piece &piece) {
  it::Module m;
  m.title = piece.title;
  m.tempo = piece.tempo;
  m.speed = piece.speed;
  m.mix_volume = piece.mix_volume;
  m.channel_pan.assign(std::begin(channel_pan), std::end(channel_pan));
  Builder b{piece, m, {}};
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
