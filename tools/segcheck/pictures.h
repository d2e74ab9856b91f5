// Pictures of segments and levels, drawn as the game draws its field: with
// its glyph cache, in the colours of one of its themes.  A name ending in
// ".bmp" is written as BMP, any other as PNG.
#pragma once
#include <string>
#include <vector>

#include "segment.h"

// One segment (one in the list), or the level made of four (top left, top
// right, bottom left, bottom right) as its field looks when it starts.
int picture_mode(const std::vector<Segment> &segs, const std::string &out, int theme);
// Every segment, labelled with its name and outline.
int sheet_mode(const std::vector<Segment> &segs, const std::string &out, int theme);
