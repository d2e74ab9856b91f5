// Rate counters against a clock the test sets by hand.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <time.h>

#include <cstdint>
#include <vector>

#include "ctimer.h"

namespace {

uint64_t fake_now;
uint64_t fake_clock() { return fake_now; }

// Far from zero, so that no subtraction in the module can pass below it.
constexpr uint64_t T0 = 1'700'000'000'000'000ull;

class Timer : public ::testing::Test {
 protected:
  void SetUp() override {
    ctimer_reset();
    fake_now = T0;
    ctimer_set_clock(fake_clock);
  }
  void TearDown() override {
    ctimer_set_clock(nullptr);
    ctimer_reset();
  }
  // A fresh timer started at T0 whose period is 1,000,000 / rate microseconds.
  int running(unsigned rate) {
    int t = get_timer();
    set_delay(t, rate);
    return t;
  }
};

TEST_F(Timer, SixteenSlotsThenNone) {
  for (int i = 0; i < MAX_TIMERS; i++) EXPECT_EQ(get_timer(), i);
  EXPECT_EQ(get_timer(), -1);
  EXPECT_EQ(get_timer(), -1);
}

TEST_F(Timer, SixtyHertzIsAPeriodOf16666Microseconds) {
  int t = running(60);
  fake_now = T0 + 16665;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 0);
  fake_now = T0 + 16666;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
  EXPECT_EQ(ctimer_lasttime(t), T0 + 16666);
}

TEST_F(Timer, LessThanOnePeriodChangesNothing) {
  int t = running(1000);
  fake_now = T0 + 999;
  update_counter(t);
  EXPECT_EQ(ctimer_lasttime(t), T0);
  EXPECT_EQ(read_counter(t), 0);
}

TEST_F(Timer, TwoAndAHalfPeriodsCountTwoAndKeepTheHalf) {
  int t = running(1000);
  fake_now = T0 + 2500;
  update_counter(t);
  EXPECT_EQ(ctimer_lasttime(t), T0 + 2000);
  EXPECT_EQ(read_counter(t), 2);
  // The half period already spent counts towards the next one.
  fake_now = T0 + 3000;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

TEST_F(Timer, UnreadPeriodsAddUpAndAreTakenOnce) {
  int t = running(1000);
  fake_now = T0 + 2000;
  update_counter(t);
  fake_now = T0 + 5000;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 5);
  EXPECT_EQ(read_counter(t), 0);
}

TEST_F(Timer, IrregularCallsDoNotDrift) {
  int t = running(60);
  const std::vector<uint64_t> gaps = {1, 16665, 2, 40000, 7, 16666, 33333, 99999, 5, 16667, 12345};
  int total = 0;
  uint64_t elapsed = 0;
  for (uint64_t g : gaps) {
    elapsed += g;
    fake_now = T0 + elapsed;
    update_counter(t);
    total += read_counter(t);
  }
  EXPECT_EQ(total, (int)(elapsed / 16666));
  EXPECT_EQ(ctimer_lasttime(t), T0 + elapsed / 16666 * 16666);
}

TEST_F(Timer, RestartDropsPendingPeriodsAndStartsNow) {
  int t = running(1000);
  fake_now = T0 + 3500;
  update_counter(t);
  restart_timer(t);
  EXPECT_EQ(read_counter(t), 0);
  EXPECT_EQ(ctimer_lasttime(t), T0 + 3500);
  // The period length survives the restart.
  fake_now = T0 + 4499;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 0);
  fake_now = T0 + 4500;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

