// Sprite loading and the choice of sprite for a heading and pose.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "images.h"
#include "pixels.h"
#include "support.h"

namespace {

struct TrainFile {
  const char *file;
  int hdir, vdir, turnpref;
};
const TrainFile train_files[] = {
    {"data/Tlul.bmp", -1, -1, 0}, {"data/Tlur.bmp", -1, -1, 1}, {"data/Tl_l.bmp", -1, 0, 0},
    {"data/Tl_r.bmp", -1, 0, 1},  {"data/Tldl.bmp", -1, 1, 0},  {"data/Tldr.bmp", -1, 1, 1},
    {"data/T_ul.bmp", 0, -1, 0},  {"data/T_ur.bmp", 0, -1, 1},  {"data/T__l.bmp", 0, 0, 0},
    {"data/T__r.bmp", 0, 0, 1},   {"data/T_dl.bmp", 0, 1, 0},   {"data/T_dr.bmp", 0, 1, 1},
    {"data/Trul.bmp", 1, -1, 0},  {"data/Trur.bmp", 1, -1, 1},  {"data/Tr_l.bmp", 1, 0, 0},
    {"data/Tr_r.bmp", 1, 0, 1},   {"data/Trdl.bmp", 1, 1, 0},   {"data/Trdr.bmp", 1, 1, 1},
};

struct SquirrelFile {
  const char *file;
  int vdir, hdir, pose;  // pose 0 standing, 1 walking, 2 dying
};
const SquirrelFile squirrel_files[] = {
    {"data/Ens.bmp", -1, 0, 0}, {"data/Ess.bmp", 1, 0, 0}, {"data/Ews.bmp", 0, -1, 0},
    {"data/Ees.bmp", 0, 1, 0},  {"data/En.bmp", -1, 0, 1},  {"data/Es.bmp", 1, 0, 1},
    {"data/Ew.bmp", 0, -1, 1},  {"data/Ee.bmp", 0, 1, 1},   {"data/Enh.bmp", -1, 0, 2},
    {"data/Esh.bmp", 1, 0, 2},  {"data/Ewh.bmp", 0, -1, 2}, {"data/Eeh.bmp", 0, 1, 2},
};

const char *const ACORN_FILE = "data/B.bmp";

// Every sprite file, in the order the game loads them.
std::vector<std::string> load_order() {
  std::vector<std::string> names;
  for (const TrainFile &t : train_files) names.push_back(t.file);
  for (const SquirrelFile &s : squirrel_files) names.push_back(s.file);
  names.push_back(ACORN_FILE);
  return names;
}

// Drops whatever load_images left, so that the next load starts clean.
void free_images() {
  for (BITMAP *&b : trains) destroy_bitmap(b), b = nullptr;
  for (BITMAP *&b : enemies) destroy_bitmap(b), b = nullptr;
  destroy_bitmap(image_bullet);
  image_bullet = nullptr;
}

// A fixture data directory of stand-in sprites: file number n of the load
// order is a 24 by 24 picture whose corner pixel is n + 1, so that a loaded
// bitmap tells which file it came from.
class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    pixels::init_library();
    names = load_order();
    pixels::Bitmap pic = pixels::make_bitmap(24, 24, 0);
    dir.enter();
    mkdir("data", 0755);
    for (size_t n = 0; n < names.size(); n++) {
      putpixel(pic.get(), 0, 0, (int)n + 1);
      putpixel(pic.get(), 23, 23, 200);
      ASSERT_EQ(save_bitmap(names[n].c_str(), pic.get(), default_palette), 0) << names[n];
    }
  }
  void TearDown() override { free_images(); }
  int marker(const std::string &file) const {
    for (size_t n = 0; n < names.size(); n++)
      if (names[n] == file) return (int)n + 1;
    return -1;
  }

  TempDir dir;
  std::vector<std::string> names;
};

