"""A gamepad for the real game on a machine that has none.

The fakepad library (tests/fakepad.cpp, built beside the game) is preloaded
into the game: the game library's joystick driver then finds a pad at
/dev/input/js0, an Xbox-style pad of 8 axes and 11 buttons, whose events are
the struct js_event records written here into a FIFO.  The game reads them
through the library's real driver.

    pad = FakePad()
    with Game(env=pad.env()) as game:
        pad.hold(START, lambda: level_started(game))
    pad.close()

Every press and release waits until the game has read it (the FIFO is
empty again).  close() pulls the pad out: the game's reads of it fail from
then on.
"""

import fcntl
import os
import shutil
import struct
import subprocess
import tempfile
import termios
import time

from harness import WAIT, wait_until

# Kernel numbering of an Xbox-style pad.
A, B, X, Y, LB, RB, BACK, START = range(8)
BUTTONS = 11
AXES = 8
LEFT_TRIGGER, RIGHT_TRIGGER = 2, 5  # axes that rest at full negative
DPAD_X = 6
FULL = 32767

JS_EVENT_BUTTON = 0x01
JS_EVENT_AXIS = 0x02
JS_EVENT_INIT = 0x80


def js_event(ms, value, kind, number):
    """struct js_event: time in ms, value, type, number."""
    return struct.pack("<IhBB", ms & 0xFFFFFFFF, value, kind, number)


def preload(binary, fakepad):
    """LD_PRELOAD for the game with the fake pad.  A game built with
    AddressSanitizer wants the sanitizer's runtime first among the preloaded
    libraries, so it goes first, as the binary itself names it."""
    libraries = [fakepad]
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, timeout=20).stdout
    for line in out.splitlines():
        name, _, rest = line.strip().partition(" => ")
        if name.startswith("libasan.so"):
            libraries.insert(0, rest.split(" (")[0])
    return " ".join(libraries)


class FakePad:
    def __init__(self, binary=None, fakepad=None):
        self.binary = binary or os.environ["ZORV_BINARY"]
        self.fakepad = fakepad or os.environ.get("ZORV_FAKEPAD") or os.path.join(
            os.environ.get("ZORV_BUILD_DIR", "build"), "libfakepad.so")
        if not os.path.exists(self.fakepad):
            raise RuntimeError("no fake pad library at %s (built with the tests)" % self.fakepad)
        self.dir = tempfile.mkdtemp(prefix="zorv-pad-")
        self.path = os.path.join(self.dir, "js0")
        os.mkfifo(self.path)
        # Read and write: opening never blocks, and the pad is plugged in
        # (has a writer) before the game opens it.
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)
        self.t0 = time.monotonic()
        # What the kernel sends first on every open: the state at rest.
        for n in range(BUTTONS):
            self._send(JS_EVENT_BUTTON | JS_EVENT_INIT, n, 0)
        for n in range(AXES):
            self._send(JS_EVENT_AXIS | JS_EVENT_INIT, n,
                       -FULL if n in (LEFT_TRIGGER, RIGHT_TRIGGER) else 0)

    def env(self, **more):
        """The game's environment for this pad."""
        env = {"LD_PRELOAD": preload(self.binary, self.fakepad), "FAKEPAD_EVENTS": self.path}
        env.update(more)
        return env

    def _send(self, kind, number, value):
        ms = int((time.monotonic() - self.t0) * 1000)
        os.write(self.fd, js_event(ms, value, kind, number))

    def unread(self):
        """Bytes written that the game has not read yet."""
        return struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0" * 4))[0]

    def wait_read(self, timeout=WAIT):
        """Waits until the game has read everything written."""
        wait_until(lambda: self.unread() == 0, timeout, "the game to read the pad", interval=0.01)

    def button(self, number, down, wait=True):
        """Presses or lets go of a button; wait=False does not wait for the
        game to read it (a game that has no pad never will)."""
        self._send(JS_EVENT_BUTTON, number, 1 if down else 0)
        if wait:
            self.wait_read()

    def press(self, number):
        self.button(number, True)

    def release(self, number):
        self.button(number, False)

    def axis(self, number, value):
        self._send(JS_EVENT_AXIS, number, value)
        self.wait_read()

    def _hold(self, down, up, until, timeout, what):
        try:
            down()
            return wait_until(until, timeout, what, interval=0.05)
        finally:
            if self.fd is not None:
                up()

    def hold(self, number, until, timeout=WAIT, what="the press to show"):
        """Presses a button, holds it until until() returns something true
        (which is returned) and lets go, as a player does.  The game's
        driver reads every event waiting, and keeps the last state: a
        release written the moment the game has read the press may still
        be read in the same poll, and the press would not be seen."""
        return self._hold(lambda: self.press(number), lambda: self.release(number), until,
                          timeout, what)

    def hold_dpad(self, value, until, timeout=WAIT, what="the D-pad to show"):
        """The same with the D-pad pushed sideways (-FULL left, FULL right)."""
        return self._hold(lambda: self.axis(DPAD_X, value), lambda: self.axis(DPAD_X, 0), until,
                          timeout, what)

    def close(self):
        """Pulls the pad out; safe to call more than once."""
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
        shutil.rmtree(self.dir, ignore_errors=True)
