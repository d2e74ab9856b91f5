// segcheck's modes over the whole set of segments, and its report on one.
#pragma once
#include <vector>

#include "model.h"

// The longest a level can last, in tile moves: the sixty seconds of the
// clock and twelve more for each of the sixteen squirrels, at one tile move
// every STEPS_PER_MOVE train phases of three logic steps.
constexpr int LONGEST_LEVEL = 630;

// What the train can do on one segment alone: its routes with one
// preference kept from every way in, its hazards and its traps.  Returns
// the number of faults, which are printed also when not verbose.
int report_segment(SegmentModel &m, bool verbose);

// Every level, turning always left and always right.
int drive_mode(std::vector<SegmentModel> &models, int moves);
// Every level, every turn choice; floor: the least share of a level's track
// the train must be able to reach, in percent.
int explore_mode(std::vector<SegmentModel> &models, double floor);
// Every every-th level driven and explored both over the models and tile by
// tile on the assembled field; any difference fails.
int crosscheck_mode(const std::vector<Segment> &segs, std::vector<SegmentModel> &models, int every);
// The figures of the whole set against their floors.
int figures_mode(const std::vector<Segment> &segs, std::vector<SegmentModel> &models);
