"""The game on a desktop of two monitors, laid out with xrandr --setmonitor:
side by side, stacked, and of different sizes; with openbox and without a
window manager.

The game opens on the monitor under the pointer (or the one named primary),
in a window sized for that monitor and centred on it.  Alt+Enter goes full
screen on that monitor: the picture enlarged by the largest whole number
that fits it, centred on it, black all round; with openbox the full-screen
window is that monitor's size and place.  Alt+Enter again: the window back
where it was.  In full screen nothing but the picture shows anywhere on the
screen, the other monitor included.

Where monitors overlap (Xvfb's own monitor of the whole screen left in the
list over two halves), full screen goes on the smallest monitor that holds
the window's centre: a window moved across the middle, its centre on the
right half, goes full screen on the right half, not on the whole screen
(centred on the bezel), and comes back as a window wholly on that half.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BLACK, FRAME_H, FRAME_W, Game, Place, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

EXIT_TIMEOUT = 20

# name: (screen size, monitors (x, y, w, h), the monitor the pointer is on,
#        the window's scale there, the full screen's scale there)
LAYOUTS = {
    "side by side": ((3840, 1080), [(0, 0, 1920, 1080), (1920, 0, 1920, 1080)], 1, 2, 2),
    "stacked": ((1920, 2160), [(0, 0, 1920, 1080), (0, 1080, 1920, 1080)], 1, 2, 2),
    # A 1600 by 1200 monitor takes a 2x window but a 3x full screen.
    "different sizes": ((3520, 1200), [(0, 0, 1600, 1200), (1600, 0, 1920, 1080)], 0, 2, 3),
}


def centred(monitor, k):
    x, y, w, h = monitor
    return Place(x + (w - k * FRAME_W) // 2, y + (h - k * FRAME_H) // 2, k)


class MonitorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def title_at(self, game, place, what):
        """Waits for the title screen, unpaused, at place."""
        def shown():
            shot, _ = game.picture(place)
            return shot if harness.shrink(shot, place.scale).rgb == self.reference.rgb else None
        shot = wait_until(shown, harness.WAIT, "the title at %s, %s" % (place, what),
                          interval=0.2)
        self.assertEqual(harness.uneven_blocks(shot, place.scale), [])

    def assert_black_around(self, game, place, what):
        """Every pixel of the screen is black but those of the picture."""
        k = place.scale
        x0, y0 = place
        x1, y1 = x0 + k * FRAME_W, y0 + k * FRAME_H
        root = game.screenshot()
        w, h = game.screen_size
        for name, (bx, by, bw, bh) in (("above", (0, 0, w, y0)), ("below", (0, y1, w, h - y1)),
                                       ("left", (0, y0, x0, y1 - y0)),
                                       ("right", (x1, y0, w - x1, y1 - y0))):
            if bw > 0 and bh > 0:
                self.assertEqual(set(root.crop(bx, by, bw, bh).colors()), {BLACK},
                                 "%s: the screen %s the picture" % (what, name))

    def window_area(self, game):
        """(x, y, w, h) of the game's window on the screen."""
        window = game.find_window()
        with game._x() as x:
            for w, wx, wy, ww, wh in x.viewable_windows():
                if w == window:
                    return wx, wy, ww, wh
        return None

    def check_layout(self, name, window_manager, primary=None):
        """primary: the index of the monitor named primary; the pointer is
        then on the other one."""
        size, monitors, on, k_window, k_full = LAYOUTS[name]
        mx, my, mw, mh = monitors[on if primary is None else 1 - primary]
        pointer = (mx + mw // 3, my + mh // 3)
        monitor = monitors[on if primary is None else primary]
        game = Game(screen_size=size, monitors=monitors, primary_monitor=primary,
                    pointer=pointer, window_manager=window_manager)
        self.addCleanup(game.stop)
        started = time.monotonic()
        game.start()
        what = "%s, %s%s" % (name, "openbox" if window_manager else "no window manager",
                             "" if primary is None else ", monitor %d primary" % primary)

        window_place = centred(monitor, k_window)
        self.title_at(game, window_place, what + ", window")
        full_place = centred(monitor, k_full)
        for kind, place in (("full screen", full_place), ("window", window_place)):
            game.key_with("alt", "Return", hold=0.3)
            self.title_at(game, place, "%s, %s" % (what, kind))
            if kind == "full screen":
                self.assert_black_around(game, place, what)
                if window_manager:
                    self.assertEqual(self.window_area(game), monitor, "the full-screen window")
            elif window_manager:
                self.assertEqual(self.window_area(game)[:2], tuple(window_place))
        print("%s: window %s, full screen %s (%.1f s)" % (what, window_place, full_place,
                                                         time.monotonic() - started))
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())

    def test_overlapping_monitors(self):
        size, halves = (3840, 1080), [(0, 0, 1920, 1080), (1920, 0, 1920, 1080)]
        right = halves[1]
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                game = Game(screen_size=size, monitors=halves, keep_screen_monitor=True,
                            pointer=(2500, 300), window_manager=window_manager)
                self.addCleanup(game.stop)
                game.start()
                what = "overlapping, %s" % ("openbox" if window_manager else "no window manager")
                self.title_at(game, centred(right, 2), what + ", window")
                # Across the middle, its centre (x 2032) on the right half:
                # the whole screen's monitor holds more of it than either half.
                moved = Place(1520, 156, 2)
                with game._x() as x:
                    x.move(game.find_window(), *moved)
                self.title_at(game, moved, what + ", moved")
                game.key_with("alt", "Return", hold=0.3)
                self.title_at(game, centred(right, 2), what + ", full screen")
                self.assert_black_around(game, centred(right, 2), what)
                if window_manager:
                    self.assertEqual(self.window_area(game), right, "the full-screen window")
                game.key_with("alt", "Return", hold=0.3)  # full screen has the keyboard
                back = wait_until(lambda: self.wholly_on(self.window_area(game), right),
                                  harness.WAIT, "the window back on the right half")
                self.title_at(game, Place(back[0], back[1], 2), what + ", window back")
                game.close_window()
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
                game.stop()

    @staticmethod
    def wholly_on(area, monitor):
        """area when it lies wholly on the monitor, else None."""
        if area is None:
            return None
        x, y, w, h = area
        mx, my, mw, mh = monitor
        return area if mx <= x and x + w <= mx + mw and my <= y and y + h <= my + mh else None

    def test_side_by_side(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                self.check_layout("side by side", window_manager)

    def test_the_primary_monitor_before_the_pointer(self):
        self.check_layout("side by side", True, primary=0)

    def test_stacked(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                self.check_layout("stacked", window_manager)

    def test_different_sizes(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                self.check_layout("different sizes", window_manager)


if __name__ == "__main__":
    unittest.main(verbosity=2)
