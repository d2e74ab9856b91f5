// Sound effects and streamed module music.
#include "sound.h"

#include <allegro.h>
#include <libmodplug/modplug.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datafile.h"
#include "main.h"
#include "xm.h"

int soundinited;
int sounddisabled;
int playing = 2;
int soundstopped;
void (*sound_play_hook)(int index);

const char *const samplefilenames[NUM_SAMPLES] = {
    "data/Sshoot.wav", "data/Skill.wav", "data/Sdis.wav",  "data/Stele.wav",
    "data/Stime.wav",  "data/Srefl.wav", "data/Stick.wav", "data/Swreck.wav"};

static SAMPLE *samples[NUM_SAMPLES];

static constexpr int TITLE_MUSIC = 2;
static ModPlugFile *mods[NUM_MODS];
static const char *const modfilenames[NUM_MODS] = {"data/Music-1.it", "data/Music-2.it",
                                                   "data/Music-0.it"};

static constexpr int MIX_RATE = 44100;

// Player settings; stereo separation and polyphony keep the library's defaults.
static ModPlug_Settings settings;

void apply_settings() {
  ModPlug_GetSettings(&settings);
  settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING | MODPLUG_ENABLE_SURROUND;
  settings.mChannels = 2;
  settings.mBits = 16;
  settings.mFrequency = MIX_RATE;
  settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  settings.mReverbDepth = 0;
  settings.mReverbDelay = 0;
  settings.mBassAmount = 50;
  settings.mBassRange = 55;
  settings.mSurroundDepth = 75;
  settings.mSurroundDelay = 20;
  settings.mLoopCount = -1;  // loop for ever
  ModPlug_SetSettings(&settings);
}

static constexpr int STREAM_FRAMES = 16384;
static constexpr int STREAM_SAMPLES = STREAM_FRAMES * 2;  // stereo
static constexpr int STREAM_BYTES = STREAM_SAMPLES * 2;   // 16 bits

static AUDIOSTREAM *stream;
static int16_t my16bitbuffer[STREAM_SAMPLES];

static constexpr int VOICES = 4;

// --- Effects ------------------------------------------------------------------

static int voiceinuse = -1;

static bool voice_plays_effect(int voice) {
  const SAMPLE *s = voice_check(voice);
  for (SAMPLE *e : samples)
    if (e && s == e) return true;
  return false;
}

void sound_play(int index) {
  if (sound_play_hook) sound_play_hook(index);
  if (sounddisabled) return;
  int voice = play_sample(samples[index], 255, 128, 1000, 0);
  if (voice == -1) {
    // No voice free: cut off the effect started last.  Its voice number may
    // since have gone to the music stream, so only free it while it still
    // plays one of our effects.
    if (voiceinuse == -1 || !voice_plays_effect(voiceinuse)) return;
    deallocate_voice(voiceinuse);
    voice = play_sample(samples[index], 255, 128, 1000, 0);
    if (voice == -1) return;
  }
  voiceinuse = voice;
}

// --- Music ----------------------------------------------------------------------

ModPlugFile *loadmod(const char *path) {
  FILE *f = fopen(path, "rb");
  if (!f) abort_with_error("File %s: cannot open: %s", path, strerror(errno));
  char *buf = nullptr;
  int cap = 0, len = 0, c;
  // Byte by byte, but without the stream's lock: once the library's threads
  // run, fgetc locks and unlocks it for every byte, and the three modules
  // took a fifth of the start-up.  No other thread has this file.  len stays
  // below cap, which xpnd never lets pass what an int can hold.
  while ((c = getc_unlocked(f)) != EOF) {
    buf = (char *)xpnd(buf, len, &cap, 1);
    buf[len++] = (char)c;
  }
  fclose(f);
  ModPlugFile *m = ModPlug_Load(buf, len);
  if (!m)
    abort_with_error("Cannot load music file %s: %s", path,
                     datafile_reason(path, datafile_kind::IT).c_str());
  free(buf);
  return m;
}

static void reopen_stream() {
  if (stream) {
    stop_audio_stream(stream);
    stream = nullptr;
  }
  stream = play_audio_stream(STREAM_FRAMES, 16, TRUE, MIX_RATE, 255, 128);
  // The library says nothing when it fails here: it found no memory or no
  // voice for the stream.
  if (!stream) abort_with_error("Error creating audio stream: %s", "no memory or no voice for it");
}

