// What reading the gamepad costs: pad_poll, which the game calls once per
// logic step, through the library's real Linux joystick driver, against a
// step's budget of 1/60 s.  The pad is the tests' fake one (tests/fakepad.cpp,
// linked into this program so that the library's open, ioctl and read reach
// it): a FIFO of struct js_event records written here.  The library needs its
// X system driver for joysticks, so run it under an X server:
// bench/realgame.py pad.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pad.h"

namespace {

constexpr int BUTTONS = 11, AXES = 8;
constexpr int BUTTON_Y = 3, LEFT_TRIGGER = 2, RIGHT_TRIGGER = 5;

std::string fifo_dir;
int writer = -1;

void send(int type, int number, int value) {
  js_event e{0, (__s16)value, (__u8)type, (__u8)number};
  if (write(writer, &e, sizeof e) != (ssize_t)sizeof e) abort();
}

// Unplugs the last pad, if any, and looks for pads afresh: with plug, the
// fake one is at /dev/input/js0; without, whatever the machine has.
void find_pads(bool plug) {
  remove_joystick();
  if (writer >= 0) close(writer);
  writer = -1;
  if (!plug) {
    unsetenv("FAKEPAD_EVENTS");
    pad_init();
    return;
  }
  if (fifo_dir.empty()) {
    char tmpl[] = "/tmp/zorv-bench-pad-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    fifo_dir = tmpl;
  }
  const std::string path = fifo_dir + "/js0";
  unlink(path.c_str());
  if (mkfifo(path.c_str(), 0600) != 0) abort();
  writer = open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (writer < 0) abort();
  setenv("FAKEPAD_EVENTS", path.c_str(), 1);
  // The state at rest, as the kernel sends it on every open.
  for (int b = 0; b < BUTTONS; b++) send(JS_EVENT_BUTTON | JS_EVENT_INIT, b, 0);
  for (int a = 0; a < AXES; a++)
    send(JS_EVENT_AXIS | JS_EVENT_INIT, a, a == LEFT_TRIGGER || a == RIGHT_TRIGGER ? -32767 : 0);
  pad_init();
  if (num_joysticks != 1) {
    fprintf(stderr, "the library did not find the fake pad\n");
    abort();
  }
}

// No pad: the game's every step.
void BM_PadPoll_NoPad(benchmark::State &state) {
  find_pads(false);
  if (num_joysticks != 0) state.SkipWithError("this machine has a pad plugged in");
  for (auto _ : state) pad_poll();
}
BENCHMARK(BM_PadPoll_NoPad);

// A pad that nobody touches: nothing queued, the common step.
void BM_PadPoll_Idle(benchmark::State &state) {
  find_pads(true);
  for (auto _ : state) pad_poll();
}
BENCHMARK(BM_PadPoll_Idle);

// An event waiting at every read: Y pressed and let go in turn, a key
// queued on every second read.  Only pad_poll is timed, not the write.
void BM_PadPoll_ButtonEvent(benchmark::State &state) {
  find_pads(true);
  int value = 0;
  for (auto _ : state) {
    value = !value;
    send(JS_EVENT_BUTTON, BUTTON_Y, value);
    const auto t0 = std::chrono::steady_clock::now();
    pad_poll();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (!value) clear_keybuf();  // the queue holds 63 keys; the game empties it every step
  }
}
BENCHMARK(BM_PadPoll_ButtonEvent)->UseManualTime();

// A pad pulled out: every read fails.
void BM_PadPoll_PulledOut(benchmark::State &state) {
  find_pads(true);
  close(writer);
  writer = -1;
  for (auto _ : state) pad_poll();
}
BENCHMARK(BM_PadPoll_PulledOut);

}  // namespace

int main(int argc, char **argv) {
  if (allegro_init() != 0) {
    fprintf(stderr, "cannot start the game library (no X display?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  remove_joystick();
  if (!fifo_dir.empty()) {
    unlink((fifo_dir + "/js0").c_str());
    rmdir(fifo_dir.c_str());
  }
  return 0;
}
