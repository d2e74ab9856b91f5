"""The game's window is its own to lose, and tells a desktop whose it is.

- Another program destroys the window (xdotool windowclose, which destroys it
  rather than asking it to close): the game ends as through its close button,
  with status 0, no X error and a log.txt of whole records.  With openbox (a
  2x window on 1920 by 1080) and on a bare X server (the library's own full
  screen on 1024 by 768, whose window is the one on view), each during a
  level.
- The X server goes away during a level: one line "Zorv Tivorak: the X
  display :N was closed" on standard error, status 1, log.txt whole.
- The window carries _NET_WM_PID and WM_CLIENT_MACHINE, lists _NET_WM_PING in
  WM_PROTOCOLS beside WM_DELETE_WINDOW, and answers a ping on the root window
  as a window manager expects; while paused too.
"""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import logcheck  # noqa: E402
from harness import TITLE, Game, wait_until  # noqa: E402

EXIT_TIMEOUT = 20
DESKTOPS = {"openbox": ((1920, 1080), True), "bare X": ((1024, 768), False)}


class WindowOwnedTest(unittest.TestCase):
    def start_level(self, size, window_manager):
        """A game in the middle of its first level (whose record is in
        log.txt by then)."""
        game = Game(screen_size=size, window_manager=window_manager)
        self.addCleanup(game.stop)
        game.start()
        title = game.steady_frame()
        game.point_at_picture()
        game.key("space")
        game.wait_for_frame(lambda f: f.rgb != title.rgb, what="a level")
        wait_until(game.log_text, harness.WAIT, "the level's record in log.txt")
        return game

    def assert_log_whole(self, game):
        segments = logcheck.read_segments(os.path.join(game.workdir, "data"))
        records = logcheck.parse(game.log_text() or "", segments)
        self.assertGreaterEqual(len(logcheck.levels(records)), 1)

    def viewable_game_window(self, game):
        r = game._run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE)
        ids = [int(i) for i in r.stdout.split()]
        self.assertEqual(len(ids), 1, "the game's windows on view: %s" % ids)
        return ids[0]

    def test_a_window_destroyed_by_another_program_ends_the_game_like_its_close_button(self):
        for name, (size, window_manager) in DESKTOPS.items():
            with self.subTest(name):
                game = self.start_level(size, window_manager)
                window = self.viewable_game_window(game)
                r = game._run("xdotool", "windowclose", str(window))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
                self.assertEqual([l for l in game.stderr_text().splitlines()
                                  if "X Error" in l or l.startswith(TITLE + ":")], [])
                self.assert_log_whole(game)
                game.stop()

    def test_the_x_server_going_away_ends_the_game_with_one_line_and_status_1(self):
        game = self.start_level((1920, 1080), True)
        display = game.display
        game.screen.stop()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1)
        # The game's own line, and none of Xlib's ("XIO: fatal IO error ...").
        lines = [l for l in game.stderr_text().splitlines()
                 if l.startswith(TITLE + ":") or "XIO" in l or "X Error" in l]
        self.assertEqual(lines, ["%s: the X display %s was closed" % (TITLE, display)])
        self.assert_log_whole(game)

    def test_the_window_names_its_process_and_answers_pings(self):
        game = Game(screen_size=(1920, 1080), window_manager=True)
        self.addCleanup(game.stop)
        game.start()
        game.wait_for_picture()
        window = game.find_window()
        with game._x() as x:
            self.assertEqual(x.property(window, "_NET_WM_PID"), ("CARDINAL", [game.process.pid]))
            kind, machine = x.property(window, "WM_CLIENT_MACHINE")
            self.assertEqual(machine.decode(), socket.gethostname())
            kind, protocols = x.property(window, "WM_PROTOCOLS")
            self.assertEqual({x.atom_name(a) for a in protocols},
                             {"WM_DELETE_WINDOW", "_NET_WM_PING"})
        with game._x() as x:
            x.watch_root_messages()
            for stamp, pause in ((1234, False), (5678, True)):
                if pause:  # the paused game's own loop answers too
                    game.point_at_picture()
                    game.key("space")
                    game.key("space")
                    wait_until(lambda: harness.pause_overlay_shown(game.frame()), harness.WAIT,
                               "the pause")
                x.client_messages()
                x.send_ping(window, stamp)
                want = ("WM_PROTOCOLS", [x.atom("_NET_WM_PING"), stamp, window, 0, 0])

                def answered():
                    return want in x.client_messages()
                wait_until(answered, harness.WAIT, "the answer to ping %d" % stamp)
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
