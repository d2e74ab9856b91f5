// Reads what audiocheck needs from an Impulse Tracker file as it stands on
// disk: the order list, the patterns, the sample data, instrument key maps
// and the song message.  Independent of the writer in tools/itcompose, so
// that the shipped bytes are what is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace itfile {

struct Cell {
  int note = -1;      // 0..119, 254 cut, 255 off, or -1 for none
  int instrument = 0; // 1-based, 0 for none
  int volume = -1;    // volume column, or -1
  int effect = 0;     // 1 = A ... 26 = Z, 0 for none
  int param = 0;
  bool empty() const { return note < 0 && instrument == 0 && volume < 0 && effect == 0; }
  auto operator<=>(const Cell &) const = default;
};

struct Pattern {
  int rows = 0;
  std::vector<Cell> cells;  // row-major, 64 channels a row
  const Cell &at(int row, int channel) const { return cells[static_cast<size_t>(row) * 64 + channel]; }
};

struct Sample {
  std::string name;
  bool looped = false;
  int c5speed = 0;
  std::vector<double> data;  // mono, 1.0 full scale
};

struct Module {
  std::string title;
  std::string message;           // lines separated by '\n'
  int rows_per_bar = 16;         // the file's major row highlight
  std::vector<int> orders;       // pattern numbers, skip markers and the end left out
  std::vector<Pattern> patterns;
  std::vector<Sample> samples;
  std::vector<std::vector<int>> keymaps;  // per instrument: the sample (1-based) of each note
  bool instrument_mode = false;

  // The sample a note of an instrument plays (0-based), or -1.
  int sample_of(int instrument, int note) const;
};

// Throws std::runtime_error on anything it does not understand.
Module read(const std::string &bytes);

}  // namespace itfile
