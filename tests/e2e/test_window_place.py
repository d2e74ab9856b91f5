"""Where the game's window goes when it leaves full screen: back where the
player had it, and never partly off its monitor.

- 1920 by 1080, with openbox and without a window manager: the player moves
  the 2x window; Alt+Enter (full screen) and Alt+Enter again bring it back to
  that place.  Moved partly past the right edge, it comes back moved the
  least to lie on the screen, openbox's frame included.
- 512 by 384 with openbox: the game starts full screen; Alt+Enter gives a
  window of the screen's size at +0+0, the whole picture on the screen (the
  window manager's frame, for which there is no room, left off), twice.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FRAME_H, FRAME_W, Game, Place, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

EXIT_TIMEOUT = 20


class WindowPlaceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def start(self, size, window_manager):
        game = Game(screen_size=size, window_manager=window_manager)
        self.addCleanup(game.stop)
        game.start()
        return game

    def window_area(self, game):
        """(x, y, w, h) of the game's window on view."""
        r = game._run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % harness.TITLE)
        ids = [int(i) for i in r.stdout.split()]
        with game._x() as x:
            for w, wx, wy, ww, wh in x.viewable_windows():
                if w in ids:
                    return wx, wy, ww, wh
        return None

    def frame_extents(self, game):
        """(left, right, top, bottom) of the window manager's frame."""
        with game._x() as x:
            found = x.property(game.find_window(), "_NET_FRAME_EXTENTS")
        return tuple(found[1]) if found else (0, 0, 0, 0)

    def title_at(self, game, place, what):
        def shown():
            return game.frame(place).rgb == self.reference.rgb
        wait_until(shown, harness.WAIT, "the title at %s, %s" % (place, what), interval=0.2)

    def wm_full_screen(self, game):
        """Whether the window manager keeps the game's window full screen."""
        with game._x() as x:
            state = x.property(game.find_window(), "_NET_WM_STATE")
            return bool(state) and "_NET_WM_STATE_FULLSCREEN" in {x.atom_name(a)
                                                                   for a in state[1]}

    def toggle(self, game, full, is_full=None):
        """Alt+Enter, and a wait until the display is full screen (full) or
        a window, as is_full(game) tells (by default: whether a window of
        the game covers the screen)."""
        if not full:
            game.point_at_picture()  # without a window manager the keys follow the pointer
        game.key_with("alt", "Return", hold=0.3)
        is_full = is_full or (lambda g: g.full_screen())
        wait_until(lambda: is_full(game) == full, harness.WAIT,
                   "full screen" if full else "a window")

    def check_back_where_it_was(self, window_manager):
        size = (1920, 1080)
        game = self.start(size, window_manager)
        game.wait_for_picture()
        window = game.find_window()
        for wanted in ((100, 120), (1500, 200)):
            with game._x() as x:
                x.move(window, *wanted)
            wait_until(lambda: self.window_area(game)[:2] == wanted, harness.WAIT,
                       "the window moved to %s" % (wanted,))
            if wanted[0] + 2 * FRAME_W <= size[0]:  # else partly off the screen
                self.title_at(game, Place(wanted[0], wanted[1], 2), "moved")
            # Without a window manager the keys go where the pointer is.
            game._run("xdotool", "mousemove", "--sync", str(wanted[0] + 50), str(wanted[1] + 50))
            self.toggle(game, True)
            self.toggle(game, False)
            left, right, top, bottom = self.frame_extents(game)
            # Where the whole window and its frame lie on the screen, nearest to
            # where the player had it.
            x0 = min(max(wanted[0], left), size[0] - right - 2 * FRAME_W)
            y0 = min(max(wanted[1], top), size[1] - bottom - 2 * FRAME_H)
            wait_until(lambda: self.window_area(game) == (x0, y0, 2 * FRAME_W, 2 * FRAME_H),
                       harness.WAIT, "the window back at %s" % ((x0, y0),))
            self.title_at(game, Place(x0, y0, 2), "back")
            print("%s: moved to %s, back at %s" % (
                "openbox" if window_manager else "no window manager", wanted, (x0, y0)))
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())

    def test_back_where_it_was_with_openbox(self):
        self.check_back_where_it_was(True)

    def test_back_where_it_was_without_a_window_manager(self):
        self.check_back_where_it_was(False)

    def test_a_window_the_size_of_the_screen_lies_on_it_whole(self):
        game = self.start((512, 384), True)
        self.title_at(game, Place(0, 0, 1), "full screen")
        wait_until(lambda: self.wm_full_screen(game), harness.WAIT, "full screen")
        for _ in range(2):
            self.toggle(game, False, self.wm_full_screen)
            wait_until(lambda: self.window_area(game) == (0, 0, FRAME_W, FRAME_H), harness.WAIT,
                       "the window at +0+0")
            self.title_at(game, Place(0, 0, 1), "a window")
            self.toggle(game, True, self.wm_full_screen)
            self.title_at(game, Place(0, 0, 1), "full screen")
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
