// Software timers that count whole periods of a fixed rate against a steady clock.
#pragma once
#include <cstdint>

constexpr int MAX_TIMERS = 16;

int get_timer();
void restart_timer(int t);
void set_delay(int t, unsigned rate);
void update_counter(int t);
int read_counter(int t);
int get_rough_time();

// Seams for tests: replace the clocks, microseconds each (nullptr restores
// them): ctimer_set_clock both the steady one that paces the timers and the
// wall clock that seeds the random numbers, ctimer_set_wall_clock only the
// latter.  Forget every timer; look at a timer's period start.
using ctimer_clock_fn = uint64_t (*)();
void ctimer_set_clock(ctimer_clock_fn clock);
void ctimer_set_wall_clock(ctimer_clock_fn clock);
void ctimer_reset();
uint64_t ctimer_lasttime(int t);