static void reseekmod() { ModPlug_Seek(mods[playing], 0); }

// The gain curve for one sample: the module player's signed sample to the
// stream's unsigned one.
static unsigned short gain_curve(int s) {
  static constexpr double FULL = 46810.0;
  static constexpr double GAIN = 6.0;
  static constexpr double KNEE = 0.4;
  static constexpr double CEILING = 0.7;
  double v = s * GAIN / FULL;
  double a = std::fabs(v);
  if (a > 1.0)
    a = CEILING;
  else if (a > KNEE) {
    double over = (a - KNEE) / (1.0 - KNEE);
    a = KNEE + (a - KNEE) / (1.0 + over * over);
  }
  double y = v < 0 ? -a : a;
  int n = (int)(y * FULL);
  return (unsigned short)((n + 32768) & 0xffff);
}

// The curve for every possible sample, worked out once before main: with it
// the gain stage costs one look-up per sample.  Computed sample by sample it
// took about a third of the module player's own render time.
static constexpr int SAMPLE_VALUES = 65536;
static constexpr int SAMPLE_OFFSET = 32768;

static const struct gain_table {
  unsigned short out[SAMPLE_VALUES];
  gain_table() {
    for (int i = 0; i < SAMPLE_VALUES; i++) out[i] = gain_curve(i - SAMPLE_OFFSET);
  }
} gain;

unsigned short sound_gain(int s) {
  assert(s >= -SAMPLE_OFFSET && s < SAMPLE_OFFSET);
  return gain.out[s + SAMPLE_OFFSET];
}

void sound_update() {
  if (soundstopped || sounddisabled) return;
  unsigned short *out = (unsigned short *)get_audio_stream_buffer(stream);
  if (!out) return;
  int filled = ModPlug_Read(mods[playing], my16bitbuffer, STREAM_BYTES);
  if (filled < STREAM_BYTES) {
    // The module ended inside this buffer: carry on from its start, no gap.
    reseekmod();
    filled += ModPlug_Read(mods[playing], (char *)my16bitbuffer + filled, STREAM_BYTES - filled);
    if (filled < STREAM_BYTES) abort_with_error("Music: Wanted %d bytes, only got %d", STREAM_BYTES, filled);
  }
  for (int i = 0; i < STREAM_SAMPLES; i++) out[i] = sound_gain(my16bitbuffer[i]);
  free_audio_stream_buffer(stream);
}

void sound_stop() {
  if (sounddisabled) return;
  soundstopped = 1;
  voice_stop(stream->voice);
}

void sound_start() {
  if (sounddisabled) return;
  soundstopped = 0;
  voice_start(stream->voice);
}

void sound_restartmusic() {
  if (sounddisabled) return;
  assert(!soundstopped);
  reseekmod();
  reopen_stream();
}

// A piece that starts is heard, whatever stopped the music before: the
// title after Escape from TIME OVER, or the next level won by an acorn still
// in flight during TIME OVER.  Only a game pause holds the music where it is.
static void start_piece() {
  reseekmod();
  reopen_stream();
  soundstopped = 0;
  voice_start(stream->voice);
}

void sound_nextmusic() {
  if (sounddisabled) return;
  assert(soundinited);
  if (playing == TITLE_MUSIC) playing = 1;
  playing = (playing + 1) % 2;
  assert(mods[playing] != NULL);
  start_piece();
}

void sound_playtitlemusic() {
  if (sounddisabled) return;
  playing = TITLE_MUSIC;
  start_piece();
}

// --- Start-up -------------------------------------------------------------------

void sound_init() {
  assert(!soundinited);
  reserve_voices(VOICES, -1);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
    sounddisabled = 1;
    return;
  }
  apply_settings();
  for (int i = 0; i < NUM_MODS; i++) mods[i] = loadmod(modfilenames[i]);
  for (int i = 0; i < NUM_SAMPLES; i++) {
    samples[i] = load_wav(samplefilenames[i]);
    // load_wav gives no reason of its own, and leaves allegro_error as it was.
    if (!samples[i])
      abort_with_error("Can't load sample %s: %s", samplefilenames[i],
                       datafile_reason(samplefilenames[i], datafile_kind::WAV).c_str());
  }
  reopen_stream();
  soundinited = 1;
}
