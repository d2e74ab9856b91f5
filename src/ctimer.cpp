// Software timers that count whole periods of a fixed rate against a steady clock.
#include "ctimer.h"

#include <sys/time.h>
#include <time.h>

static int counter[MAX_TIMERS];
static uint64_t lasttime[MAX_TIMERS];
static uint64_t udelay[MAX_TIMERS];
static int nexttimer;

// Pacing reads a clock that never jumps and stands still while the machine
// sleeps: with the wall clock, a date set forward or a laptop woken from
// suspend made the game run every missed step back to back, an hour being
// 216 000 steps of a game playing itself.
static uint64_t steady_clock() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

// The random generator's seed only needs to differ from run to run.
static uint64_t wall_clock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (uint64_t)tv.tv_sec * 1000000u + (uint64_t)tv.tv_usec;
}

static ctimer_clock_fn pacing_fn = steady_clock;
static ctimer_clock_fn wall_fn = wall_clock;

static uint64_t get_usecs() { return pacing_fn(); }

void ctimer_set_clock(ctimer_clock_fn clock) {
  pacing_fn = clock ? clock : steady_clock;
  wall_fn = clock ? clock : wall_clock;
}

void ctimer_set_wall_clock(ctimer_clock_fn clock) { wall_fn = clock ? clock : wall_clock; }

void ctimer_reset() {
  for (int t = 0; t < MAX_TIMERS; t++) {
    counter[t] = 0;
    lasttime[t] = 0;
    udelay[t] = 0;
  }
  nexttimer = 0;
}

uint64_t ctimer_lasttime(int t) { return lasttime[t]; }

int get_timer() {
  if (nexttimer == MAX_TIMERS) return -1;
  restart_timer(nexttimer);
  return nexttimer++;
}

void restart_timer(int t) {
  lasttime[t] = get_usecs();
  counter[t] = 0;
}

void set_delay(int t, unsigned rate) {
  uint32_t d = 1000000u / rate;
  if (lasttime[t] != 0 && udelay[t] != 0) {
    uint64_t now = get_usecs();
    // A clock that went back (only one put in place of the steady clock
    // can) leaves nothing pending and starts the period now.
    uint64_t e = now > lasttime[t] ? now - lasttime[t] : 0;
    uint64_t q = e / udelay[t];
    uint64_t r = e % udelay[t];
    lasttime[t] = now - r - q * d;
  }
  udelay[t] = d;
}

void update_counter(int t) {
  uint64_t now = get_usecs();
  if (now < lasttime[t]) {
    // The clock reads earlier than the period began.  The steady clock
    // never goes back; a clock put in its place (ctimer_set_clock) may, and
    // then nothing is counted and the period restarts now.
    lasttime[t] = now;
    return;
  }
  uint64_t e = now - lasttime[t];
  int q = (int)(e / udelay[t]);
  if (q > 0) lasttime[t] = now - e % udelay[t];
  counter[t] += q;
}

int read_counter(int t) {
  int n = counter[t];
  counter[t] = 0;
  return n;
}

int get_rough_time() { return (int)(wall_fn() & 2147483647u); }
