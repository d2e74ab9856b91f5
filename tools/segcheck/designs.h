// How alike the segments look: tile for tile, by where their track lies, and
// by the grid of straight lines that the crossings invite.
#pragma once
#include <string>
#include <vector>

#include "segment.h"

// Two segments are one design when a turn or a mirror makes them differ in
// fewer tiles than this (of the 196 inside the ring, where segments differ).
constexpr int SAME_DESIGN_BELOW = 20;
// The number of designs; prints the segments it joins and the closest pair
// it keeps apart.
int count_designs(const std::vector<Segment> &segs);

// A segment's track layout: the places of its track tiles, every tile but
// open ground, reflectors and start markers, whatever piece lies there.  Two
// layouts overlap by the most track tiles they share under one of the eight
// turns and mirrors, over the larger of their two track counts, in percent.
// From this overlap on, two segments are one layout.
constexpr double SAME_LAYOUT_FROM = 70.0;
double layout_overlap(const Segment &a, const Segment &b, int *symmetry = nullptr);
// Segments of one layout joined, also through a third: the number of
// layouts.  Prints the joins and the closest pair it keeps apart.
int count_layouts(const std::vector<Segment> &segs);

// The lines that the crossings invite: rows 5 and 12 and columns 5 and 12
// (counted from 1).  One is a straight line across when every one of its 16
// tiles carries track along it or crosses it there: for a row `-`, for a
// column `|`, and for either `+`, `x`, `*` or `#`.  A bit per line, in the
// order row 5, row 12, column 5, column 12.
constexpr int NUM_LINES = 4;
int straight_lines(const Segment &s);
std::string line_names(int lines);  // "row 5, column 12", or "none"