TEST_F(Images, EachHeadingAndPoseGetsItsOwnFile) {
  load_images();
  for (const TrainFile &t : train_files) {
    SCOPED_TRACE(t.file);
    BITMAP *b = image_train(t.vdir, t.hdir, t.turnpref);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(getpixel(b, 0, 0), marker(t.file));
  }
  for (const SquirrelFile &s : squirrel_files) {
    SCOPED_TRACE(s.file);
    BITMAP *b = image_enemy(s.vdir, s.hdir, s.pose);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(getpixel(b, 0, 0), marker(s.file));
  }
  ASSERT_NE(image_bullet, nullptr);
  EXPECT_EQ(getpixel(image_bullet, 0, 0), marker(ACORN_FILE));
  // Palette indices come through as they are in the file.
  EXPECT_EQ(getpixel(image_bullet, 23, 23), 200);
  EXPECT_EQ(bitmap_color_depth(image_bullet), 8);
}

// A reason that an earlier call of the library left behind (the joystick's,
// at start-up) must never be given as a sprite's.
void leave_an_old_reason() {
  ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, "Unable to open /dev/js0: No such file or directory");
}

TEST_F(Images, FirstMissingFileInLoadingOrderStopsTheProgram) {
  const std::vector<std::vector<std::string>> cases = {
      {"data/Tlul.bmp"},
      {"data/Trdr.bmp", "data/Ens.bmp"},
      {"data/Eeh.bmp", "data/Ees.bmp", "data/B.bmp"},
      {"data/B.bmp"},
  };
  for (const auto &removed : cases) {
    SCOPED_TRACE(removed[0]);
    for (const std::string &f : removed) ASSERT_EQ(unlink(f.c_str()), 0) << f;
    std::string first = removed[0];
    for (const std::string &f : removed)
      if (marker(f) < marker(first)) first = f;
    leave_an_old_reason();
    EXPECT_EXIT(load_images(), ::testing::ExitedWithCode(1),
                literally("Zorv Tivorak: Cannot load " + first + ": No such file or directory\n"));
    SetUp();  // put them back
  }
}

// Each sprite that cannot be used is named with its own reason.
TEST_F(Images, ARefusedSpriteIsNamedWithItsOwnReason) {
  const std::string real = dir.read("data/Tlul.bmp");
  struct Case {
    std::string what, content, reason;
  } cases[] = {
      {"an empty file", "", "the file is empty"},
      {"text", "a sprite, honest\n", "not a BMP file"},
      {"a BMP file cut short in its header", real.substr(0, 16), "a BMP file that the game library cannot read"},
      {"a folder", "", "Is a directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(unlink("data/B.bmp"), 0);
    if (c.what == "a folder")
      ASSERT_EQ(mkdir("data/B.bmp", 0755), 0);
    else
      dir.write("data/B.bmp", c.content);
    leave_an_old_reason();
    EXPECT_EXIT(load_images(), ::testing::ExitedWithCode(1),
                literally("Zorv Tivorak: Cannot load data/B.bmp: " + c.reason + "\n"));
    rmdir("data/B.bmp");
    SetUp();  // put it back
  }
}

TEST_F(Images, ImpossibleHeadingsOrPosesStopTheProgram) {
  load_images();
  EXPECT_DEATH(image_train(-1, -1, -1), "idx >= 0");
  EXPECT_DEATH(image_train(1, 1, 2), "idx < NUMTRAINIMAGES");
  EXPECT_DEATH(image_enemy(0, 0, 0), "Assertion");   // standing still
  EXPECT_DEATH(image_enemy(1, 1, 0), "Assertion");   // diagonal
  EXPECT_DEATH(image_enemy(0, 1, 3), "idx < NUMENEMYBITMAPS");
  EXPECT_DEATH(image_enemy(-1, 0, -1), "idx >= 0");
}

// The shipped sprites, loaded the way the game loads them.
TEST(ShippedImages, EverySpriteFileLoads) {
  pixels::init_library();
  TempDir back;  // returns to the starting directory afterwards
  ASSERT_EQ(chdir(source_dir().c_str()), 0);
  load_images();
  std::vector<BITMAP *> all(trains, trains + NUMTRAINIMAGES);
  all.insert(all.end(), enemies, enemies + NUMENEMYBITMAPS);
  all.push_back(image_bullet);
  for (size_t i = 0; i < all.size(); i++) {
    SCOPED_TRACE(load_order()[i]);
    ASSERT_NE(all[i], nullptr);
    EXPECT_EQ(all[i]->w, 24);
    EXPECT_EQ(all[i]->h, 24);
    EXPECT_EQ(bitmap_color_depth(all[i]), 8);
  }
  free_images();
}

}  // namespace
