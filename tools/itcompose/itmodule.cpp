// Writes the Impulse Tracker file layout: the 192-byte header, the order list
// and three offset tables, the song message, then the instruments (554 bytes
// each), the sample headers (80 bytes each), the packed patterns and the sample data.
#include "itmodule.h"

#include <stdexcept>

namespace it {
namespace {

constexpr int HEADER_SIZE = 0xC0;
constexpr int INSTRUMENT_SIZE = 554;
constexpr int SAMPLE_HEADER_SIZE = 80;
constexpr int TRACKER_VERSION = 0x0214;

class Writer {
 public:
  void u8(int v) { out_ += static_cast<char>(v & 0xff); }
  void u16(int v) { u8(v); u8(v >> 8); }
  void u32(uint32_t v) { u16(v & 0xffff); u16(v >> 16); }
  void text(const std::string &s, size_t size) {  // zero-padded, always NUL-terminated
    for (size_t i = 0; i < size; i++) u8(i + 1 < size && i < s.size() ? s[i] : 0);
  }
  void tag(const char *four) { out_.append(four, 4); }
  void zeros(size_t n) { out_.append(n, '\0'); }
  size_t size() const { return out_.size(); }
  void patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out_[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

void check(bool ok, const char *what) {
  if (!ok) throw std::runtime_error(what);
}

std::string packed_rows(const Pattern &p) {
  Writer w;
  for (int r = 0; r < p.rows; r++) {
    for (int c = 0; c < p.channels; c++) {
      const Cell &cell = p.at(r, c);
      if (cell.empty()) continue;
      // Every cell carries its own mask; the "same as last time" bits are not
      // used, which the format allows and keeps the writer simple.
      int mask = (cell.note >= 0 ? 1 : 0) | (cell.instrument ? 2 : 0) | (cell.volume >= 0 ? 4 : 0) |
                 (cell.effect ? 8 : 0);
      w.u8((c + 1) | 0x80);
      w.u8(mask);
      if (mask & 1) w.u8(cell.note);
      if (mask & 2) w.u8(cell.instrument);
      if (mask & 4) w.u8(cell.volume);
      if (mask & 8) { w.u8(cell.effect); w.u8(cell.param); }
    }
    w.u8(0);
  }
  return w.take();
}

// Volume envelope as stored: flags, node count, loop and sustain-loop node
// numbers, 25 nodes of (value, tick), one spare byte.
void envelope(Writer &w, const Envelope &e, int idle_value) {
  check(e.nodes.size() <= 25, "envelope has more than 25 nodes");
  bool on = !e.nodes.empty();
  bool sustain = on && e.sustain >= 0;
  w.u8((on ? 1 : 0) | (sustain ? 4 : 0));
  std::vector<EnvelopeNode> nodes = e.nodes;
  if (!on) nodes = {{0, idle_value}, {100, idle_value}};
  w.u8(static_cast<int>(nodes.size()));
  w.u8(0);
  w.u8(0);
  w.u8(sustain ? e.sustain : 0);
  w.u8(sustain ? e.sustain : 0);
  for (size_t i = 0; i < 25; i++) {
    if (i < nodes.size()) {
      w.u8(nodes[i].value);
      w.u16(nodes[i].tick);
    } else {
      w.zeros(3);
    }
  }
  w.u8(0);
}

void instrument(Writer &w, const Instrument &ins) {
  size_t start = w.size();
  w.tag("IMPI");
  w.zeros(12);                      // DOS file name
  w.u8(0);
  w.u8(static_cast<int>(ins.new_note));
  w.u8(0);                          // duplicate check off
  w.u8(0);
  w.u16(ins.fadeout);
  w.u8(0);                          // pitch-pan separation
  w.u8(60);                         // pitch-pan centre
  w.u8(ins.global_volume);
  w.u8(32 | 128);                   // no default pan: the channel's pan counts
  w.u8(0);                          // random volume
  w.u8(0);                          // random pan
  w.u16(TRACKER_VERSION);
  w.u8(1);                          // samples in the instrument (file use only)
  w.u8(0);
  w.text(ins.name, 26);
  w.u8(0);                          // filter cut-off: off
  w.u8(0);                          // filter resonance: off
  w.u8(0);                          // MIDI channel, program, bank: none
  w.u8(0xff);
  w.u16(0xffff);
  check(ins.keymap.size() == 120, "keymap must cover 120 notes");
  for (int n = 0; n < 120; n++) {
    w.u8(n);
    w.u8(ins.keymap[n]);
  }
  envelope(w, ins.volume_envelope, 64);
  envelope(w, Envelope{}, 0);       // panning
  envelope(w, Envelope{}, 0);       // pitch
  w.zeros(INSTRUMENT_SIZE - (w.size() - start));
}

void sample_header(Writer &w, const Sample &s, uint32_t data_offset) {
  bool loop = s.loop_start >= 0;
  w.tag("IMPS");
  w.zeros(12);
  w.u8(0);
  w.u8(64);                            // global volume
  w.u8(1 | 2 | (loop ? 16 : 0));       // has data, 16-bit, forward loop
  w.u8(s.volume);
  w.text(s.name, 26);
  w.u8(1);                             // signed samples
  w.u8(0);                             // no default pan
  w.u32(static_cast<uint32_t>(s.data.size()));
  w.u32(loop ? s.loop_start : 0);
  w.u32(loop ? s.loop_end : 0);
  w.u32(s.c5speed);
  w.u32(0);                            // sustain loop: none
  w.u32(0);
  w.u32(data_offset);
  w.zeros(4);                          // auto-vibrato off
}

}  // namespace

std::string file_bytes(const Module &m) {
  check(m.instruments.size() <= 99 && m.samples.size() <= 99, "at most 99 instruments and samples");
  check(m.channel_pan.size() <= MAX_CHANNELS, "too many channels");
  check(!m.orders.empty() && m.orders.size() < 256, "order list length");
  for (int o : m.orders) check(o >= 0 && o < static_cast<int>(m.patterns.size()), "order names a missing pattern");

  std::vector<int> orders = m.orders;
  orders.push_back(255);  // end of song: players go back to the first order
  int n_ins = static_cast<int>(m.instruments.size());
  int n_smp = static_cast<int>(m.samples.size());
  int n_pat = static_cast<int>(m.patterns.size());

  Writer w;
  w.tag("IMPM");
  w.text(m.title, 26);
  w.u8(4);   // row highlights: beat and bar
  w.u8(16);
  w.u16(static_cast<int>(orders.size()));
  w.u16(n_ins);
  w.u16(n_smp);
  w.u16(n_pat);
  w.u16(TRACKER_VERSION);
  w.u16(TRACKER_VERSION);
  w.u16(1 | 4 | 8);  // stereo, instrument mode, linear slides
  w.u16(m.message.empty() ? 0 : 1);  // a song message follows the tables
  w.u8(m.global_volume);
  w.u8(m.mix_volume);
  w.u8(m.speed);
  w.u8(m.tempo);
  w.u8(128);         // full stereo separation
  w.u8(0);
  // The message as trackers keep it: lines ended by carriage returns, then
  // a NUL.  Its offset is filled in once the tables are written.
  std::string message = m.message;
  for (char &c : message)
    if (c == '\n') c = '\r';
  if (!message.empty()) message += '\0';
  check(message.size() < 8000, "song message too long");
  w.u16(static_cast<int>(message.size()));
  size_t message_offset = w.size();
  w.u32(0);
  w.u32(0);
  for (int c = 0; c < MAX_CHANNELS; c++)
    w.u8(c < static_cast<int>(m.channel_pan.size()) ? m.channel_pan[c] : 32 | 128);
  for (int c = 0; c < MAX_CHANNELS; c++) w.u8(64);
  for (int o : orders) w.u8(o);

  size_t table = w.size();
  w.zeros(4 * (n_ins + n_smp + n_pat));
  auto set_offset = [&](int slot) { w.patch32(table + 4 * slot, static_cast<uint32_t>(w.size())); };

  if (!message.empty()) {
    w.patch32(message_offset, static_cast<uint32_t>(w.size()));
    for (char c : message) w.u8(c);
  }
  for (int i = 0; i < n_ins; i++) {
    set_offset(i);
    instrument(w, m.instruments[i]);
  }
  // Sample data follows the patterns, so the headers are written with their
  // data offsets worked out first.
  size_t headers_at = w.size();
  std::vector<std::string> packed;
  size_t patterns_size = 0;
  for (const Pattern &p : m.patterns) {
    check(p.rows >= 32 && p.rows <= 200, "pattern rows out of range");
    packed.push_back(packed_rows(p));
    check(packed.back().size() + 8 < 65536, "packed pattern too long");
    patterns_size += 8 + packed.back().size();
  }
  uint32_t data_at = static_cast<uint32_t>(headers_at + SAMPLE_HEADER_SIZE * n_smp + patterns_size);
  for (int s = 0; s < n_smp; s++) {
    set_offset(n_ins + s);
    sample_header(w, m.samples[s], data_at);
    data_at += static_cast<uint32_t>(2 * m.samples[s].data.size());
  }
  for (int p = 0; p < n_pat; p++) {
    set_offset(n_ins + n_smp + p);
    w.u16(static_cast<int>(packed[p].size()));
    w.u16(m.patterns[p].rows);
    w.zeros(4);
    for (char b : packed[p]) w.u8(static_cast<unsigned char>(b));
  }
  for (const Sample &s : m.samples)
    for (int16_t v : s.data) w.u16(static_cast<uint16_t>(v));
  return w.take();
}

}  // namespace it
