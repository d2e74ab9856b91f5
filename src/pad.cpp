// The first gamepad: presses become key presses.
#include "pad.h"

#include <allegro.h>

#include <iterator>

namespace {

// Kernel button numbers of an Xbox-style pad.
enum {
  BUTTON_A = 0,
  BUTTON_B = 1,
  BUTTON_X = 2,
  BUTTON_Y = 3,
  BUTTON_LB = 4,
  BUTTON_RB = 5,
  BUTTON_BACK = 6,
  BUTTON_START = 7,
};

// The library pairs the kernel's axes into sticks in order.  On an
// Xbox-style pad the fourth pair (axes 6 and 7) is the D-pad; the second and
// third pair a trigger, which rests at full negative, with an axis of the
// right stick, so no other stick is read at all.
constexpr int DPAD_STICK = 3;
// Past half the D-pad's travel (the library's positions run -128..127).
constexpr int DPAD_HALF = 64;

enum source { BUTTON, DPAD_LEFT, DPAD_RIGHT };

struct pad_control {
  source from;
  int button;  // for BUTTON
  int scancode;
};

// One bit of the held set per entry; presses found in one read are queued
// in this order.
const pad_control controls[] = {
    {BUTTON, BUTTON_A, KEY_S},          // throw down
    {BUTTON, BUTTON_B, KEY_D},          // throw right
    {BUTTON, BUTTON_X, KEY_A},          // throw left
    {BUTTON, BUTTON_Y, KEY_W},          // throw up
    {BUTTON, BUTTON_LB, KEY_LEFT},      // turn left
    {BUTTON, BUTTON_RB, KEY_RIGHT},     // turn right
    {DPAD_LEFT, 0, KEY_LEFT},
    {DPAD_RIGHT, 0, KEY_RIGHT},
    {BUTTON, BUTTON_START, KEY_SPACE},  // start, pause, resume, replay
    {BUTTON, BUTTON_BACK, KEY_ESC},     // title, quit, resume
};
static_assert(std::size(controls) <= sizeof(unsigned) * 8);

unsigned held_before;

int dpad_x(const JOYSTICK_INFO &j) {
  return j.num_sticks > DPAD_STICK ? j.stick[DPAD_STICK].axis[0].pos : 0;
}

bool is_held(const pad_control &c, const JOYSTICK_INFO &j) {
  switch (c.from) {
    case BUTTON: return c.button < j.num_buttons && j.button[c.button].b;
    case DPAD_LEFT: return dpad_x(j) <= -DPAD_HALF;
    case DPAD_RIGHT: return dpad_x(j) >= DPAD_HALF;
  }
  return false;
}

unsigned held_controls(const JOYSTICK_INFO &j) {
  unsigned held = 0;
  for (size_t i = 0; i < std::size(controls); i++)
    if (is_held(controls[i], j)) held |= 1u << i;
  return held;
}

}  // namespace

void pad_start(const JOYSTICK_INFO &j) { held_before = held_controls(j); }

void pad_update(const JOYSTICK_INFO &j) {
  const unsigned held = held_controls(j);
  const unsigned pressed = held & ~held_before;
  held_before = held;
  // The game reads only the scancode, so no character goes with it.
  for (size_t i = 0; i < std::size(controls); i++)
    if (pressed & (1u << i)) simulate_keypress(controls[i].scancode << 8);
}

void pad_init() {
  // Autodetection ends with the library's "no joystick" driver, so this
  // succeeds with no pad at all; num_joysticks then stays 0.
  if (install_joystick(JOY_TYPE_AUTODETECT) != 0) return;
  if (num_joysticks > 0) pad_start(joy[0]);
}

void pad_poll() {
  if (num_joysticks == 0) return;
  // Drains the events the kernel queued and keeps the final state.  After
  // the pad is pulled out its reads fail and the last state stays.
  poll_joystick();
  pad_update(joy[0]);
}
