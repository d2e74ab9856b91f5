// Benchmarks that need the real library: an X display (run under Xvfb, see
// bench/realgame.py) and, for the music, a sound device (realgame.py gives it
// a captured one).  The display is set up as the game sets it up, at the
// scale the desktop gives it; BM_Present times only the hand-over of a
// finished page (present(), as redraw() does it), one frame after another,
// so that each waits for the X server to be done with the one before;
// BM_PresentShown times one frame at the game's pace (a frame at most every
// 50 ms) from the hand-over until the X server has drawn it; BM_Redraw the
// whole redraw() of the title screen.  BM_SoundUpdate times the
// calls of the real sound_update that fill a stream buffer, and within them
// the module player's render of the same buffers alone.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <libmodplug/modplug.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "draw.h"
#include "enlarge.h"
#include "game.h"
#include "main.h"
#include "sound.h"

namespace {

const char *const method_names[] = {"none", "flip video bitmaps", "flip screen halves",
                                    "double buffer"};

// The display: 0 as the game starts (GFX_AUTODETECT), 1 a window, 2 full screen.
void use_mode(int kind) {
  static int current = -1;
  static const int cards[] = {GFX_AUTODETECT, GFX_AUTODETECT_WINDOWED, GFX_AUTODETECT_FULLSCREEN};
  if (current != kind) setup_graphics(cards[kind]);
  current = kind;
}

std::string mode_label() {
  return std::string(gfx_driver->name) + ", " + method_names[draw_method] + ", " +
         std::to_string(SCREEN_W) + "x" + std::to_string(SCREEN_H) + "x" +
         std::to_string(bitmap_color_depth(screen)) + ", scale " +
         std::to_string(enlarge_scale ? enlarge_scale : 1);
}

double wall_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec / 1e9;
}

// Time spent in the library's wait for the retrace, and in waiting for the X
// server on any connection (the stand-ins below).
double vsync_seconds, xsync_seconds;

void draw_title_pages() {
  titlescreen = 1;
  game_draw_frame(pages[0]);
  if (pages[1]) game_draw_frame(pages[1]);
}

void BM_Present(benchmark::State &state) {
  use_mode((int)state.range(0));
  draw_title_pages();
  vsync_seconds = xsync_seconds = 0;
  for (auto _ : state) present(pages[target]);
  state.counters["vsync_us"] =
      benchmark::Counter(vsync_seconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["xsync_us"] =
      benchmark::Counter(xsync_seconds * 1e6, benchmark::Counter::kAvgIterations);
  state.SetLabel(mode_label());
}

// The connections to the X server in the order they were opened (the
// stand-in below): the library's first, then any of the game's own.
std::vector<Display *> connections;

// Until the X server has done everything sent so far, on every connection
// (the library's through its own call, which takes its lock).
void wait_for_server() {
  vsync();
  for (size_t i = 1; i < connections.size(); i++) XSync(connections[i], False);
}

void BM_PresentShown(benchmark::State &state) {
  use_mode((int)state.range(0));
  draw_title_pages();
  for (auto _ : state) {
    wait_for_server();
    timespec gap{0, 50 * 1000 * 1000};
    nanosleep(&gap, nullptr);
    const double t0 = wall_seconds();
    present(pages[target]);
    wait_for_server();
    state.SetIterationTime(wall_seconds() - t0);
  }
  state.SetLabel(mode_label());
}
// The fastest repetition as well: on a shared machine the median carries
// whatever else ran meanwhile.
double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_Present)->Arg(0)->Arg(1)->Arg(2)->ComputeStatistics("min", fastest)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentShown)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(20)
    ->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

