"""A game library whose X driver keeps its record of windows otherwise than
this game was built to read (another build of the library, other options):
the game finds out at start-up, says so in one line on standard error, and
shows its title at the frame's own size through the library's documented
calls alone; Alt+Enter and the close button still work.

The game under test is a build of it that reads the record as a library
built without the XF86VidMode extension would lay it out (the fields at its
end one pointer earlier).  The ordinary build says nothing of the kind: the
other tests find no line of the game's on standard error.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FRAME_H, FRAME_W, TITLE, Game, Place, wait_until  # noqa: E402
from test_title import title_reference  # noqa: E402

EXIT_TIMEOUT = 20
SCREEN = (1024, 768)
CENTRED = Place((SCREEN[0] - FRAME_W) // 2, (SCREEN[1] - FRAME_H) // 2, 1)


class LibraryInsidesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()
        cls.binary = os.environ.get("ZORV_OTHER_LAYOUT_BINARY") or os.path.join(
            os.environ.get("ZORV_BUILD_DIR", "build"), "zorv-tivorak-other-layout")

    def title_at(self, game, place, what):
        wait_until(lambda: game.frame(place).rgb == self.reference.rgb, harness.WAIT,
                   "the title at %s, %s" % (place, what), interval=0.2)

    def test_a_record_laid_out_otherwise_is_refused_and_the_game_runs_at_its_own_size(self):
        for window_manager in (True, False):
            with self.subTest(window_manager=window_manager):
                game = Game(binary=self.binary, screen_size=SCREEN,
                            window_manager=window_manager)
                self.addCleanup(game.stop)
                game.start()
                self.title_at(game, CENTRED, "at the start")
                for _ in range(2):  # a window and back, both at the frame's size
                    place = game.wait_for_picture()
                    game.point_at_picture()
                    game.key_with("alt", "Return", hold=0.3)
                    place = game.wait_for_picture_elsewhere(place)
                    self.assertEqual(place.scale, 1)
                    self.title_at(game, place, "after Alt+Enter")
                game.close_window()
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
                lines = game.fatal_lines()
                self.assertEqual(len(lines), 1, game.stderr_text())
                self.assertTrue(lines[0].startswith(
                    TITLE + ": the game library's X driver is not the one this game was "
                    "built for"), lines)
                game.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
