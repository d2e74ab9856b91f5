// The first gamepad, read through the game library's joystick driver: each
// press of a control becomes the key press it stands for, in the library's
// own key buffer, so a pad can do nothing that a key cannot.
#pragma once

struct JOYSTICK_INFO;

// Looks for a pad, once: the library opens the device only here.  No pad, or
// one that fails to install, leaves the game to the keyboard without a word.
void pad_init();
// Reads the first pad and queues a key press for every control pressed since
// the last read.  Does nothing without a pad.  Called once per logic step and
// in the paused loop: a press and release between two reads is not seen.
void pad_poll();

// The two halves of pad_poll, for the tests.
// Takes the controls held in j as already seen: holding them queues nothing.
void pad_start(const JOYSTICK_INFO &j);
// Queues a key press for every control held in j that was not held at the
// last pad_start or pad_update.
void pad_update(const JOYSTICK_INFO &j);
