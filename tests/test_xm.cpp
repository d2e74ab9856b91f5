// Allocation that never comes back empty-handed, and buffers that grow by doubling.
// The sanitizer build catches any write past what was really allocated.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "xm.h"

// A failed allocation must come back as a null pointer, not as a sanitizer
// report, also when this program is run by hand outside CTest.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Appends n_total elements one at a time as the music reader does; returns the
// capacities the buffer went through.
template <typename T>
std::vector<int> append(int n_total, T **out, int *cap) {
  T *buf = nullptr;
  *cap = 0;
  std::vector<int> caps;
  for (int n = 0; n < n_total; n++) {
    buf = static_cast<T *>(xpnd(buf, n, cap, sizeof(T)));
    if (caps.empty() || caps.back() != *cap) caps.push_back(*cap);
    buf[n] = static_cast<T>(n * 7 + 1);
  }
  *out = buf;
  return caps;
}

TEST(Xpnd, FirstCallAllocatesTenElements) {
  int cap = 0;
  auto *p = static_cast<double *>(xpnd(nullptr, 0, &cap, sizeof(double)));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cap, 10);
  for (int i = 0; i < 10; i++) p[i] = i;
  free(p);
}

TEST(Xpnd, GrowsOnlyWhenTheIndexIsAtTheCapacity) {
  int cap = 0;
  char *p = static_cast<char *>(xpnd(nullptr, 0, &cap, 1));
  for (int i = 0; i < 10; i++) p[i] = static_cast<char>('a' + i);
  EXPECT_EQ(xpnd(p, 9, &cap, 1), p);
  EXPECT_EQ(cap, 10);
  p = static_cast<char *>(xpnd(p, 10, &cap, 1));
  EXPECT_EQ(cap, 20);
  for (int i = 0; i < 10; i++) EXPECT_EQ(p[i], 'a' + i);
  p[19] = 'z';
  free(p);
}

TEST(Xpnd, AppendingOneAtATimeDoublesFromTen) {
  struct Case {
    int count;
    std::vector<int> caps;
  };
  const Case cases[] = {
      {1, {10}},
      {10, {10}},
      {11, {10, 20}},
      {25, {10, 20, 40}},
      {1000, {10, 20, 40, 80, 160, 320, 640, 1280}},
  };
  for (const Case &c : cases) {
    uint8_t *bytes;
    int cap;
    EXPECT_EQ(append(c.count, &bytes, &cap), c.caps) << c.count << " bytes";
    for (int n = 0; n < c.count; n++) ASSERT_EQ(bytes[n], static_cast<uint8_t>(n * 7 + 1));
    free(bytes);

    int64_t *words;
    EXPECT_EQ(append(c.count, &words, &cap), c.caps) << c.count << " words";
    for (int n = 0; n < c.count; n++) ASSERT_EQ(words[n], n * 7 + 1);
    free(words);
  }
}

// A caller that jumps ahead still gets room for the element it asked for.
TEST(Xpnd, IndexFarBeyondTheCapacityKeepsDoubling) {
  struct Case {
    int cap, n, grown;
  };
  const Case cases[] = {
      {0, 10, 20}, {0, 25, 40},  {10, 20, 40},   {10, 39, 40},
      {10, 40, 80}, {10, 45, 80}, {20, 1000, 1280}, {40, 40, 80},
  };
  for (const Case &c : cases) {
    int cap = 0;
    int32_t *p = nullptr;
    if (c.cap > 0) {
      while (cap < c.cap) p = static_cast<int32_t *>(xpnd(p, cap, &cap, sizeof *p));
      ASSERT_EQ(cap, c.cap);
      for (int i = 0; i < cap; i++) p[i] = i;
    }
    p = static_cast<int32_t *>(xpnd(p, c.n, &cap, sizeof *p));
    EXPECT_EQ(cap, c.grown) << "capacity " << c.cap << ", index " << c.n;
    p[c.n] = -1;
    p[cap - 1] = -1;
    for (int i = 0; i < c.cap; i++) ASSERT_EQ(p[i], i);
    free(p);
  }
}

TEST(Xm, GivesUsableMemory) {
  auto *p = static_cast<unsigned char *>(xm(100));
  for (int i = 0; i < 100; i++) p[i] = static_cast<unsigned char>(i);
  p = static_cast<unsigned char *>(xr(p, 5000));
  for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], i);
  p[4999] = 1;
  free(p);
}

// No allocator can meet a request of (size_t)-1 bytes.
constexpr int IMPOSSIBLE = -1;
void *kept;  // reachable, so a leak check at exit stays quiet

TEST(XmDeathTest, FailedMallocEndsTheProgram) {
  EXPECT_EXIT(xm(IMPOSSIBLE), ::testing::ExitedWithCode(1), "out of memory");
}

TEST(XmDeathTest, FailedReallocEndsTheProgram) {
  EXPECT_EXIT(
      {
        kept = xm(16);
        xr(kept, IMPOSSIBLE);
      },
      ::testing::ExitedWithCode(1), "out of memory");
}

// Sizes near the top of an int, through a stand-in allocator that only notes
// what it was asked for: nothing of that size is ever really allocated.
size_t asked;
char block;
void *note_size(void *, size_t size) {
  asked = size;
  return &block;
}

class XpndLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    asked = 0;
    xm_set_allocator(note_size);
  }
  void TearDown() override { xm_set_allocator(nullptr); }
};

// The last doubling that would pass what an int holds stops at the most
// elements whose size it can hold.
TEST_F(XpndLimits, TheLastStepStopsAtTheLargestSize) {
  struct Case {
    int cap, n, elsize, grown;
  };
  const Case cases[] = {
      {1 << 30, 1 << 30, 1, INT_MAX},
      {1 << 29, (1 << 30) - 1, 1, 1 << 30},  // an ordinary doubling below the top
      {1 << 27, 1 << 27, 8, INT_MAX / 8},
      {(1 << 28) + 3, (1 << 28) + 3, 4, INT_MAX / 4},
  };
  for (const Case &c : cases) {
    int cap = c.cap;
    EXPECT_EQ(xpnd(&block, c.n, &cap, c.elsize), &block);
    EXPECT_EQ(cap, c.grown) << "capacity " << c.cap << ", element size " << c.elsize;
    EXPECT_EQ(asked, (size_t)c.grown * c.elsize) << "capacity " << c.cap;
    EXPECT_GT(cap, c.n);
  }
}

// Where no int-sized buffer can hold element n, the game runs out of memory
// instead of wrapping round or doubling for ever.
TEST_F(XpndLimits, WhatAnIntCannotHoldIsOutOfMemory) {
  struct Case {
    int cap, n, elsize;
  };
  const Case cases[] = {
      {INT_MAX, INT_MAX, 1},        // full to the last byte
      {INT_MAX / 8, INT_MAX / 8, 8},
      {0, INT_MAX / 2, 4},          // jumps ahead past the top
      {0, 0, INT_MAX / 5},          // not even the first ten elements
  };
  for (const Case &c : cases) {
    EXPECT_EXIT(
        {
          int cap = c.cap;
          xpnd(c.cap ? &block : nullptr, c.n, &cap, c.elsize);
          fprintf(stderr, "grew to %d, asked for %zu bytes\n", cap, asked);
          exit(0);
        },
        ::testing::ExitedWithCode(1), "out of memory")
        << "capacity " << c.cap << ", index " << c.n << ", element size " << c.elsize;
  }
}

}  // namespace
