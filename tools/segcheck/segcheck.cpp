// segcheck: checks the level segments, measures the levels they make with the
// game's own steering, and draws them with the game's own glyphs.
//
//   segcheck [FILE...]            each segment's shape, and what a train does on
//                                 it: its routes with one preference kept from
//                                 every way in, its hazards (default: data/Seg-1,
//                                 -2, ... as the game counts them)
//   segcheck --figures            the figures of the whole set against their floors
//   segcheck --drive [MOVES]      every level, turning always left and always
//                                 right, MOVES tile moves each (default 630)
//   segcheck --explore [FLOOR]    every level, every turn choice; fails on a trap or
//                                 when the train can reach less than FLOOR percent
//                                 of a level's track
//   segcheck --crosscheck [EVERY] every EVERY-th level driven and explored both from
//                                 the segment models and tile by tile on the
//                                 assembled field; fails on any difference
//   segcheck --picture OUT SEG [SEG SEG SEG] [--theme N]
//                                 one segment, or the level of four, as PNG or BMP
//   segcheck --sheet OUT [--theme N]
//                                 every segment, labelled
//
// SEG is a segment's number or its file.  Segments are read and placed with the
// game's own field code and the train is steered by the game's own
// orienttrain, so what passes here is what the player gets.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures.h"
#include "report.h"
#include "sound.h"

namespace {

int usage() {
  fprintf(stderr,
          "usage: segcheck [FILE...] | --figures | --drive [MOVES] | --explore [FLOOR-PERCENT] |\n"
          "       --crosscheck [EVERY] | --picture OUT SEG [SEG SEG SEG] [--theme N] | --sheet OUT [--theme N]\n");
  return 2;
}

// Every segment's shape; false when any is refused.
bool shapes_pass(const std::vector<Segment> &segs) {
  int faults = 0;
  for (const Segment &s : segs) faults += check_shape(s, false);
  if (faults) printf("segments refused; nothing driven\n");
  return !faults;
}

std::vector<SegmentModel> models_of(const std::vector<Segment> &segs) {
  std::vector<SegmentModel> models;
  models.reserve(segs.size());
  for (const Segment &s : segs) models.emplace_back(s);
  return models;
}

std::string segment_file(const std::string &name) {
  if (name.find_first_not_of("0123456789") != std::string::npos) return name;
  char path[64];
  segment_path(path, sizeof path, atoi(name.c_str()));
  return path;
}

int pictures(std::vector<std::string> args) {
  int theme = 0;
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == "--theme") {
      theme = atoi(args[i + 1].c_str());
      args.erase(args.begin() + i, args.begin() + i + 2);
      break;
    }
  if (theme < 0 || theme > 1 || args.size() < 2) return usage();
  std::vector<Segment> segs;
  if (args[0] == "--sheet") {
    if (args.size() != 2 || !load_shipped(segs)) return args.size() != 2 ? usage() : 1;
    return sheet_mode(segs, args[1], theme);
  }
  if (args.size() != 3 && args.size() != 6) return usage();
  segs.resize(args.size() - 2);
  for (size_t i = 2; i < args.size(); i++)
    if (!load_segment(segment_file(args[i]), segs[i - 2])) return 1;
  return picture_mode(segs, args[1], theme);
}

}  // namespace

int main(int argc, char **argv) {
  sounddisabled = 1;
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "--picture" || mode == "--sheet") return pictures(args);

  std::vector<Segment> segs;
  if (mode == "--figures" || mode == "--drive" || mode == "--explore" || mode == "--crosscheck") {
    if (args.size() > 2 || (mode == "--figures" && args.size() > 1)) return usage();
    if (!load_shipped(segs) || !shapes_pass(segs)) return 1;
    std::vector<SegmentModel> models = models_of(segs);
    const char *value = args.size() > 1 ? args[1].c_str() : nullptr;
    if (mode == "--figures") return figures_mode(segs, models);
    if (mode == "--explore") return explore_mode(models, value ? atof(value) : 0);
    int number = value ? atoi(value) : 0;
    if (value && number < 1) return usage();
    if (mode == "--crosscheck") return crosscheck_mode(segs, models, value ? number : 1);
    return drive_mode(models, value ? number : LONGEST_LEVEL);
  }

  int unreadable = 0;
  if (args.empty()) {
    if (!load_shipped(segs)) return 1;
  } else {
    for (const std::string &a : args) {
      if (a.rfind("--", 0) == 0) return usage();
      Segment s;
      if (load_segment(a, s))
        segs.push_back(s);
      else
        unreadable++;
    }
  }
  std::vector<SegmentModel> models = models_of(segs);
  int refused = unreadable;
  for (SegmentModel &m : models) {
    int faults = check_shape(m.segment(), true);
    faults += report_segment(m, true);
    printf("  %s\n", faults ? "REFUSED" : "ok");
    refused += faults ? 1 : 0;
  }
  printf("%zu segment(s) checked, %d refused\n", segs.size() + unreadable, refused);
  return refused ? 1 : 0;
}
