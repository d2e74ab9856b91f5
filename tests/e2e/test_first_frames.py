"""From its first frame the game's display is black or already the title:
never a flat colour of no palette while the display is being set up.

On a 512 by 384 screen (whose root is black) the game starts full screen at
the frame's own size: without a window manager on the library's 8-bit
display, with openbox on a window it keeps full screen.  A block of the
screen that is black in the title is read over and over, as fast as the X
server answers, from the moment the game starts until its title is on the
screen; every reading must be black.  Many starts, each of both kinds, since
a flash lasts some milliseconds and comes only now and then.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BLACK, Game  # noqa: E402
from test_title import title_reference  # noqa: E402

SCREEN = (512, 384)
STARTS = 8  # of each kind
# The block read: in the frame's black between the legend and the prompt,
# with room above and to the sides for a window manager's frame to shift the
# picture (down and to the right) for a while.
BLOCK = (240, 284, 16, 12)
MARGIN = 24
EXIT_TIMEOUT = 20


class FirstFramesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()
        x, y, w, h = BLOCK
        around = cls.reference.crop(x - MARGIN, y - MARGIN, w + 2 * MARGIN, h + MARGIN)
        assert set(around.colors()) == {BLACK}, "the block is not black in the title"

    def watch_start(self, window_manager):
        """The colours other than black read in the block during one start
        (the first few, with when they were seen), and how many readings."""
        game = Game(screen_size=SCREEN, window_manager=window_manager,
                    server={"black_root": True})
        self.addCleanup(game.stop)
        game.start()
        started = time.monotonic()
        seen, readings = [], 0
        with harness.XConnection(game.display) as x:
            deadline = started + harness.WAIT
            next_look = started
            while True:
                block = x.grab(*BLOCK)
                readings += 1
                other = set(block.colors()) - {BLACK}
                if other and len(seen) < 5:
                    seen.append(("%.3f s" % (time.monotonic() - started), sorted(other)[:3]))
                now = time.monotonic()
                if now >= next_look:  # is the title whole on the screen yet?
                    next_look = now + 0.25
                    if x.grab(0, 0, *SCREEN).rgb == self.reference.rgb:
                        break
                    if now > deadline:
                        self.fail("no title within %d s; seen %s; stderr: %s"
                                  % (harness.WAIT, seen, game.stderr_text()))
                    if not game.running():
                        self.fail("the game ended: " + game.stderr_text())
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        game.stop()
        return seen, readings

    def check_starts(self, window_manager):
        flashes, counts = [], []
        for i in range(STARTS):
            seen, readings = self.watch_start(window_manager)
            counts.append(readings)
            if seen:
                flashes.append((i + 1, seen))
        print("%s: %d starts, %d to %d readings each" % (
            "openbox" if window_manager else "no window manager", STARTS, min(counts),
            max(counts)))
        self.assertEqual(flashes, [], "starts that showed something other than black")

    def test_without_a_window_manager(self):
        self.check_starts(window_manager=False)

    def test_with_openbox(self):
        self.check_starts(window_manager=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
