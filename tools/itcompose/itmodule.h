// An Impulse Tracker module held in memory, and its file form.
//
// Only what the composer needs is modelled: instrument mode with one volume
// envelope per instrument, uncompressed signed 16-bit mono samples, and
// patterns of plain cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace it {

constexpr int NOTE_OFF = 255;  // "===": releases the note (envelope leaves its sustain)
constexpr int NOTE_CUT = 254;  // "^^^": silences it at once
constexpr int MAX_CHANNELS = 64;

// Effect command letters as the file numbers them (A = 1).
constexpr int fx(char letter) { return letter - 'A' + 1; }

struct Cell {
  int note = -1;        // 0..119 (C-0..B-9, 60 = C-5), NOTE_OFF, NOTE_CUT, or -1 for none
  int instrument = 0;   // 1..99, 0 for none
  int volume = -1;      // 0..64, or -1 for none
  int effect = 0;       // fx('H') etc., 0 for none
  int param = 0;
  bool empty() const { return note < 0 && instrument == 0 && volume < 0 && effect == 0; }
};

struct Pattern {
  int rows = 64;
  int channels = 0;
  std::vector<Cell> cells;  // row-major: rows * channels
  Pattern(int rows_, int channels_) : rows(rows_), channels(channels_), cells(rows_ * channels_) {}
  Cell &at(int row, int channel) { return cells.at(row * channels + channel); }
  const Cell &at(int row, int channel) const { return cells.at(row * channels + channel); }
};

struct EnvelopeNode {
  int tick;
  int value;  // 0..64
};

struct Envelope {
  std::vector<EnvelopeNode> nodes;  // empty: no envelope, the sample plays as it is
  int sustain = -1;                 // node held while the key is down, or -1
};

// New-note actions: what happens to a note still sounding when its channel
// starts the next one.
enum class NewNote { Cut = 0, Continue = 1, Off = 2, Fade = 3 };

struct Sample {
  std::string name;
  std::vector<int16_t> data;
  int c5speed = 44100;  // playback rate for note C-5
  int loop_start = -1;  // -1: plays once
  int loop_end = 0;     // frame after the loop
  int volume = 64;      // 0..64
};

struct Instrument {
  std::string name;
  // Sample (1-based) for each of the 120 notes.
  std::vector<int> keymap = std::vector<int>(120, 0);
  Envelope volume_envelope;
  NewNote new_note = NewNote::Cut;
  int fadeout = 0;         // 0..128, per tick out of 1024
  int global_volume = 128; // 0..128
};

struct Module {
  std::string title;
  std::string message;  // the song message; lines end in '\n'
  int speed = 6;   // ticks per row
  int tempo = 125; // BPM: a tick lasts 2.5 / tempo seconds
  int global_volume = 128;  // 0..128
  int mix_volume = 48;      // 0..128
  std::vector<int> channel_pan;     // 0..64 per used channel; the rest are disabled
  std::vector<int> orders;          // pattern numbers in play order
  std::vector<Instrument> instruments;
  std::vector<Sample> samples;
  std::vector<Pattern> patterns;
};

// The module as an .it file.
std::string file_bytes(const Module &m);

}  // namespace it