TEST_F(Timer, NewPeriodKeepsThePhaseAndThePendingCount) {
  const uint64_t P = 1000, Q = 4000;
  int t = running(1'000'000 / P);
  fake_now = T0 + 5 * P / 2;
  set_delay(t, 1'000'000 / Q);
  EXPECT_EQ(ctimer_lasttime(t), fake_now - P / 2 - 2 * Q);
  update_counter(t);
  EXPECT_EQ(read_counter(t), 2);
  EXPECT_EQ(ctimer_lasttime(t), fake_now - P / 2);
  // From there on the new period rules.
  fake_now += Q - P / 2;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

TEST_F(Timer, FirstPeriodOnlySetsTheLength) {
  int t = get_timer();
  fake_now = T0 + 777'777;
  set_delay(t, 100);
  EXPECT_EQ(ctimer_lasttime(t), T0);
  update_counter(t);
  EXPECT_EQ(read_counter(t), 77);
}

// The wall clock may be set back while the game runs.
TEST_F(Timer, ClockSetBackCountsNothingAndRestartsThePeriod) {
  int t = running(1000);
  fake_now = T0 + 1500;
  update_counter(t);  // one period pending, half of the next one spent
  fake_now = T0 - 3'600'000'000ull;
  update_counter(t);
  EXPECT_EQ(ctimer_lasttime(t), fake_now);
  EXPECT_EQ(read_counter(t), 1);
  // Counting goes on from the new time at once, not when the clock has caught up.
  fake_now += 999;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 0);
  fake_now += 1;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

TEST_F(Timer, ClockSetBackBeforeANewPeriodStartsItNow) {
  int t = running(1000);
  fake_now = T0 - 50'000;
  set_delay(t, 500);
  EXPECT_EQ(ctimer_lasttime(t), fake_now);
  fake_now += 1999;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 0);
  fake_now += 1;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

TEST_F(Timer, RoughTimeIsTheLow31BitsOfTheClock) {
  struct Case {
    uint64_t clock;
    int rough;
  };
  const Case cases[] = {
      {0, 0},
      {2147483647ull, 2147483647},
      {2147483648ull, 0},  // wraps every 2^31 microseconds
      {2147483648ull + 5, 5},
      {(1ull << 32) + 9, 9},
      {~0ull, 2147483647},
      {T0, (int)(T0 % 2147483648ull)},
  };
  for (const Case &c : cases) {
    fake_now = c.clock;
    EXPECT_EQ(get_rough_time(), c.rough) << "clock " << c.clock;
  }
}

// The timers run on the steady clock, which does not jump when the date is
// set; the seed of the random numbers still comes from the wall clock.
TEST(TimerRealClocks, TimersReadTheSteadyClockAndRoughTimeTheWallClock) {
  ctimer_set_clock(nullptr);
  ctimer_reset();
  auto steady = [] {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
  };
  auto wall = [] {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return (uint64_t)tv.tv_sec * 1000000u + (uint64_t)tv.tv_usec;
  };
  uint64_t before = steady();
  int t = get_timer();
  uint64_t after = steady();
  EXPECT_GE(ctimer_lasttime(t), before);
  EXPECT_LE(ctimer_lasttime(t), after);

  uint64_t w = wall();
  int rough = get_rough_time();
  uint64_t since = ((uint64_t)rough - (w & 2147483647u)) & 2147483647u;  // modulo 2^31
  EXPECT_LT(since, 1000000u) << "rough time " << rough << " is not the wall clock's " << (w & 2147483647u);
  ctimer_reset();
}

// The date set an hour forward while the game runs: the steady clock goes on
// at its pace, and the timer counts only the periods that really passed.
TEST_F(Timer, AWallClockJumpCountsNothing) {
  static uint64_t wall_now;
  wall_now = T0;
  ctimer_set_wall_clock([] { return wall_now; });
  int t = running(60);
  wall_now += 3600ull * 1000000u;
  fake_now += 16666 * 5 / 2;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 2);
  EXPECT_EQ(get_rough_time(), (int)(wall_now & 2147483647u));
  wall_now -= 7200ull * 1000000u;  // and two hours back
  fake_now += 16666 / 2;
  update_counter(t);
  EXPECT_EQ(read_counter(t), 1);
}

}  // namespace
