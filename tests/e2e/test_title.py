"""The first picture of the real window is the title screen: pixel for pixel
what the game's own drawing code paints into a memory page (the framedump
tool), in the colours of the library's default palette, and with the words
where the layout puts them.
"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FRAME_H, FRAME_ORIGIN, FRAME_W, Game  # noqa: E402

# Default palette entries as they arrive on a 24-bit screen.
BLACK = (0, 0, 0)
LIGHT_GREY = (170, 170, 170)   # index 7: the legend
LIGHT_GREEN = (85, 255, 85)    # index 10: the name
LIGHT_CYAN = (85, 255, 255)    # index 11: the prompt

EXIT_TIMEOUT = 15


def title_reference():
    """The title screen as framedump paints it."""
    tool = os.path.join(os.environ.get("ZORV_BUILD_DIR", "build"), "framedump")
    with tempfile.TemporaryDirectory(prefix="zorv-title-") as tmp:
        out = os.path.join(tmp, "title.ppm")
        subprocess.run([tool, out], check=True, timeout=60)
        with open(out, "rb") as f:
            return harness.parse_ppm(f.read())


def blank(frame):
    """One colour all over: the window before the game's first picture (the
    window system shows it grey for a moment, then it is cleared to black)."""
    return len(frame.colors()) == 1


class TitleTest(unittest.TestCase):
    def assert_title_layout(self, picture):
        """What the title screen is, independent of any drawing code: the
        name in enlarged glyphs centred on x 256 from y 68, five legend lines
        of 19 glyphs from x 28, the prompt in the small font at y 308."""
        self.assertEqual(set(picture.colors()), {BLACK, LIGHT_GREEN, LIGHT_GREY, LIGHT_CYAN})
        x0, y0, x1, y1 = picture.bbox(LIGHT_GREEN)
        self.assertTrue(112 <= x0 < 112 + 24 and 400 - 24 < x1 <= 400, (x0, x1))
        self.assertTrue(68 <= y0 and y1 <= 68 + 24, (y0, y1))
        x0, y0, x1, y1 = picture.bbox(LIGHT_GREY)
        self.assertTrue(28 <= x0 < 28 + 24 and 28 + 19 * 24 - 24 < x1 <= 28 + 19 * 24, (x0, x1))
        self.assertTrue(140 <= y0 < 140 + 24 and 236 < y1 <= 236 + 24, (y0, y1))
        x0, y0, x1, y1 = picture.bbox(LIGHT_CYAN)
        self.assertTrue(148 + 3 * 8 <= x0 and x1 <= 364 - 3 * 8, (x0, x1))  # 27 characters
        self.assertTrue(308 <= y0 and y1 <= 316, (y0, y1))

    def test_first_picture_is_the_title_screen(self):
        expected = title_reference()
        self.assertEqual((expected.width, expected.height), (FRAME_W, FRAME_H))
        self.assert_title_layout(expected)

        game = Game()
        self.addCleanup(game.stop)
        game.start()
        game.wait_for_picture()

        # The first picture may still be arriving on the screen: each pixel
        # is the title screen's or still the blank window's.
        blanks = []

        def picture(frame):
            if blank(frame):
                blanks.append(frame.pixel(0, 0))
                return False
            return True
        first = game.wait_for_frame(picture, what="a picture")
        before = blanks[-1] if blanks else BLACK
        stray = [(x, y) for y in range(FRAME_H) for x in range(FRAME_W)
                 if first.pixel(x, y) not in (before, expected.pixel(x, y))]
        self.assertEqual(stray[:5], [], "pixels of something other than the title screen")

        shown = game.steady_frame()
        if shown.rgb != expected.rgb:
            box, colors = harness.changes(expected, shown)
            self.fail("title screen differs from the drawing code's in %s: %s" % (box, colors))
        self.assert_title_layout(shown)
        # Full screen: the picture in the middle of the root (for a moment
        # at the start the window may still stand at the corner).
        harness.wait_until(lambda: game.wait_for_picture() == FRAME_ORIGIN, 10,
                           "the picture at %s" % (FRAME_ORIGIN,))

        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())


if __name__ == "__main__":
    unittest.main()
