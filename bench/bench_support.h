// Set-up shared by the benchmarks: the library without a screen, a scratch
// working directory that sees the shipped data, and a level started from a
// known clock.
#pragma once
#include <cstdint>
#include <string>

// The repository's root (for data/).
std::string bench_source_dir();

// Creates a scratch directory whose data/ is the shipped one, and enters it,
// so that log.txt goes there.  Once per process.
void bench_enter_scratch_dir();

// Starts a level from the title screen with the random generator seeded from
// the given clock value, as the SPACE key does.
void bench_start_level(uint64_t clock);

// Queues a key press (scancode) for the game's key reading.
void bench_press(int scancode);
