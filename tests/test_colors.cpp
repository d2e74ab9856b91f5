// The two colour themes alternate from level to level and start over at 0.
#include <gtest/gtest.h>

#include "colors.h"

namespace {

struct Roles {
  int text, emphasis, frame_bg, ink, view_bg;
};

// Default palette: 15 white, 14 yellow, 6 brown, 9 light blue, 1 blue,
// 8 dark grey, 7 light grey, 0 black.
const Roles theme0 = {15, 14, 6, 9, 1};
const Roles theme1 = {15, 14, 8, 7, 0};

::testing::AssertionResult roles_are(const Roles &r) {
  if (status_color == r.text && status_em_color == r.emphasis && status_bg == r.frame_bg &&
      view_color == r.ink && view_bg == r.view_bg)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "roles are " << status_color << ", " << status_em_color << ", " << status_bg << ", "
         << view_color << ", " << view_bg;
}

TEST(Colors, ThemesAlternateFromZeroAndStartOverAfterAReset) {
  reset_colors();
  EXPECT_EQ(lasttheme, -1);
  const Roles *sequence[] = {&theme0, &theme1, &theme0, &theme1};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    setup_colors();
    EXPECT_EQ(lasttheme, i % 2);
    EXPECT_TRUE(roles_are(*sequence[i]));
  }
  reset_colors();
  EXPECT_EQ(lasttheme, -1);
  setup_colors();  // from theme 1 straight back to 0
  EXPECT_EQ(lasttheme, 0);
  EXPECT_TRUE(roles_are(theme0));
}

}  // namespace
