// The generator, started from clock values the test chooses.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "crandom.h"
#include "ctimer.h"

namespace {

uint64_t fake_now;
uint64_t fake_clock() { return fake_now; }

class Random : public ::testing::Test {
 protected:
  void SetUp() override {
    ctimer_set_clock(fake_clock);
    fake_now = 1'700'000'000'123'456ull;
    crandom_reset();
  }
  void TearDown() override {
    ctimer_set_clock(nullptr);
    crandom_reset();
  }
  // The next k numbers below n.
  static std::vector<int> draw(int k, int n) {
    std::vector<int> v;
    for (int i = 0; i < k; i++) v.push_back(rnd(n));
    return v;
  }
  // The next k numbers in the full range: the sums with their lowest bit dropped.
  // (A sum of 2^32 - 2 or more would read as 0 here; the tests allow for that.)
  static std::vector<int> raw(int k) { return draw(k, INT_MAX); }
};

TEST_F(Random, ResultsStayInRange) {
  for (int n : {1, 2, 3, 4, 7, 8, 32, 1000, INT_MAX}) {
    for (int i = 0; i < 2000; i++) {
      int r = rnd(n);
      ASSERT_GE(r, 0) << "n " << n;
      ASSERT_LT(r, n) << "n " << n;
    }
  }
}

TEST_F(Random, EveryValueOfASmallRangeTurnsUp) {
  for (int n : {4, 8, 32}) {
    std::vector<int> seen(n);
    for (int i = 0; i < 100 * n; i++) seen[rnd(n)]++;
    for (int v = 0; v < n; v++) EXPECT_GT(seen[v], 0) << "value " << v << " of " << n;
  }
}

TEST_F(Random, OneIsAlwaysZeroButStillUsesANumber) {
  std::vector<int> a = raw(6);
  crandom_reset();
  EXPECT_EQ(rnd(1), 0);
  EXPECT_EQ(rnd(1), 0);
  std::vector<int> b = raw(4);
  EXPECT_EQ(std::vector<int>(a.begin() + 2, a.end()), b);
}

// Each number is the sum of the numbers 55 and 35 places before it. Dropping
// the sum's lowest bit shows as a carry of one between the halves now and then.
TEST_F(Random, EachNumberSumsThoseFiftyFiveAndThirtyFiveBefore) {
  std::vector<int> v = raw(600);
  int carries[2] = {0, 0};
  for (size_t k = 55; k < v.size(); k++) {
    if (v[k] == 0 || v[k - 55] == 0 || v[k - 35] == 0) continue;  // possibly cut by the range
    uint32_t halves = ((uint32_t)v[k - 55] + (uint32_t)v[k - 35]) & 0x7fffffffu;
    uint32_t carry = ((uint32_t)v[k] - halves) & 0x7fffffffu;
    ASSERT_LE(carry, 1u) << "number " << k;
    carries[carry]++;
  }
  EXPECT_GT(carries[0], 100);
  EXPECT_GT(carries[1], 100);
}

TEST_F(Random, TheSameSeedGivesTheSameSequence) {
  std::vector<int> a = raw(200);
  crandom_reset();
  EXPECT_EQ(raw(200), a);
}

TEST_F(Random, DifferentStartTimesGiveDifferentSequences) {
  std::vector<int> a = raw(100);
  crandom_reset();
  fake_now += 1;
  std::vector<int> b = raw(100);
  EXPECT_NE(a, b);
  int same = 0;
  for (size_t i = 0; i < a.size(); i++) same += a[i] == b[i];
  EXPECT_LT(same, 5);
}

// Only the low 31 bits of the microsecond clock make the seed.
TEST_F(Random, SeedIsTheRoughTime) {
  std::vector<int> a = raw(100);
  crandom_reset();
  fake_now += 1ull << 31;
  EXPECT_EQ(raw(100), a);
}

// The seed is the clock when the first number is wanted, not when the program started.
TEST_F(Random, SeedIsTakenAtTheFirstCall) {
  const uint64_t start = fake_now, first_use = fake_now + 5'000'000;
  std::vector<int> seeded_at_start = raw(50);
  crandom_reset();
  fake_now = first_use;
  std::vector<int> seeded_later = raw(50);
  ASSERT_NE(seeded_at_start, seeded_later);

  // The program starts, and asks for its first number later.
  fake_now = start;
  crandom_reset();
  fake_now = first_use;
  EXPECT_EQ(raw(50), seeded_later);

  // Once seeded, the clock no longer matters.
  crandom_reset();
  std::vector<int> got = raw(1);
  fake_now = start;
  std::vector<int> rest = raw(49);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, seeded_later);
}

}  // namespace
