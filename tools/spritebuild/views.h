// The ways the sprites are looked at: the train's eight headings and the
// four directions a squirrel faces, named for the reports.
#pragma once

struct Direction {
  const char *name;
  int vdir, hdir;
};

inline constexpr Direction headings[] = {{"N", -1, 0}, {"NE", -1, 1}, {"E", 0, 1},  {"SE", 1, 1},
                                         {"S", 1, 0},  {"SW", 1, -1}, {"W", 0, -1}, {"NW", -1, -1}};
inline constexpr Direction ways[] = {
    {"north", -1, 0}, {"south", 1, 0}, {"west", 0, -1}, {"east", 0, 1}};
