"""The picture on desktops of three sizes, with a window manager (openbox) as
players have one: the 512 by 384 frame enlarged by the largest whole number
that fits, every frame pixel a block of that many screen pixels each way, in
its own place and in the colours of the frame the drawing code paints (the
framedump tool); a window where an enlarged one fits, else full screen at the
desktop's own size with the picture centred on black.

  512 x 384:   as before enlarging existed: full screen, the picture at 1x.
  1024 x 768:  full screen at 2x (a 2x window would not leave room for the
               window frame and the panels).
  1920 x 1080: a 2x window; Alt+Enter: full screen at 2x, centred; Alt+Enter
               again: the 2x window back.
  1920 x 1440: a 3x window, and full screen at 3x after Alt+Enter: one
               enlargement the X server draws that is not a power of two.

And a picture that was covered by another window comes back whole when it is
uncovered, though the title screen draws no new frame by itself.  (X servers
of other kinds, over a network among them: test_xservers.py.)
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BLACK, FRAME_H, FRAME_W, Game, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

EXIT_TIMEOUT = 20


class DisplayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def start_game(self, size, **options):
        game = Game(screen_size=size, window_manager=True, **options)
        self.addCleanup(game.stop)
        game.start()
        return game

    def assert_title_at(self, game, kind, scale, place=None):
        """The title on the screen, enlarged scale times, in a window or full
        screen (kind); full screen: centred (or at place), black all round."""
        wait_until(lambda: game.full_screen() == (kind == "full screen"), harness.WAIT, kind)

        where, shot = game.wait_for_shown_frame(lambda f: f.rgb == self.reference.rgb,
                                                what="the title at %dx, %s" % (scale, kind))
        print("%dx%d: %s, picture at %s" % (game.screen_size + (kind, where)))
        self.assertEqual(where.scale, scale)
        self.assertEqual(harness.uneven_blocks(shot, scale), [])
        if kind == "full screen":
            w, h = game.screen_size
            centred = ((w - scale * FRAME_W) // 2, (h - scale * FRAME_H) // 2)
            self.assertEqual(where, place or centred)
            root = game.screenshot()
            x0, y0 = where
            x1, y1 = x0 + scale * FRAME_W, y0 + scale * FRAME_H
            for name, (bx, by, bw, bh) in (("above", (0, 0, w, y0)), ("below", (0, y1, w, h - y1)),
                                           ("left", (0, y0, x0, y1 - y0)),
                                           ("right", (x1, y0, w - x1, y1 - y0))):
                if bw > 0 and bh > 0:
                    colors = set(root.crop(bx, by, bw, bh).colors())
                    self.assertEqual(colors, {BLACK}, "the screen %s the picture" % name)
        else:
            w, h = game.screen_size
            x, y = where
            self.assertTrue(0 <= x and x + scale * FRAME_W <= w and 0 <= y and
                            y + scale * FRAME_H <= h, "a window off the screen at %s" % (where,))
        return where

    def quit(self, game):
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        self.assertEqual(game.fatal_lines(), [])

    def test_a_desktop_the_size_of_the_frame_shows_it_as_before(self):
        game = self.start_game((512, 384))
        self.assert_title_at(game, "full screen", 1, place=(0, 0))
        self.quit(game)

    def test_1024_by_768_is_full_screen_at_twice_the_size(self):
        game = self.start_game((1024, 768))
        self.assert_title_at(game, "full screen", 2)
        self.quit(game)

    def check_window_and_full_screen(self, size, scale):
        """A window at scale at the start; full screen at the same scale after
        Alt+Enter, and the window back after Alt+Enter again."""
        game = self.start_game(size)
        self.assert_title_at(game, "window", scale)
        for kind in ("full screen", "window"):
            game.point_at_picture()
            game.key_with("alt", "Return")
            self.assert_title_at(game, kind, scale)
        self.quit(game)

    def test_1920_by_1080_is_a_window_at_twice_the_size_and_full_screen_after_alt_enter(self):
        self.check_window_and_full_screen((1920, 1080), 2)

    def test_1920_by_1440_is_a_window_at_three_times_the_size_and_full_screen_after_alt_enter(self):
        self.check_window_and_full_screen((1920, 1440), 3)

    def test_a_picture_uncovered_comes_back_whole(self):
        game = self.start_game((1920, 1080))
        where = self.assert_title_at(game, "window", 2)
        # Half the picture and a strip beyond its edge, in white.
        x, y = where[0] - 40, where[1] + 100
        w, h = FRAME_W + 40, FRAME_H
        white = (255, 255, 255)
        with harness.XConnection(game.display) as conn:
            cover = conn.cover(x, y, w, h)
            game.wait_for_screenshot(lambda shot: shot.crop(x, y, w, h).colors() == {white: w * h},
                                     what="the white window over the picture")
            conn.destroy(cover)
        wait_until(lambda: game.frame(where).rgb == self.reference.rgb, harness.WAIT,
                   "the title whole again", interval=0.1)
        self.quit(game)


if __name__ == "__main__":
    unittest.main(verbosity=2)
