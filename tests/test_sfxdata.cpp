// The shipped sound effects load with the game library's own WAV loader and
// are short, clean one-shots: each lasts about as long as its moment in the
// game, and starts and ends at silence so that starting or cutting it off
// does not click.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support.h"

namespace {

struct Expected {
  const char *file;
  double min_seconds, max_seconds;
};

// The tick repeats every second in the last ten seconds and must stay dry;
// the time-out tune may run to about a second; the rest are brief reactions.
const Expected effects[] = {
    {"data/Sshoot.wav", 0.10, 1.00}, {"data/Skill.wav", 0.10, 1.00}, {"data/Sdis.wav", 0.10, 1.00},
    {"data/Stele.wav", 0.10, 1.00},  {"data/Stime.wav", 0.10, 1.20}, {"data/Srefl.wav", 0.10, 1.00},
    {"data/Stick.wav", 0.05, 0.08},  {"data/Swreck.wav", 0.10, 1.00},
};

// Signed sample value of frame i as a fraction of full scale (-1..1).
double level(const SAMPLE *s, unsigned long i) {
  if (s->bits == 8) return (static_cast<const unsigned char *>(s->data)[i] - 128) / 128.0;
  return (static_cast<const unsigned short *>(s->data)[i] - 32768) / 32768.0;
}

class SfxData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { start_headless_allegro(); }
};

TEST_F(SfxData, EveryEffectLoadsAsShortCleanMonoSound) {
  for (const Expected &e : effects) {
    SCOPED_TRACE(e.file);
    std::string path = source_dir() + "/" + e.file;
    SAMPLE *s = load_wav(path.c_str());
    ASSERT_NE(s, nullptr) << allegro_error;
    EXPECT_EQ(s->stereo, 0);
    EXPECT_TRUE(s->bits == 8 || s->bits == 16) << s->bits;
    EXPECT_TRUE(s->freq == 22050 || s->freq == 44100) << s->freq;
    double seconds = static_cast<double>(s->len) / s->freq;
    EXPECT_GE(seconds, e.min_seconds);
    EXPECT_LE(seconds, e.max_seconds);

    // Within 1% of silence at both ends.
    EXPECT_LE(std::abs(level(s, 0)), 0.01);
    EXPECT_LE(std::abs(level(s, s->len - 1)), 0.01);
    // Audible: somewhere it reaches at least a quarter of full scale.
    double peak = 0.0;
    for (unsigned long i = 0; i < s->len; i++) peak = std::max(peak, std::abs(level(s, i)));
    EXPECT_GE(peak, 0.25);
    destroy_sample(s);
  }
}

TEST_F(SfxData, NoTwoEffectsSoundTheSame) {
  std::vector<std::vector<double>> waves;
  for (const Expected &e : effects) {
    SAMPLE *s = load_wav((source_dir() + "/" + e.file).c_str());
    ASSERT_NE(s, nullptr) << e.file;
    std::vector<double> w;
    for (unsigned long i = 0; i < s->len; i++) w.push_back(level(s, i));
    waves.push_back(w);
    destroy_sample(s);
  }
  for (size_t a = 0; a < waves.size(); a++)
    for (size_t b = a + 1; b < waves.size(); b++)
      EXPECT_NE(waves[a], waves[b]) << effects[a].file << " and " << effects[b].file;
}

}  // namespace
