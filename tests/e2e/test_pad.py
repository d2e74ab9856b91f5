"""Playing with a gamepad, through the game library's real joystick driver and
a fake pad (gamepad.py): Start on the title starts a level, Start pauses and
resumes (held, it does not repeat), Y throws an acorn up, LB, RB and the
D-pad move the train's turn lamp, Back goes to the title and Back again
quits with status 0.  A pad pulled out while a button is held leaves the
game to the keyboard, and not paused for ever.  Without a pad, and with one
the library refuses, the game starts and plays as it always did."""

import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gamepad import BACK, FULL, LB, RB, START, Y, FakePad  # noqa: E402
from harness import Game, pause_overlay_shown, wait_until  # noqa: E402
from test_acorns import acorn_template, find_acorns  # noqa: E402
from test_play import is_game_screen, wait_for_motion  # noqa: E402
from test_title import title_reference  # noqa: E402

DATA = os.path.join(os.environ.get("ZORV_SOURCE_DIR") or os.getcwd(), "data")
TRAIN = (244, 180)  # the train's place in the frame, whatever it does
TILE = 24
# An acorn thrown up starts at least this far above the train, whatever the
# train's heading and sub-step, and then stays there or climbs.
UP_AT_LEAST = 15
# Long enough for a repeat that should not come to have shown: used only to
# show that something did NOT happen.
SETTLE = 1.0
PRESSES = 30


def bmp_pixels(path):
    """(x, y, rgb) of every pixel but the mask colour (index 0) of an 8-bit BMP."""
    with open(path, "rb") as f:
        d = f.read()
    offset, = struct.unpack_from("<I", d, 10)
    header, = struct.unpack_from("<I", d, 14)
    w, h, _, bpp, compression = struct.unpack_from("<iiHHI", d, 18)
    assert (bpp, compression) == (8, 0), path + ": not an uncompressed 8-bit BMP"
    palette = [tuple(d[14 + header + 4 * i:14 + header + 4 * i + 3][::-1]) for i in range(256)]
    stride = (w + 3) // 4 * 4
    pixels = []
    for row in range(h):
        y = h - 1 - row  # bottom-up
        for x in range(w):
            index = d[offset + row * stride + x]
            if index:
                pixels.append((x, y, palette[index]))
    return pixels


def train_sprites():
    """{name: pixels} of the sixteen train pictures (eight headings, the
    left or the right lamp lit); the last letter of the name is the lamp."""
    return {name: bmp_pixels(os.path.join(DATA, name)) for name in sorted(os.listdir(DATA))
            if name.startswith("T") and name.endswith(".bmp") and not name.startswith("T__")}


def lamp(frame, sprites):
    """"l" or "r": the lamp lit on the train in the frame; None when no
    train picture is there whole (a squirrel over it, the wreck)."""
    x0, y0 = TRAIN
    for name, pixels in sprites.items():
        if all(frame.pixel(x0 + x, y0 + y) == c for x, y, c in pixels):
            return name[-5]
    return None


