/*
 * Measures a parsed itfile::Module, and the chord lines of a song message, so that modules can be
 * compared. Several functions walk the order list and index patterns by each entry, so a pattern
 * played twice is seen twice. Before cells are compared, any command that steers_song accepts is
 * cleared along with its parameter, so a jump or tempo change alone never makes two patterns or
 * bars differ. is_drum_channel picks the channels that both drum counts use, and key_free reads
 * chords with pitch_class and triad.
 */
#include "structure.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

namespace structure {
namespace {

bool steers_song(int effect) { return effect == 'A' - 'A' + 1 || effect == 'B' - 'A' + 1 ||
                                      effect == 'C' - 'A' + 1 || effect == 'T' - 'A' + 1; }

// The patterns in play order, up to the row where a jump ends the pass.
template <class F>
void each_played_row(const itfile::Module &m, F f) {
  // Visits every row of every pattern the order list names, in order and with repeats included.
  for (int o : m.orders) {
    const itfile::Pattern &p = m.patterns[o];
    for (int row = 0; row < p.rows; row++) f(p, row);
  }
}

// True when the channel plays at least one note and every note in 0..119 maps to an existing,
// unlooped sample; other note values are skipped, and a channel with no notes is not drums.
bool is_drum_channel(const itfile::Module &m, int ch) {
  bool any = false;
  for (int o : m.orders) {
    const itfile::Pattern &p = m.patterns[o];
    for (int row = 0; row < p.rows; row++) {
      const itfile::Cell &c = p.at(row, ch);
      if (c.note < 0 || c.note > 119) continue;
      int s = m.sample_of(c.instrument, c.note);
      if (s < 0 || s >= static_cast<int>(m.samples.size()) || m.samples[s].looped) return false;
      any = true;
    }
  }
  return any;
}

// The cosine between the two without removing the mean, so b = 2a gives 1; b must be at least as
// long as a. Two silent inputs count as alike (1), and one silent input as unrelated (0).
double correlation(const std::vector<double> &a, const std::vector<double> &b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); i++) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : (aa == bb ? 1.0 : 0.0);
}

bool alike(const itfile::Sample &a, const itfile::Sample &b) {
  return a.data.size() == b.data.size() && (a.data == b.data || correlation(a.data, b.data) >= 0.95);
}

// letters puts each natural at its semitone above C, with spaces in the sharps' places, so "Bb" is
// 11 - 1 = 10 and "Cb" wraps to 11. i is left just past the root and accidental, where triad reads
// the quality.
int pitch_class(const std::string &chord, size_t &i) {
  static const std::string letters = "C D EF G A B";
  size_t at = chord.empty() ? std::string::npos : letters.find(chord[0]);
  if (at == std::string::npos || chord[0] == ' ') throw std::runtime_error("bad chord '" + chord + "'");
  int pc = static_cast<int>(at);
  i = 1;
  if (i < chord.size() && chord[i] == '#') pc++, i++;
  else if (i < chord.size() && chord[i] == 'b') pc--, i++;
  return (pc + 12) % 12;
}

// Sus forms keep their last four characters, so "7sus4" and "sus4" are both "sus4"; major is the
// empty string.
std::string triad(const std::string &quality) {
  if (quality.empty() || quality == "7" || quality == "maj7" || quality == "add9" || quality == "6") return "";
  if (quality == "m" || quality == "m7" || quality == "m9" || quality == "m6") return "m";
  if (quality == "dim" || quality == "m7b5") return "dim";
  if (quality == "sus4" || quality == "sus2" || quality == "7sus4") return quality.substr(quality.size() - 4);
  throw std::runtime_error("unknown chord quality '" + quality + "'");
}

}  // namespace

// Each played pattern's cells go into a set whole, so a pattern listed twice, or two pattern
// numbers with the same notes, count once.
int distinct_patterns(const itfile::Module &m) {
  std::set<std::vector<itfile::Cell>> seen;
  for (int o : m.orders) {
    std::vector<itfile::Cell> cells = m.patterns[o].cells;
    for (itfile::Cell &c : cells)
      if (steers_song(c.effect)) c.effect = c.param = 0;
    seen.insert(cells);
  }
  return static_cast<int>(seen.size());
}

