"""A logout, `kill` or Ctrl+C ends the game as its close button does.

Twenty runs, each ended by SIGTERM, SIGHUP or SIGINT at a random moment of
one of five situations: the title screen, a level in play, the paused game,
full screen, and in the middle of Alt+Enter.  Half of them on a 1920 by 1080
desktop with openbox (its full screen is a window openbox keeps), half on a
bare 1024 by 768 X server (the library's own full screen, which grabs the
keyboard).  Every run must end with status 0, as through the close button:
no abort, no core, no sanitizer or assertion report, and log.txt made of
whole records only.
"""

import os
import random
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import logcheck  # noqa: E402
from harness import Game, wait_until  # noqa: E402

RUNS = 20
MOMENTS = ("title", "level", "paused", "full screen", "during Alt+Enter")
SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
DESKTOPS = (((1920, 1080), True), ((1024, 768), False))  # (size, window manager)
EXIT_TIMEOUT = 20
REPORTS = ("AddressSanitizer", "runtime error", "Assertion", "LeakSanitizer")


def bring_about(game, moment, rng):
    """Gets the game to the moment; for Alt+Enter, sends the keys and returns
    while the display may still be changing."""
    title = game.steady_frame()
    if moment in ("level", "paused"):
        game.point_at_picture()
        game.key("space")
        wait_until(lambda: game.frame().rgb != title.rgb, harness.WAIT, "a level")
        if moment == "paused":
            game.key("space")
            wait_until(lambda: harness.pause_overlay_shown(game.frame()), harness.WAIT, "pause")
    elif moment in ("full screen", "during Alt+Enter"):
        game.point_at_picture()
        full = game.full_screen()
        # Alt stays down until the game has looked at it (see Game.key_with).
        game._run("xdotool", "keydown", "alt", "key", "Return")
        if moment == "during Alt+Enter":
            time.sleep(rng.uniform(0, 0.15))
            return
        wait_until(lambda: game.full_screen() != full, harness.WAIT, "the other display")
        game._run("xdotool", "keyup", "alt")
    time.sleep(rng.uniform(0, 0.5))  # anywhere in the moment


class SignalsTest(unittest.TestCase):
    def test_twenty_signals_end_the_game_like_the_close_button(self):
        seed = int(os.environ.get("ZORV_SIGNAL_SEED", time.time()))
        rng = random.Random(seed)
        print("seed %d (ZORV_SIGNAL_SEED)" % seed)
        segments = logcheck.read_segments(os.path.join(
            os.environ.get("ZORV_SOURCE_DIR") or os.getcwd(), "data"))
        outcomes = []
        run = 0
        for size, window_manager in DESKTOPS:
            game = Game(screen_size=size, window_manager=window_manager)
            self.addCleanup(game.stop)
            for i in range(RUNS // len(DESKTOPS)):
                moment, sig = MOMENTS[run % len(MOMENTS)], SIGNALS[run % len(SIGNALS)]
                run += 1
                game.run_again() if game.process else game.start()
                game.wait_for_picture()
                started = time.monotonic()
                bring_about(game, moment, rng)
                game.process.send_signal(sig)
                status = game.wait_for_exit(EXIT_TIMEOUT)
                game._run("xdotool", "keyup", "alt")
                reports = [l for l in game.stderr_text().splitlines()
                           if any(r in l for r in REPORTS)] + game.fatal_lines()
                try:
                    logcheck.parse(game.log_text() or "", segments)
                    log = "whole"
                except logcheck.LogError as e:
                    log = str(e)
                outcome = (moment, signal.Signals(sig).name, status, log, reports)
                print("%-3d %dx%d %-16s %-7s status %s, log %s (%.1f s)" % (
                    (run,) + size + outcome[:4] + (time.monotonic() - started,)))
                outcomes.append(outcome)
        bad = [o for o in outcomes if o[2] != 0 or o[3] != "whole" or o[4]]
        self.assertEqual(bad, [], "runs that did not end cleanly (seed %d)" % seed)
        self.assertEqual(len(outcomes), RUNS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
