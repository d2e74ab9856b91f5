/*
 * Turns the bytes of an Impulse Tracker module into a Module. read checks the header tag and reads
 * fixed offsets, then the order list, then three tables of 32-bit file offsets (instruments,
 * samples, patterns) that follow it, decoding each entry. Every read goes through Reader, whose
 * little-endian accessors throw std::runtime_error past the end of the bytes, so a short or
 * damaged file throws instead of reading out of range.
 */
#include "itfile.h"

#include <stdexcept>

namespace itfile {
namespace {

class Reader {
 public:
  explicit Reader(const std::string &b) : b_(b) {}
  int u8(size_t at) const {
    need(at, 1);
    return static_cast<unsigned char>(b_[at]);
  }
  // Little-endian: the byte at at is the low one, so bytes 0x34 0x12 give 0x1234.
  int u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  std::string text(size_t at, size_t size) const {
    need(at, size);
    std::string s = b_.substr(at, size);
    // The field stops at its first NUL; with none, find gives npos and the whole field is kept.
    return s.substr(0, s.find('\0'));
  }
  void need(size_t at, size_t size) const {
    if (at + size > b_.size()) throw std::runtime_error("file ends early");
  }

 private:
  // Only a reference: the string handed to read must outlive the Reader, as it does while read
  // runs.
  const std::string &b_;
};

Pattern read_pattern(const Reader &r, size_t at) {
  Pattern p;
  // An offset of zero means the pattern is not stored in the file.
  if (at == 0) {  // no offset: an empty pattern of 64 rows
    p.rows = 64;
    p.cells.resize(64 * 64);
    return p;
  }
  int length = r.u16(at);
  p.rows = r.u16(at + 2);
  p.cells.resize(static_cast<size_t>(p.rows) * 64);
  // The packed data begins after the 8-byte header, whose bytes 4 to 7 are not read; the loop
  // stops at whichever comes first, the packed length or the row count.
  size_t pos = at + 8, end = pos + static_cast<size_t>(length);
  // The packing leaves out a mask or value that repeats, so each channel's last mask and values
  // are kept across cells.
  int last_mask[64] = {};
  Cell last[64];
  for (int row = 0; row < p.rows && pos < end;) {
    int v = r.u8(pos++);
    if (v == 0) {
      row++;
      continue;
    }
    // A byte of 0x81 is channel 0 with a new mask following; 0x01 is channel 0 reusing its last
    // mask.
    int ch = (v - 1) & 63;
    if (v & 128) last_mask[ch] = r.u8(pos++);
    int mask = last_mask[ch];
    Cell &c = p.cells[static_cast<size_t>(row) * 64 + ch];
    if (mask & 1) c.note = last[ch].note = r.u8(pos++);
    if (mask & 2) c.instrument = last[ch].instrument = r.u8(pos++);
    if (mask & 4) c.volume = last[ch].volume = r.u8(pos++);
    if (mask & 8) {
      c.effect = last[ch].effect = r.u8(pos++);
      c.param = last[ch].param = r.u8(pos++);
    }
    // Bits 16 to 128 repeat the channel's last value without reading any bytes.
    if (mask & 16) c.note = last[ch].note;
    if (mask & 32) c.instrument = last[ch].instrument;
    if (mask & 64) c.volume = last[ch].volume;
    if (mask & 128) {
      c.effect = last[ch].effect;
      c.param = last[ch].param;
    }
  }
  return p;
}

Sample read_sample(const Reader &r, size_t at) {
  if (r.text(at, 4) != "IMPS") throw std::runtime_error("a sample header without its IMPS tag");
  Sample s;
  int flags = r.u8(at + 0x12);
  s.name = r.text(at + 0x14, 26);
  bool is_signed = r.u8(at + 0x2E) & 1;
  uint32_t length = r.u32(at + 0x30);
  s.c5speed = static_cast<int>(r.u32(at + 0x3C));
  uint32_t data = r.u32(at + 0x48);
  s.looped = flags & 16;
  // Without flag bit 1 there is no sample data: the name, speed and loop flag are kept with data
  // left empty.
  if (!(flags & 1)) return s;
  if (flags & (4 | 8)) throw std::runtime_error("sample '" + s.name + "' is stereo or compressed");
  bool wide = flags & 2;
  // Checked once for the whole sample before the loop reads it.
  r.need(data, length * (wide ? 2 : 1));
  for (uint32_t i = 0; i < length; i++) {
    int v = wide ? r.u16(data + 2 * i) : r.u8(data + i);
    int top = wide ? 32768 : 128;
    if (is_signed) {
      // Signed 8-bit 200 becomes -56, so -0.4375; unsigned 200 becomes 72, so 0.5625.
      if (v >= top) v -= 2 * top;
    } else {
      v -= top;
    }
    s.data.push_back(static_cast<double>(v) / top);
  }
  return s;
}

}  // namespace

int Module::sample_of(int instrument, int note) const {
  // In sample mode the instrument column names the sample directly, so 0 (none) gives -1.
  if (!instrument_mode) return instrument - 1;
  if (instrument < 1 || instrument > static_cast<int>(keymaps.size()) || note < 0 || note > 119) return -1;
  // A key map entry of 0 gives -1, no sample.
  return keymaps[instrument - 1][note] - 1;
}

Module read(const std::string &bytes) {
  Reader r(bytes);
  if (r.text(0, 4) != "IMPM") throw std::runtime_error("not an Impulse Tracker module");
  Module m;
  m.title = r.text(4, 26);
  // Zero keeps the default of 16.
  if (r.u8(0x1F) > 0) m.rows_per_bar = r.u8(0x1F);
  int n_orders = r.u16(0x20), n_ins = r.u16(0x22), n_smp = r.u16(0x24), n_pat = r.u16(0x26);
  m.instrument_mode = r.u16(0x2C) & 4;
  if (r.u16(0x2E) & 1) {
    std::string msg = r.text(r.u32(0x38), static_cast<size_t>(r.u16(0x36)));
    for (char &c : msg)
      if (c == '\r') c = '\n';
    m.message = msg;
  }
  size_t at = 0xC0;
  for (int i = 0; i < n_orders; i++) {
    int o = r.u8(at + i);
    // 255 ends the list; 254 markers are dropped, so orders holds pattern numbers only.
    if (o == 255) break;
    if (o != 254) m.orders.push_back(o);
  }
  at += n_orders;
  // Each table holds 4 bytes an entry; with 10 orders the instrument table begins at 0xCA.
  size_t ins_table = at, smp_table = ins_table + 4 * n_ins, pat_table = smp_table + 4 * n_smp;
  for (int i = 0; i < n_ins; i++) {
    size_t p = r.u32(ins_table + 4 * i);
    if (r.text(p, 4) != "IMPI") throw std::runtime_error("an instrument without its IMPI tag");
    std::vector<int> keymap(120);
    // Each key map entry is a pair, note then sample; only the sample byte is kept.
    for (int n = 0; n < 120; n++) keymap[n] = r.u8(p + 0x40 + 2 * n + 1);
    m.keymaps.push_back(keymap);
  }
  for (int i = 0; i < n_smp; i++) m.samples.push_back(read_sample(r, r.u32(smp_table + 4 * i)));
  for (int i = 0; i < n_pat; i++) m.patterns.push_back(read_pattern(r, r.u32(pat_table + 4 * i)));
  // Checked after every pattern is read, so each order that passes indexes patterns.
  for (int o : m.orders)
    if (o >= n_pat) throw std::runtime_error("the order list names a missing pattern");
  return m;
}

}  // namespace itfile