std::map<int, int> distinct_drum_bars(const itfile::Module &m) {
  std::map<int, int> result;
  const int bar = m.rows_per_bar;
  for (int ch = 0; ch < 64; ch++) {
    if (!is_drum_channel(m, ch)) continue;
    std::set<std::vector<std::pair<int, itfile::Cell>>> bars;
    for (int o : m.orders) {
      const itfile::Pattern &p = m.patterns[o];
      // Bars start at row 0 of each pattern, and rows short of a whole bar are left out: a 70-row
      // pattern with 16-row bars gives four bars and drops rows 64 to 69.
      for (int start = 0; start + bar <= p.rows; start += bar) {
        std::vector<std::pair<int, itfile::Cell>> hits;
        for (int r = 0; r < bar; r++) {
          itfile::Cell c = p.at(start + r, ch);
          if (steers_song(c.effect)) c.effect = c.param = 0;
          // Hits are keyed by their row within the bar, so the same groove placed elsewhere in a
          // pattern still matches.
          if (!c.empty()) hits.push_back({r, c});
        }
        if (!hits.empty()) bars.insert(hits);
      }
    }
    result[ch] = static_cast<int>(bars.size());
  }
  return result;
}

DrumBars drum_bar_repeats(const itfile::Module &m) {
  std::vector<int> drums;
  for (int ch = 0; ch < 64; ch++)
    if (is_drum_channel(m, ch)) drums.push_back(ch);
  DrumBars result;
  std::vector<std::pair<int, itfile::Cell>> last;
  const int bar = m.rows_per_bar;
  for (int o : m.orders) {
    const itfile::Pattern &p = m.patterns[o];
    for (int start = 0; start + bar <= p.rows; start += bar) {
      std::vector<std::pair<int, itfile::Cell>> hits;
      for (int r = 0; r < bar; r++)
        for (int ch : drums) {
          itfile::Cell c = p.at(start + r, ch);
          if (steers_song(c.effect)) c.effect = c.param = 0;
          // Row and channel share one key, with the channel below 64: row 2 of channel 5 is 133.
          if (!c.empty()) hits.push_back({r * 64 + ch, c});
        }
      if (!hits.empty()) {
        result.bars++;
        result.repeats += hits == last;
      }
      // Set for empty bars too and kept across patterns, so a repeat counts across a pattern
      // boundary and an empty bar breaks the run.
      last = hits;
    }
  }
  return result;
}

std::map<std::string, const itfile::Sample *> drums_by_kind(const itfile::Module &m) {
  std::map<std::string, const itfile::Sample *> kinds;
  for (const itfile::Sample &s : m.samples) {
    size_t space = s.name.find(' ');
    // Samples whose name has no space are skipped, and of two with the same kind the later one is
    // kept. The pointers stay valid only while m does.
    if (!s.looped && !s.data.empty() && space != std::string::npos) kinds[s.name.substr(space + 1)] = &s;
  }
  return kinds;
}

