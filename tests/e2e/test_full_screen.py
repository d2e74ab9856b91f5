"""Full screen and back with Alt+Enter, as often as a player likes, without the
game pausing by itself; full screen that the window manager knows.

With openbox, which keeps windows full screen (_NET_SUPPORTED lists
_NET_WM_STATE_FULLSCREEN), the game's full screen is its own managed window:
listed in _NET_CLIENT_LIST, in _NET_WM_STATE_FULLSCREEN, the picture enlarged
twice and centred on black.  Alt+Tab to another program pauses the game;
Alt+Tab back and Space resume it.  Without a window manager the library's own
full screen, which grabs the keyboard, is used.  Either way twenty switches
each way leave the game running: the title screen on every switch, never the
pause overlay.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BLACK, FRAME_H, FRAME_W, Game, Place, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

SCREEN = (1920, 1080)
# A 2x window in the middle of the screen; full screen puts the 2x picture
# in the same place.
PLACE = Place((SCREEN[0] - 2 * FRAME_W) // 2, (SCREEN[1] - 2 * FRAME_H) // 2, 2)
TOGGLES = 20
# Long enough for a late switch-out to have shown as a pause: only used to
# show that something did NOT happen.
SETTLE = 1.0
EXIT_TIMEOUT = 20


class FullScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def start_game(self, window_manager):
        game = Game(screen_size=SCREEN, window_manager=window_manager)
        self.addCleanup(game.stop)
        game.start()
        return game

    def shown(self, game):
        """"title" or "paused" once the title screen is on view at PLACE,
        with or without the pause overlay."""
        frame = game.frame(PLACE)
        if frame.rgb == self.reference.rgb:
            return "title"
        if harness.pause_overlay_shown(frame):
            return "paused"
        return None

    def wm_state(self, game, window):
        """The atoms of the window's _NET_WM_STATE, by name, and whether the
        window manager lists the window in _NET_CLIENT_LIST."""
        with game._x() as x:
            state = x.property(window, "_NET_WM_STATE")
            clients = x.property(x.root, "_NET_CLIENT_LIST")
            names = {x.atom_name(a) for a in state[1]} if state else set()
        return names, bool(clients) and window in clients[1]

    def switch(self, game, kind, window):
        """Alt+Enter, and what the screen shows once the display is of the
        other kind."""
        if window is None:  # no window manager: the keyboard follows the pointer
            game.point_at_picture()
        game.key_with("alt", "Return", hold=0.3)
        wait_until(lambda: game.full_screen() == (kind == "full screen"), harness.WAIT, kind)
        if window is not None:
            want = {"_NET_WM_STATE_FULLSCREEN"} if kind == "full screen" else set()
            wait_until(lambda: self.wm_state(game, window)[0] & {"_NET_WM_STATE_FULLSCREEN"}
                       == want, harness.WAIT, "_NET_WM_STATE of the %s" % kind)
            self.assertTrue(self.wm_state(game, window)[1], "not in _NET_CLIENT_LIST")
        return wait_until(lambda: self.shown(game), harness.WAIT, "the title, %s" % kind,
                          interval=0.1)

    def toggle_many_times(self, window_manager):
        game = self.start_game(window_manager)
        # (A window manager may show the window elsewhere first, for as long
        # as it takes the game to move it.)
        wait_until(lambda: self.shown(game) == "title", harness.WAIT, "the title")
        window = game.find_window() if window_manager else None
        started = time.monotonic()
        paused = []
        for i in range(TOGGLES):
            for kind in ("full screen", "window"):
                if self.switch(game, kind, window) == "paused":
                    paused.append("%d %s" % (i + 1, kind))
                    game.key("Escape")
                    wait_until(lambda: self.shown(game) == "title", harness.WAIT, "no pause")
        time.sleep(SETTLE)
        if self.shown(game) != "title":
            paused.append("afterwards")
        print("%d switches each way in %.1f s" % (TOGGLES, time.monotonic() - started))
        self.assertEqual(paused, [], "switches after which the game was paused")
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())

    def test_twenty_switches_each_way_with_a_window_manager(self):
        self.toggle_many_times(window_manager=True)

    def test_twenty_switches_each_way_without_a_window_manager(self):
        self.toggle_many_times(window_manager=False)

    def test_alt_tab_away_pauses_and_space_after_coming_back_resumes(self):
        game = self.start_game(window_manager=True)
        wait_until(lambda: self.shown(game) == "title", harness.WAIT, "the title")
        window = game.find_window()
        self.assertEqual(self.switch(game, "full screen", window), "title")
        # Black all round the picture.
        root = game.screenshot()
        x0, y0 = PLACE
        for name, (bx, by, bw, bh) in (("above", (0, 0, SCREEN[0], y0)),
                                       ("left", (0, y0, x0, 2 * FRAME_H))):
            self.assertEqual(set(root.crop(bx, by, bw, bh).colors()), {BLACK}, name)

        with game._x() as other:
            # A program that opens a window takes the focus.
            other.open_window("another program")
            wait_until(lambda: self.shown(game) == "paused", harness.WAIT, "the pause")
            for _ in range(2):
                game.key("alt+Tab")  # back to the game, still paused
                wait_until(lambda: self.active(game) == window, harness.WAIT, "the game active")
                self.assertEqual(self.shown(game), "paused")
                game.key("space")
                wait_until(lambda: self.shown(game) == "title", harness.WAIT, "resumed")
                game.key("alt+Tab")  # away again
                wait_until(lambda: self.shown(game) == "paused", harness.WAIT, "paused again")
            self.assertIn("_NET_WM_STATE_FULLSCREEN", self.wm_state(game, window)[0])
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())

    def active(self, game):
        with game._x() as x:
            active = x.property(x.root, "_NET_ACTIVE_WINDOW")
        return active[1][0] if active and active[1] else None


if __name__ == "__main__":
    unittest.main(verbosity=2)
