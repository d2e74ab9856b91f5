// The library links and its wrap rule holds at the seams of the field.
#include <gtest/gtest.h>

#include "field.h"

TEST(Smoke, WrapAtTheEdges) {
  EXPECT_EQ(clipx(0), 32);
  EXPECT_EQ(clipy(33), 1);
}