Voicings pad_voicings(const itfile::Module &m) {
  std::vector<int> pads;
  for (int ch = 0; ch < 64; ch++) {
    bool pad = false;
    // A channel is a pad when any of its played notes maps to a sample whose name contains "pad".
    each_played_row(m, [&](const itfile::Pattern &p, int row) {
      const itfile::Cell &c = p.at(row, ch);
      int s = c.note >= 0 && c.note <= 119 ? m.sample_of(c.instrument, c.note) : -1;
      if (s >= 0 && s < static_cast<int>(m.samples.size()) && m.samples[s].name.find("pad") != std::string::npos)
        pad = true;
    });
    if (pad) pads.push_back(ch);
  }
  Voicings v;
  std::map<int, int> sounding, before;  // channel -> note
  bool first = true;
  long moves = 0;
  double moved = 0;
  each_played_row(m, [&](const itfile::Pattern &p, int row) {
    bool struck = false;
    std::map<int, int> now = sounding;
    for (int ch : pads) {
      const itfile::Cell &c = p.at(row, ch);
      // Notes 254 and 255 remove the channel's note, and a struck note replaces it.
      if (c.note == 254 || c.note == 255) now.erase(ch);
      if (c.note >= 0 && c.note <= 119) {
        now[ch] = c.note;
        struck = true;
      }
    }
    sounding = now;
    // sounding is updated before this return, so a row without a strike still carries its releases
    // forward.
    if (!struck || now.size() < 2) return;
    std::vector<int> notes;
    for (auto [ch, n] : now) notes.push_back(n);
    std::sort(notes.begin(), notes.end());
    std::vector<int> shape;
    for (size_t i = 1; i < notes.size(); i++) shape.push_back(notes[i] - notes[i - 1]);
    v.chords++;
    v.shapes.insert(shape);
    v.open += notes.back() - notes.front() > 12;
    // Motion compares only the channels sounding both in this voicing and in the last recorded
    // one.
    if (!first)
      for (auto [ch, n] : now)
        if (before.count(ch)) {
          moved += std::abs(n - before[ch]);
          moves++;
        }
    before = now;
    first = false;
  });
  v.mean_motion = moves ? moved / static_cast<double>(moves) : 0;
  return v;
}

std::map<std::string, int> effect_kinds(const itfile::Module &m) {
  std::map<std::string, int> kinds;
  each_played_row(m, [&](const itfile::Pattern &p, int row) {
    for (int ch = 0; ch < 64; ch++) {
      const itfile::Cell &c = p.at(row, ch);
      if (c.effect < 1 || c.effect > 26 || steers_song(c.effect)) continue;
      std::string kind(1, static_cast<char>('A' + c.effect - 1));
      // S is split by the high nibble of its parameter: S with 0xD3 counts as "SD".
      if (kind == "S") kind += "0123456789ABCDEF"[c.param >> 4];
      kinds[kind]++;
    }
  });
  return kinds;
}

// Every sample of m is compared with every sample of every other module; with no others, all of
// them count as unique.
int unique_samples(const itfile::Module &m, const std::vector<const itfile::Module *> &others) {
  int unique = 0;
  for (const itfile::Sample &s : m.samples) {
    bool shared = false;
    for (const itfile::Module *o : others)
      for (const itfile::Sample &t : o->samples) shared = shared || alike(s, t);
    unique += !shared;
  }
  return unique;
}

std::vector<Progression> progressions(const std::string &message) {
  std::vector<Progression> out;
  std::istringstream in(message);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("chords ", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) throw std::runtime_error("a chords line without its ':': " + line);
    // The section is the text between "chords " and the colon, and the chords start at the first
    // non-space after the colon.
    std::string chords = line.substr(line.find_first_not_of(' ', colon + 1));
    out.push_back({line.substr(7, colon - 7), chords, key_free(chords)});
  }
  return out;
}

std::string key_free(const std::string &chords) {
  std::istringstream in(chords);
  std::string tok, form, last;
  int first = -1;
  while (in >> tok) {
    if (tok == "|") continue;
    std::string name = tok.substr(0, tok.find(':'));
    size_t i = 0;
    int pc = pitch_class(name, i);
    if (first < 0) first = pc;
    // Roots count from the first chord's root. For "Dm Bb C:2 A7:2", D is 2, so Bb (10) gives 8, C
    // gives 10 and A gives 7, and the form is "0m 8 10 7".
    std::string chord = std::to_string((pc - first + 12) % 12) + triad(name.substr(i));
    if (chord == last) continue;
    form += (form.empty() ? "" : " ") + chord;
    last = chord;
  }
  if (form.empty()) throw std::runtime_error("no chords in '" + chords + "'");
  return form;
}

}  // namespace structure