void BM_Redraw(benchmark::State &state) {
  use_mode((int)state.range(0));
  titlescreen = 1;
  for (auto _ : state) redraw();
  state.SetLabel(mode_label());
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Filled by the stand-ins below: how often the module player rendered, how
// long that took, and how long the stream's buffer calls took.
long player_reads;
double player_seconds;
double stream_seconds;

constexpr int MUSIC_BUFFERS = 40;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Times the calls of sound_update that fill a stream buffer (the ones in
// which the player renders), and within them the player's render alone and
// the stream's buffer calls: the same buffers, so what is left is the gain
// stage.
void BM_SoundUpdate(benchmark::State &state) {
  if (sounddisabled) {
    state.SkipWithError("no sound device");
    return;
  }
  std::vector<double> render, gain, stream;
  for (auto _ : state) {
    for (;;) {
      long reads = player_reads;
      double render0 = player_seconds, stream0 = stream_seconds;
      double t0 = wall_seconds();
      sound_update();
      double spent = wall_seconds() - t0;
      if (player_reads != reads) {
        state.SetIterationTime(spent);
        render.push_back(player_seconds - render0);
        stream.push_back(stream_seconds - stream0);
        gain.push_back(spent - render.back() - stream.back());
        break;
      }
    }
  }
  // Medians: a buffer during which the machine was busy elsewhere is an outlier.
  state.counters["render_us"] = median(render) * 1e6;
  state.counters["gain_us"] = median(gain) * 1e6;
  state.counters["stream_us"] = median(stream) * 1e6;
  state.counters["gain_share"] = median(gain) / median(render);
  state.SetLabel("title music, data/Music-0.it, from its start");
}
BENCHMARK(BM_SoundUpdate)->UseManualTime()->Iterations(MUSIC_BUFFERS)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stand in for the library's vsync, for the game's calls too: time it.
void vsync() {
  using vsync_fn = void (*)();
  static vsync_fn real = (vsync_fn)dlsym(RTLD_NEXT, "vsync");
  double t0 = wall_seconds();
  real();
  vsync_seconds += wall_seconds() - t0;
}

// Stand in for Xlib's XOpenDisplay: keep the connections.
extern "C" Display *XOpenDisplay(const char *name) {
  using open_fn = Display *(*)(const char *);
  static open_fn real = (open_fn)dlsym(RTLD_NEXT, "XOpenDisplay");
  Display *d = real(name);
  if (d) connections.push_back(d);
  return d;
}

// Stand in for Xlib's XSync, for the library's calls and the game's: time it.
extern "C" int XSync(Display *d, Bool discard) {
  using sync_fn = int (*)(Display *, Bool);
  static sync_fn real = (sync_fn)dlsym(RTLD_NEXT, "XSync");
  double t0 = wall_seconds();
  int r = real(d, discard);
  xsync_seconds += wall_seconds() - t0;
  return r;
}

// Stand in for the module player's ModPlug_Read and the stream's buffer
// calls, for the game's calls too, and hand on to the real ones: count and
// time them.
extern "C" int ModPlug_Read(ModPlugFile *file, void *buffer, int size) {
  using read_fn = int (*)(ModPlugFile *, void *, int);
  static read_fn real = (read_fn)dlsym(RTLD_NEXT, "ModPlug_Read");
  double t0 = wall_seconds();
  int n = real(file, buffer, size);
  player_seconds += wall_seconds() - t0;
  player_reads++;
  return n;
}

void *get_audio_stream_buffer(AUDIOSTREAM *stream) {
  using get_fn = void *(*)(AUDIOSTREAM *);
  static get_fn real = (get_fn)dlsym(RTLD_NEXT, "get_audio_stream_buffer");
  double t0 = wall_seconds();
  void *p = real(stream);
  stream_seconds += wall_seconds() - t0;
  return p;
}

void free_audio_stream_buffer(AUDIOSTREAM *stream) {
  using free_fn = void (*)(AUDIOSTREAM *);
  static free_fn real = (free_fn)dlsym(RTLD_NEXT, "free_audio_stream_buffer");
  double t0 = wall_seconds();
  real(stream);
  stream_seconds += wall_seconds() - t0;
}

int main(int argc, char **argv) {
  if (allegro_init() != 0) {
    fprintf(stderr, "cannot start the game library: %s\n", allegro_error);
    return 1;
  }
  bench_enter_scratch_dir();
  set_window_title("Zorv Tivorak");
  setup_graphics(GFX_AUTODETECT);
  game_init();
  sound_init();  // silent without a sound device: the music benchmarks say so
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
