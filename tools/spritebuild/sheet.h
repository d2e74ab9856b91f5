// The contact sheet of the loaded sprites: every sprite at 1x, over a track
// glyph and enlarged, on both themes' view backgrounds; then what players
// with red-green colour blindness see of the pictures that must stay apart.
#pragma once
#include <string>

// Writes the sheet as PNG; false, with a message on stderr, when it cannot.
bool write_sheet(const std::string &path);
