"""Starting on a bare X server, with no window manager, as on a kiosk: twenty
starts in a row on each of two desktops, and every time the title screen comes
on by itself, without a key, and is not paused.

On 1024 by 768 the game opens full screen at twice the size, a window that
covers the pointer; on 512 by 384 full screen at 1x, the window again under
the pointer.  The full-screen display grabs the keyboard, and the X server
tells a window under the pointer that it lost and regained the focus; those
must not pause the game.  A real switch away after start-up still does
(test_shell).
"""

import os
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import Game, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

STARTS = 20
# Long enough for a late switch-out to have shown as a pause: only used to
# show that something did NOT happen.
SETTLE = 1.0


class StartupTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def start_once(self, size):
        """(seconds from the window's appearing to a picture, paused?, the
        title?) of one start with no key pressed."""
        game = Game(screen_size=size)
        try:
            game.start()
            game.wait_for_picture()
            t0 = time.monotonic()
            wait_until(lambda: len(game.frame().colors()) > 1, harness.WAIT,
                       "a picture without any key", interval=0.02)
            seconds = time.monotonic() - t0
            time.sleep(SETTLE)
            last = game.frame()
            return seconds, harness.pause_overlay_shown(last), last.rgb == self.reference.rgb
        finally:
            game.stop()

    def check_starts(self, size):
        results = [self.start_once(size) for _ in range(STARTS)]
        seconds = [s for s, _, _ in results]
        print("%dx%d: a picture %.2f s (median) and %.2f s (longest) after the window appeared"
              % (size + (statistics.median(seconds), max(seconds))))
        paused = [i for i, (_, p, _) in enumerate(results) if p]
        self.assertEqual(paused, [], "starts that came up paused")
        other = [i for i, (_, _, title) in enumerate(results) if not title]
        self.assertEqual(other, [], "starts that did not show the title screen")

    def test_twenty_starts_full_screen_at_twice_the_size(self):
        self.check_starts((1024, 768))

    def test_twenty_starts_full_screen_at_the_frame_size(self):
        self.check_starts((512, 384))


if __name__ == "__main__":
    unittest.main(verbosity=2)
