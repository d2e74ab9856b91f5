// Sound: the soft-knee gain stage, which module plays when, pausing and
// replaying, a module that ends inside a stream buffer, the silent game
// without a sound device, and the data files a game with sound must have.
//
// With a device, the library's own ALSA driver plays into a device that
// throws everything away, and the tests read what the game handed the
// library straight out of the audio stream's sample.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libmodplug/modplug.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "sound.h"
#include "support.h"

// --- The module player, as the game sees it ------------------------------------
//
// These two stand in for libmodplug's own (the game's calls bind to them) and
// pass everything on to it.  A test may set `module_end` to make the player
// behave like one that stops exactly at a module's end, `module_end` bytes
// after its start, instead of padding its last buffer as libmodplug does.

namespace {
long module_end = -1;                  // bytes in one pass, or -1: the real player
std::map<ModPlugFile *, long> played;  // bytes read since the last seek, per module

template <class F>
F real(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int ModPlug_Read(ModPlugFile *file, void *buffer, int size) {
  static auto read = real<int (*)(ModPlugFile *, void *, int)>("ModPlug_Read");
  if (module_end >= 0) size = (int)std::min<long>(size, module_end - played[file]);
  int got = size > 0 ? read(file, buffer, size) : 0;
  played[file] += got;
  return got;
}

extern "C" void ModPlug_Seek(ModPlugFile *file, int millisecond) {
  static auto seek = real<void (*)(ModPlugFile *, int)>("ModPlug_Seek");
  seek(file, millisecond);
  played[file] = 0;
}

namespace {

constexpr int SILENCE = 32768;
constexpr int BUFFER_SAMPLES = 32768;  // one stream buffer: 16384 frames, left and right
constexpr int BUFFER_BYTES = BUFFER_SAMPLES * 2;

using Pcm = std::vector<int16_t>;
using Stream = std::vector<uint16_t>;

// --- Data files -------------------------------------------------------------

void put(std::string &s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) s[at + i] = char((v >> (8 * i)) & 255);
}

// An Impulse Tracker module with one channel and one pattern: a looped sine
// tone started on the first row at `note` (60 is the sample's own pitch) and
// held for `rows` rows of 3 ticks at 125 BPM (60 ms a row).  The order list
// ends after the pattern, so the module ends instead of repeating.
std::string tiny_module(int rows, int note) {
  constexpr int LOOP = 100;  // frames in one period of the tone
  std::string header(192, '\0');
  header.replace(0, 4, "IMPM");
  put(header, 32, 2, 2);           // orders: the pattern, then the end marker
  put(header, 36, 1, 2);           // samples
  put(header, 38, 1, 2);           // patterns
  put(header, 40, 0x0214, 2);      // made by and for version 2.14
  put(header, 42, 0x0214, 2);
  put(header, 44, 1 | 8, 2);       // stereo, linear slides, no instruments
  put(header, 48, 128, 1);         // global volume
  put(header, 49, 48, 1);          // mixing volume
  put(header, 50, 3, 1);           // ticks per row
  put(header, 51, 125, 1);         // BPM
  put(header, 52, 128, 1);         // stereo separation
  for (int c = 0; c < 64; c++) {
    put(header, 64 + c, c == 0 ? 32 : 32 + 128, 1);  // channel 1 centred, the rest off
    put(header, 128 + c, 64, 1);
  }
  const std::string orders = {'\0', '\xff'};

  std::string pattern = {'\x81', 1 | 2 | 4, char(note), 1, 64, 0};  // note, sample 1, volume 64
  pattern += std::string(rows - 1, '\0');                            // empty rows
  std::string pattern_header(8, '\0');
  put(pattern_header, 0, pattern.size(), 2);
  put(pattern_header, 2, rows, 2);

  const size_t sample_at = header.size() + orders.size() + 8;
  const size_t pattern_at = sample_at + 80;
  const size_t data_at = pattern_at + pattern_header.size() + pattern.size();
  std::string sample(80, '\0');
  sample.replace(0, 4, "IMPS");
  put(sample, 17, 64, 1);           // global volume
  put(sample, 18, 1 | 2 | 16, 1);   // has data, 16 bits, looped
  put(sample, 19, 64, 1);           // volume
  put(sample, 46, 1, 1);            // signed
  put(sample, 47, 32, 1);           // pan
  put(sample, 48, LOOP, 4);         // length
  put(sample, 52, 0, 4);            // loop start
  put(sample, 56, LOOP, 4);         // loop end
  put(sample, 60, 44100, 4);        // rate of C-5
  put(sample, 72, data_at, 4);
  std::string data(LOOP * 2, '\0');
  for (int i = 0; i < LOOP; i++)
    put(data, 2 * i, (uint16_t)std::lround(8000 * std::sin(2 * M_PI * i / LOOP)), 2);

  std::string offsets(8, '\0');
  put(offsets, 0, sample_at, 4);
  put(offsets, 4, pattern_at, 4);
  return header + orders + offsets + sample + pattern_header + pattern + data;
}

// A mono 8-bit WAV file of a quiet tone, `frames` long at 11025 Hz.
std::string wav(int frames) {
  std::string w(44, '\0');
  w.replace(0, 4, "RIFF");
  put(w, 4, 36 + frames, 4);
  w.replace(8, 8, "WAVEfmt ");
  put(w, 16, 16, 4);
  put(w, 20, 1, 2);  // PCM
  put(w, 22, 1, 2);  // mono
  put(w, 24, 11025, 4);
  put(w, 28, 11025, 4);
  put(w, 32, 1, 2);
  put(w, 34, 8, 2);
  w.replace(36, 4, "data");
  put(w, 40, frames, 4);
  for (int i = 0; i < frames; i++) w += char(128 + (i % 20 < 10 ? 20 : -20));
  return w;
}

// Seconds of each effect: long, so that an effect is still playing when a
// test looks at the voices; different, so that a test can tell them apart.
int effect_frames(int index) { return 11025 * 30 + 100 * index; }

const char *const MODULE_FILES[NUM_MODS] = {"data/Music-1.it", "data/Music-2.it",
                                            "data/Music-0.it"};

// The title piece is short (it ends inside its second buffer); the in-game
// pieces last ten buffers and differ in pitch from each other and from it.
// Effects that only have to load, not to be heard playing, can be short: the
// long ones are 2.6 MB, which a start-up test would write and load again
// in every case.
enum class effects { LONG, SHORT };
void write_data(TempDir &dir, const std::set<std::string> &left_out = {},
                effects length = effects::LONG) {
  auto write = [&](const std::string &name, const std::string &content) {
    if (!left_out.count(name)) dir.write(name, content);
  };
  write("data/Music-0.it", tiny_module(8, 48));
  write("data/Music-1.it", tiny_module(64, 60));
  write("data/Music-2.it", tiny_module(64, 67));
  for (int i = 0; i < NUM_SAMPLES; i++)
    write(samplefilenames[i], wav(length == effects::LONG ? effect_frames(i) : 100));
}

// A death test's child ends by exit(), which leaves its temporary
// directories behind; it removes them on its way out instead.
std::vector<std::string> child_dirs;
void remove_at_exit(const TempDir &d) {
  if (child_dirs.empty())
    atexit([] {
      std::error_code ec;
      for (const std::string &p : child_dirs) std::filesystem::remove_all(p, ec);
    });
  child_dirs.push_back(d.path());
}

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// --- The sound device ---------------------------------------------------------

// A device that takes all the game plays and writes it to /dev/null.
void use_discarding_device(TempDir &home) {
  home.write(".asoundrc",
             "pcm.!default {\n"
             "  type plug\n"
             "  slave { pcm \"discard\"; format S16_LE; rate 44100; channels 2; }\n"
             "}\n"
             "pcm.discard {\n"
             "  type file\n"
             "  slave.pcm \"null\"\n"
             "  file \"/dev/null\"\n"
             "  format \"raw\"\n"
             "}\n");
  setenv("HOME", home.path().c_str(), 1);
}

_DRIVER_INFO *unix_digi_drivers() { return _unix_digi_driver_list; }

// Without a display the library runs on its bare system driver, which knows
// no sound drivers: the ALSA driver is a loadable module that only the X11
// system driver loads.  Load the modules ourselves and lend the bare driver
// what the mixer and the ALSA driver need from a Unix system driver: mutexes
// and a thread for background work.
void lend_unix_sound_support() {
  _unix_driver_lists_init();
  _unix_load_modules(SYSTEM_NONE);
  system_driver->digi_drivers = unix_digi_drivers;
  system_driver->create_mutex = _unix_create_mutex;
  system_driver->destroy_mutex = _unix_destroy_mutex;
  system_driver->lock_mutex = _unix_lock_mutex;
  system_driver->unlock_mutex = _unix_unlock_mutex;
  _unix_bg_man = &_bg_man_pthreads;
  _unix_bg_man->init();
}

// --- Keys ---------------------------------------------------------------------

// One logic step with one key press in it.
void press(int scancode) {
  key_queue.push_back(scancode << 8);
  game_run_logic_frame();
}

// --- What the stream gets -----------------------------------------------------

// The voice of the audio stream: its sample holds two buffers of 16384
// stereo frames; the effects are mono.
int stream_voice() {
  for (int v = 0; v < VIRTUAL_VOICES; v++) {
    SAMPLE *s = voice_check(v);
    if (s && s->bits == 16 && s->stereo && s->len == BUFFER_SAMPLES) return v;
  }
  return -1;
}

SAMPLE *stream_sample() {
  int v = stream_voice();
  return v < 0 ? nullptr : voice_check(v);
}

// The voice that plays effect `index`, or -1.
int voice_playing(int index) {
  for (int v = 0; v < VIRTUAL_VOICES; v++) {
    SAMPLE *s = voice_check(v);
    if (s && s->bits == 8 && s->len == (unsigned long)effect_frames(index)) return v;
  }
  return -1;
}

// Every free voice taken, the way a busy mixer would hold them, by a silent
// sample of the lowest priority; given back at the end.
class VoicesTaken {
 public:
  VoicesTaken() : quiet_(create_sample(8, FALSE, 11025, 100)) {
    quiet_->priority = 0;
    for (int v; (v = allocate_voice(quiet_)) >= 0;) voices_.push_back(v);
  }
  ~VoicesTaken() {
    for (int v : voices_) deallocate_voice(v);
    destroy_sample(quiet_);
  }
  VoicesTaken(const VoicesTaken &) = delete;
  VoicesTaken &operator=(const VoicesTaken &) = delete;

 private:
  SAMPLE *quiet_;
  std::vector<int> voices_;
};

// The next buffer that the game hands the stream, taken out of the stream's
// sample.  The sample is cleared first: 0 never comes out of the gain stage,
// so the half that holds no 0 afterwards is the one the game filled.
Stream next_buffer() {
  SAMPLE *s = stream_sample();
  if (!s) {
    ADD_FAILURE() << "no audio stream is playing";
    return {};
  }
  uint16_t *data = static_cast<uint16_t *>(s->data);
  std::fill(data, data + 2 * BUFFER_SAMPLES, 0);
  for (int tries = 0; tries < 10000; tries++) {
    sound_update();
    for (uint16_t *half : {data, data + BUFFER_SAMPLES})
      if (std::find(half, half + BUFFER_SAMPLES, 0) == half + BUFFER_SAMPLES)
        return Stream(half, half + BUFFER_SAMPLES);
    usleep(1000);
  }
  ADD_FAILURE() << "the stream never got its next buffer";
  return {};
}

Stream next_buffers(int n) {
  Stream out;
  for (int i = 0; i < n; i++) {
    Stream b = next_buffer();
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Whether the music stands still: the stream's voice stays where it is and
// the game fills no buffer, through many calls of sound_update.  A new
// stream takes its first two buffers at once, so a test stops the music
// after the first: the second is then due while the music is stopped.
bool music_stands_still() {
  SAMPLE *s = stream_sample();
  if (!s) return false;
  uint16_t *data = static_cast<uint16_t *>(s->data);
  std::fill(data, data + 2 * BUFFER_SAMPLES, 0);
  int at = voice_get_position(stream_voice());
  for (int i = 0; i < 300; i++) {
    sound_update();
    usleep(1000);
  }
  return voice_get_position(stream_voice()) == at &&
         std::all_of(data, data + 2 * BUFFER_SAMPLES, [](uint16_t v) { return v == 0; });
}

// A module played from its start by a fresh copy of it, until `samples`
// samples are there or the player gives no more.
Pcm module_pcm(const std::string &path, size_t samples) {
  std::string data = file_text(path);
  ModPlugFile *m = ModPlug_Load(data.data(), (int)data.size());
  if (!m) {
    ADD_FAILURE() << path << " does not load";
    return {};
  }
  Pcm pcm(samples);
  size_t got = 0;
  while (got < samples) {
    int n = ModPlug_Read(m, pcm.data() + got, (int)std::min<size_t>(BUFFER_BYTES, (samples - got) * 2));
    if (n == 0) break;
    got += n / 2;
  }
  ModPlug_Unload(m);
  pcm.resize(got);
  return pcm;
}

Stream through_gain(const Pcm &pcm) {
  Stream out;
  for (int16_t s : pcm) out.push_back(sound_gain(s));
  return out;
}

// libmodplug's surround effect echoes the last 20 ms of whatever it played
// into what it plays next, across a seek and from one module to another:
// for that long after the music jumps, the stream may differ from a fresh
// start of the module.
constexpr size_t ECHO_SAMPLES = 2 * 44100 * 30 / 1000;  // 30 ms, both channels

// Where the stream differs from what it should be, leaving out the echo
// after each jump; empty when it does not.
std::string difference(const Stream &got, const Stream &want, const std::vector<size_t> &jumps = {0}) {
  if (got.size() != want.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); i++) {
    bool echo = std::any_of(jumps.begin(), jumps.end(), [i](size_t j) { return i >= j && i < j + ECHO_SAMPLES; });
    if (!echo && got[i] != want[i])
      return "at sample " + std::to_string(i) + ": " + std::to_string(got[i]) + " instead of " +
             std::to_string(want[i]);
  }
  return "";
}

// The start of a module as the stream should get it.
Stream module_start(const std::string &path, int buffers) {
  return through_gain(module_pcm(path, (size_t)buffers * BUFFER_SAMPLES));
}

// ============================================================================
// The gain stage
// ============================================================================

TEST(SoundGain, QuietSamplesSixTimesLouderLoudOnesHeldAtTheEnds) {
  struct Case {
    int sample, low, high;
  } cases[] = {
      {0, SILENCE, SILENCE},                       // silence stays silence
      {1, SILENCE + 5, SILENCE + 6},               // n = 6s, truncated toward zero
      {-1, SILENCE - 6, SILENCE - 5},
      {100, SILENCE + 599, SILENCE + 600},
      {-100, SILENCE - 600, SILENCE - 599},
      {3000, SILENCE + 17999, SILENCE + 18000},    // still below the knee
      {-3000, SILENCE - 18000, SILENCE - 17999},
      {7801, 65533, 65535},                        // the top of the knee
      {7802, 65533, 65535},
      {-7802, 1, 3},
      {16000, 65533, 65535},                       // louder: held at the ends
      {-16000, 1, 3},
      {32767, 65533, 65535},
      {-32768, 1, 3},
  };
  for (const Case &c : cases) {
    int got = sound_gain(c.sample);
    EXPECT_GE(got, c.low) << "sample " << c.sample;
    EXPECT_LE(got, c.high) << "sample " << c.sample;
  }
}

TEST(SoundGain, NeverWrapsNeverFallsAndIsSymmetric) {
  int previous = 0;
  for (int s = -32768; s <= 32767; s++) {
    int got = sound_gain(s);
    ASSERT_GE(got, 1) << "sample " << s;
    ASSERT_LE(got, 65535) << "sample " << s;
    ASSERT_GE(got, previous) << "sample " << s << " comes out below sample " << s - 1;
    previous = got;
    if (s > 0) {
      ASSERT_EQ(got - SILENCE, SILENCE - sound_gain(-s)) << "samples " << s << " and " << -s;
    }
  }
}

TEST(SoundGain, BendsAboveTheKneeAndFlattensTowardsTheTop) {
  // Below the knee 1000 steps in give 6000 out; above it less, and less the
  // louder; the curve arrives at full level with no slope left.
  EXPECT_EQ(sound_gain(2000) - sound_gain(1000), 6000);
  EXPECT_LT(sound_gain(5000) - sound_gain(4000), 6000);
  EXPECT_GT(sound_gain(5000) - sound_gain(4000), sound_gain(7000) - sound_gain(6000));
  EXPECT_LT(sound_gain(7802) - sound_gain(7702), 10);
}

// ============================================================================
// Without a sound device; fatal data errors with one
// ============================================================================

class SoundStartUp : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Every operation returns at once and nothing is loaded: in a directory
// with no data at all, the game goes on.  Every operation that went ahead
// would use the stream or samples that were never made, or change `playing`.
TEST_F(SoundStartUp, NoDeviceMeansSilenceAndNoFiles) {
  TempDir empty;
  EXPECT_EXIT(
      {
        remove_at_exit(empty);
        install_allegro(SYSTEM_NONE, &errno, atexit);
        empty.enter();
        sound_init();
        for (int i = 0; i < NUM_SAMPLES; i++) sound_play(i);
        sound_update();
        sound_stop();
        sound_update();
        sound_start();
        sound_nextmusic();
        sound_restartmusic();
        sound_playtitlemusic();
        sound_nextmusic();
        fprintf(stderr, "disabled %d inited %d stopped %d playing %d\n", sounddisabled, soundinited,
                soundstopped, playing);
        exit(sounddisabled == 1 && soundinited == 0 && soundstopped == 0 && playing == 2 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// With a device, a missing or bad data file stops the game at start-up,
// naming the file and its own reason; the modules are loaded before the
// effects.
TEST_F(SoundStartUp, MissingDataStopsTheGameWithSound) {
  const std::string module = tiny_module(8, 48);
  struct Case {
    std::set<std::string> left_out;
    std::map<std::string, std::string> replaced;  // file, content; a content of "/" makes a folder
    std::string message;
  } cases[] = {
      {{"data/Stick.wav"}, {}, "Can't load sample data/Stick.wav: No such file or directory"},
      // The wreck's effect comes after the seven, with the same message.
      {{"data/Swreck.wav"}, {}, "Can't load sample data/Swreck.wav: No such file or directory"},
      {{"data/Swreck.wav", "data/Stick.wav"}, {}, "Can't load sample data/Stick.wav: No such file or directory"},
      {{"data/Sshoot.wav"}, {}, "Can't load sample data/Sshoot.wav: No such file or directory"},
      {{}, {{"data/Sshoot.wav", "RIFF, but no sound in it\n"}}, "Can't load sample data/Sshoot.wav: not a WAV file"},
      {{}, {{"data/Skill.wav", wav(100).substr(0, 30)}},
       "Can't load sample data/Skill.wav: a WAV file that the game library cannot read"},
      {{"data/Stick.wav", "data/Music-0.it"}, {}, "File data/Music-0.it: cannot open: No such file or directory"},
      {{"data/Music-2.it", "data/Music-0.it"}, {}, "File data/Music-2.it: cannot open: No such file or directory"},
      {{"data/Stick.wav"}, {{"data/Music-1.it", "not a module at all\n"}},
       "Cannot load music file data/Music-1.it: not an Impulse Tracker module"},
      {{}, {{"data/Music-1.it", ""}}, "Cannot load music file data/Music-1.it: the file is empty"},
      {{}, {{"data/Music-1.it", module.substr(0, 40)}},
       "Cannot load music file data/Music-1.it: an Impulse Tracker module that the module player cannot read"},
      {{}, {{"data/Music-0.it", "/"}}, "Cannot load music file data/Music-0.it: Is a directory"},
  };
  // Each case makes its data in its own child: the child of a thread-safe
  // death test runs the test again from its start, and would make the data
  // of every case before its own too.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EXIT(
        {
          TempDir home;
          TempDir dir;
          remove_at_exit(home);
          remove_at_exit(dir);
          std::set<std::string> left_out = c.left_out;
          for (const auto &r : c.replaced) left_out.insert(r.first);
          write_data(dir, left_out, effects::SHORT);
          for (const auto &r : c.replaced) {
            if (r.second == "/")
              std::filesystem::create_directories(dir.path() + "/" + r.first);
            else
              dir.write(r.first, r.second);
          }
          install_allegro(SYSTEM_NONE, &errno, atexit);
          lend_unix_sound_support();
          use_discarding_device(home);
          dir.enter();
          sound_init();
          fprintf(stderr, "started with sound: %d\n", soundinited);
          exit(0);
        },
        ::testing::ExitedWithCode(1), literally("Zorv Tivorak: " + c.message + "\n"));
  }
}

// ============================================================================
// With a sound device
// ============================================================================

class Sound : public ::testing::Test {
 protected:
  static TempDir *home, *dir;
  static int playing_at_start;
  static Stream heard_at_start;

  static void SetUpTestSuite() {
    start_headless_allegro();
    use_key_queue();
    lend_unix_sound_support();
    home = new TempDir;
    dir = new TempDir;
    use_discarding_device(*home);
    write_data(*dir);
    dir->write("data/Seg-1", diagonal_segment());
    dir->enter();
    sound_init();
    ASSERT_EQ(soundinited, 1) << "no sound device: " << allegro_error;
    playing_at_start = playing;
    heard_at_start = next_buffer();
  }

  static void TearDownTestSuite() {
    delete dir;
    delete home;
    dir = home = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(soundinited, 1);
    module_end = -1;
    key_queue.clear();
    key_shifts = 0;
    // Back on the title screen with its music running from the start.
    sound_start();
    titlescreen = 1;
    train = {};
    sound_playtitlemusic();
    // Effects of earlier tests would still be playing: cut them off.
    for (int v = 0; v < VIRTUAL_VOICES; v++)
      if (voice_check(v) && voice_check(v)->bits == 8) deallocate_voice(v);
  }
  void TearDown() override { module_end = -1; }

  static std::string file(int module) { return MODULE_FILES[module]; }
};
TempDir *Sound::home;
TempDir *Sound::dir;
int Sound::playing_at_start;
Stream Sound::heard_at_start;

TEST_F(Sound, StartUpPlaysTheTitleMusic) {
  EXPECT_EQ(playing_at_start, 2);
  // Nothing played before: not even the first moments may differ.
  EXPECT_EQ(difference(heard_at_start, module_start("data/Music-0.it", 1), {}), "");
}

// Each new level switches to the other in-game piece from its start, a game
// always begins with the first one, and the title brings back its own.
TEST_F(Sound, ModulesFollowTheGame) {
  struct Step {
    const char *what;
    void (*act)();
    int module;
  } steps[] = {
      {"a game starts", [] { press(KEY_SPACE); }, 0},
      {"the second level", newlevel, 1},
      {"the third level", newlevel, 0},
      {"the fourth level", newlevel, 1},
      {"back to the title", [] { press(KEY_ESC); }, 2},
      {"a new game", [] { press(KEY_SPACE); }, 0},
      {"its second level", newlevel, 1},
  };
  for (const Step &s : steps) {
    s.act();
    EXPECT_EQ(playing, s.module) << s.what;
    EXPECT_EQ(difference(next_buffers(2), module_start(file(s.module), 2)), "")
        << s.what << ": not " << file(s.module) << " from its start";
  }
}

// TIME OVER stops the music; the replay starts the same piece again.
TEST_F(Sound, TimeOverStopsTheMusicAndTheReplayRestartsIt) {
  press(KEY_SPACE);
  newlevel();  // the second level: module 1
  ASSERT_EQ(playing, 1);
  next_buffer();

  timetics = 1;
  game_run_logic_frame();
  ASSERT_GT(train.timeover, 0) << "the clock did not run out";
  EXPECT_EQ(soundstopped, 1);
  EXPECT_TRUE(music_stands_still()) << "music went on after TIME OVER";

  press(KEY_SPACE);  // replay at once
  EXPECT_EQ(train.timeover, 0);
  EXPECT_EQ(soundstopped, 0);
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(difference(next_buffers(2), module_start(file(1), 2)), "") << "not the same piece from its start";
}

// TIME OVER can also end without its replay: Escape goes to the title, and an
// acorn still in flight may win the level.  The piece that starts then is
// heard from its start, not fed nothing until some later pause ends.
TEST_F(Sound, APieceStartedDuringTimeOverIsHeard) {
  struct Case {
    const char *what;
    void (*leave)();
    int module;
  } cases[] = {
      {"Escape to the title", [] { press(KEY_ESC); }, 2},
      {"the level won by a late acorn", newlevel, 1},
  };
  for (const Case &c : cases) {
    if (!titlescreen) press(KEY_ESC);
    press(KEY_SPACE);  // the first level: module 0
    ASSERT_EQ(playing, 0) << c.what;
    timetics = 1;
    game_run_logic_frame();
    ASSERT_GT(train.timeover, 0) << c.what << ": the clock did not run out";
    ASSERT_EQ(soundstopped, 1) << c.what;

    c.leave();
    EXPECT_EQ(playing, c.module) << c.what;
    EXPECT_EQ(soundstopped, 0) << c.what << ": the music stays stopped";
    EXPECT_EQ(difference(next_buffers(2), module_start(file(c.module), 2)), "")
        << c.what << ": not " << file(c.module) << " from its start";
  }
}

// Escape on the very step in which the clock runs out: the title screen
// comes with its music, and no TIME OVER starts behind it to stop that.
TEST_F(Sound, EscapeAsTheClockRunsOutLeavesTheTitleMusicPlaying) {
  press(KEY_SPACE);
  ASSERT_EQ(playing, 0);
  next_buffer();
  timetics = 1;
  press(KEY_ESC);
  EXPECT_EQ(titlescreen, 1);
  EXPECT_EQ(train.timeover, 0);
  EXPECT_EQ(playing, 2);
  EXPECT_EQ(soundstopped, 0) << "the title music was stopped";
  EXPECT_EQ(difference(next_buffers(2), module_start(file(2), 2)), "")
      << "not the title music from its start";
}

// A pause freezes the music where it is; its end goes on from there, also
// when the clock had stopped it.
TEST_F(Sound, PauseStopsTheMusicAndItsEndContinuesIt) {
  press(KEY_SPACE);
  Stream want = module_start(file(0), 4);
  Stream got = next_buffer();

  sound_stop();  // the game pauses
  EXPECT_EQ(soundstopped, 1);
  EXPECT_TRUE(music_stands_still()) << "music went on during the pause";
  sound_start();  // and goes on
  EXPECT_EQ(soundstopped, 0);
  Stream more = next_buffers(1);
  got.insert(got.end(), more.begin(), more.end());

  timetics = 1;
  game_run_logic_frame();
  ASSERT_EQ(soundstopped, 1);
  sound_start();  // a pause ends during TIME OVER
  EXPECT_EQ(soundstopped, 0);
  more = next_buffers(2);
  got.insert(got.end(), more.begin(), more.end());

  EXPECT_EQ(difference(got, want), "");
}

// A module that ends goes on from its start at once: with libmodplug, which
// fills the rest of the buffer in which a module ends, in the next buffer;
// with a player that stops at the very end, in the same buffer.
TEST_F(Sound, AModuleThatEndsStartsAgainWithoutAGap) {
  const std::string title = "data/Music-0.it";
  const Pcm whole = module_pcm(title, 8 * BUFFER_SAMPLES);  // one pass, to where the player stops
  ASSERT_EQ(whole.size(), 2u * BUFFER_SAMPLES) << "the fixture should end in its second buffer";

  struct Case {
    const char *what;
    long end;  // bytes in one pass of the module, -1 for the real player
  } cases[] = {
      {"libmodplug", -1},
      {"a player that stops within the second buffer", BUFFER_BYTES + 12344},
      {"a player that stops halfway through the second buffer", BUFFER_BYTES * 3 / 2},
      {"a player that stops at the end of the first buffer", BUFFER_BYTES},
  };
  for (const Case &c : cases) {
    Pcm pass = c.end < 0 ? whole : Pcm(whole.begin(), whole.begin() + c.end / 2);
    Pcm want;
    std::vector<size_t> jumps;
    while (want.size() < 4 * BUFFER_SAMPLES) {
      jumps.push_back(want.size());
      want.insert(want.end(), pass.begin(), pass.end());
    }
    want.resize(4 * BUFFER_SAMPLES);

    sound_playtitlemusic();
    module_end = c.end;
    EXPECT_EQ(difference(next_buffers(4), through_gain(want), jumps), "") << c.what;
  }
}

// Each index plays its own file, the wreck's eighth among them, beside the
// music.  (Three effects at most sound at once, so each is cut off before
// the next.)
TEST_F(Sound, EveryEffectPlaysItsOwnFile) {
  int music = stream_voice();
  for (int i = 0; i < NUM_SAMPLES; i++) {
    sound_play(i);
    int v = voice_playing(i);
    EXPECT_GE(v, 0) << samplefilenames[i] << " is not playing";
    if (v >= 0) deallocate_voice(v);
  }
  EXPECT_EQ(stream_voice(), music) << "the music lost its voice";
  EXPECT_STREQ(samplefilenames[SND_WRECK], "data/Swreck.wav");
}

// With no voice free, the effect started last gives way to the new one.
TEST_F(Sound, WithNoVoiceFreeTheLastEffectGivesWay) {
  int music = stream_voice();
  sound_play(SND_SHOOT);
  int shot = voice_playing(SND_SHOOT);
  ASSERT_GE(shot, 0);
  VoicesTaken taken;
  sound_play(SND_KILL);
  EXPECT_EQ(voice_playing(SND_KILL), shot);
  EXPECT_EQ(voice_playing(SND_SHOOT), -1);
  EXPECT_EQ(stream_voice(), music) << "the music lost its voice";
}

// But when the voice of the last effect has since gone to music, the music
// keeps it and the new effect is not heard.
TEST_F(Sound, AVoiceThatWentToMusicIsNotTakenFromIt) {
  sound_play(SND_SHOOT);
  int shot = voice_playing(SND_SHOOT);
  ASSERT_GE(shot, 0);
  deallocate_voice(shot);
  AUDIOSTREAM *music = play_audio_stream(4096, 8, FALSE, 22050, 255, 128);
  ASSERT_TRUE(music);
  ASSERT_EQ(music->voice, shot) << "the fixture should hand the shot's voice to the music";
  {
    VoicesTaken taken;
    sound_play(SND_KILL);
    EXPECT_EQ(voice_playing(SND_KILL), -1);
    EXPECT_EQ(voice_check(shot), music->samp) << "the music lost its voice";
  }
  stop_audio_stream(music);
}

// Before any effect has started there is none to give way: the effect is
// dropped and nothing is freed.
TEST_F(Sound, WithNoVoiceFreeBeforeAnyEffectTheEffectIsDropped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh game, no effect played yet
  EXPECT_EXIT(
      {
        remove_at_exit(*home);
        remove_at_exit(*dir);
        int music = stream_voice();
        VoicesTaken taken;
        sound_play(SND_SHOOT);
        bool dropped = voice_playing(SND_SHOOT) == -1;
        bool kept = music >= 0 && stream_voice() == music;
        fprintf(stderr, "dropped %d, music kept %d\n", dropped, kept);
        exit(dropped && kept ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Sound, AModuleTooShortForOneBufferStopsTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        remove_at_exit(*home);
        remove_at_exit(*dir);
        module_end = 20000;
        next_buffer();
        exit(0);
      },
      ::testing::ExitedWithCode(1), "Zorv Tivorak: Music: Wanted 65536 bytes, only got 40000");
}

}  // namespace