def thrown_up(frame, template):
    """An acorn above the train, in its column."""
    return [(x, y) for x, y in find_acorns(frame, template)
            if abs(x - TRAIN[0]) <= TILE // 2 and y <= TRAIN[1] - UP_AT_LEAST]


def game_screen(game):
    frame = game.frame()
    return frame if is_game_screen(frame) else None


def paused(game):
    return pause_overlay_shown(game.frame())


class PadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.title = title_reference()

    def start(self, pad=None, **options):
        """The game, with the pad plugged in when given; waits for the title."""
        game = Game(env=pad.env() if pad else None, **options)
        self.addCleanup(game.stop)
        if pad:
            self.addCleanup(pad.close)
        game.start()
        game.wait_for_picture()
        game.wait_for_frame(lambda f: f.rgb == self.title.rgb, what="the title screen")
        return game

    def turn_lamp(self, game, sprites, hold, want):
        """Holds a control until the lamp shows want; a wrecked train
        refuses turns, so it may have to be pressed again."""
        for _ in range(PRESSES):
            try:
                hold(lambda: lamp(game.frame(), sprites) == want, 2, "the %s lamp" % want)
                return
            except TimeoutError:
                continue
        self.fail("the lamp never showed %r" % want)

    def test_playing_with_the_pad(self):
        pad = FakePad()
        game = self.start(pad, window_manager=True)

        # Start on the title: a level.
        first = pad.hold(START, lambda: game_screen(game), 10, "the game screen")
        wait_for_motion(game, None)

        # Start pauses; held, it does not resume or pause again.
        pad.press(START)
        wait_until(lambda: paused(game), 10, "the pause", interval=0.1)
        held = game.steady_frame()
        time.sleep(SETTLE)
        self.assertEqual(game.frame().rgb, held.rgb, "the game moved while Start was held")
        pad.release(START)
        time.sleep(SETTLE)
        self.assertTrue(paused(game), "letting go of Start resumed the game")
        # Start again: on we go.
        pad.hold(START, lambda: not paused(game), 10, "the pause to end")
        wait_for_motion(game, None)

        # Y throws an acorn up (the train throws once per tile, and one thrown
        # into track vanishes at once: press until one is seen).
        template = acorn_template(first)
        seen = None
        for _ in range(PRESSES):
            try:
                seen = pad.hold(Y, lambda: thrown_up(game.frame(), template), 1,
                                "an acorn above the train")
                break
            except TimeoutError:
                continue
        self.assertTrue(seen, "no acorn seen after %d presses of Y" % PRESSES)
        print("acorn thrown up seen at", seen)

        # The bumpers and the D-pad move the turn lamp.
        sprites = train_sprites()
        self.assertEqual(len(sprites), 16)
        self.turn_lamp(game, sprites, lambda *until: pad.hold(RB, *until), "r")
        self.turn_lamp(game, sprites, lambda *until: pad.hold(LB, *until), "l")
        self.turn_lamp(game, sprites, lambda *until: pad.hold_dpad(FULL, *until), "r")
        self.turn_lamp(game, sprites, lambda *until: pad.hold_dpad(-FULL, *until), "l")

        # Back: the title; Back again: the end.
        pad.hold(BACK, lambda: game.frame().rgb == self.title.rgb, 10, "the title screen")
        pad.press(BACK)  # read, and then nothing more is
        self.assertEqual(game.wait_for_exit(10), 0)
        self.assertEqual(game.fatal_lines(), [], game.stderr_text())

    def test_pad_pulled_out_with_start_held(self):
        pad = FakePad()
        game = self.start(pad)
        pad.hold(START, lambda: game_screen(game), 10, "the game screen")
        pad.press(START)
        wait_until(lambda: paused(game), 10, "the pause", interval=0.1)
        pad.close()

        # The keyboard resumes; the Start the pad left held does not pause
        # the game again, and the game runs on.
        game.key("space")
        wait_until(lambda: not paused(game), 10, "the pause to end", interval=0.1)
        wait_for_motion(game, None)
        time.sleep(SETTLE)
        self.assertFalse(paused(game), "paused again by a pad that is gone")
        self.quit_with_keys(game)

    def quit_with_keys(self, game):
        """Escape to the title, Escape to the end."""
        wait_for_motion(game, None)
        game.key("Escape")
        game.wait_for_frame(lambda f: f.rgb == self.title.rgb, 10, "the title screen")
        game.key("Escape")
        self.assertEqual(game.wait_for_exit(10), 0)
        self.assertEqual(game.fatal_lines(), [], game.stderr_text())

    def check_plays_with_keys(self, game):
        self.assertFalse(paused(game))
        for _ in range(5):  # the first key may come before the game reads keys
            game.key("space")
            try:
                wait_until(lambda: game_screen(game), 5, "the game screen", interval=0.1)
                break
            except TimeoutError:
                continue
        self.quit_with_keys(game)
        self.assertNotIn("joystick", game.stderr_text().lower())

    def test_without_a_pad_the_game_starts_as_before(self):
        self.check_plays_with_keys(self.start())

    def test_a_pad_the_library_refuses_is_no_pad(self):
        pad = FakePad()
        game = Game(env=pad.env(FAKEPAD_FAIL="version"))
        self.addCleanup(game.stop)
        self.addCleanup(pad.close)
        game.start()
        game.wait_for_picture()
        game.wait_for_frame(lambda f: f.rgb == self.title.rgb, what="the title screen")
        # The game opened the pad and gave it up: Start is never read.
        pad.button(START, True, wait=False)
        pad.button(START, False, wait=False)
        time.sleep(SETTLE)
        self.assertGreater(pad.unread(), 0)
        self.assertEqual(game.frame().rgb, self.title.rgb)
        self.check_plays_with_keys(game)


if __name__ == "__main__":
    unittest.main(verbosity=2)
