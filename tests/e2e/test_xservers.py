"""The title on every kind of X server, never a black screen.

On a 1024 by 768 screen the game shows its title full screen, enlarged twice
where the X server can enlarge it (RENDER, a true-colour visual), else at the
frame's own size through the game library, centred.  Each case checks the
picture against the one the game's drawing code paints (framedump), to the
colour precision of the server's pixels, and that the game then ends through
its close button with status 0 and no X error.

  as another user        Xvfb run as nobody (a server started as a service or
                         for another user), the game on the local socket: its
                         shared memory must be attachable by that server.
  segment not handed     the same, where the game cannot hand its shared
                         memory to the server's user: the server refuses to
                         attach it, and the game puts the frames into the
                         pixmap as plain images instead.
  picture refused        the server refuses the frame's RENDER picture: the
                         game falls back to the library's own display.
  without RENDER, without MIT-SHM, depths 8, 16 and 24, and over TCP (no
  shared memory).
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FRAME_H, FRAME_W, Game  # noqa: E402
from test_title import title_reference  # noqa: E402

EXIT_TIMEOUT = 20
SCREEN = (1024, 768)

# name: (Game options, faults preloaded (XFAULTS), bits a colour channel keeps
#        (red, green, blue), the picture's scale)
CASES = {
    "as another user": (dict(server={"user": "nobody"}, window_manager=True), None, (8, 8, 8), 2),
    "as another user, the segment not handed over": (
        dict(server={"user": "nobody"}), "keep-segment", (8, 8, 8), 2),
    "the frame's picture refused": (dict(window_manager=True), "refuse-picture", (8, 8, 8), 1),
    "without RENDER": (dict(server={"without": ["RENDER"]}), None, (8, 8, 8), 1),
    "without MIT-SHM": (dict(server={"without": ["MIT-SHM"]}, window_manager=True), None,
                        (8, 8, 8), 2),
    "8 bits a pixel": (dict(server={"depth": 8}, window_manager=True), None, (6, 6, 6), 1),
    "16 bits a pixel": (dict(server={"depth": 16}), None, (5, 6, 5), 2),
    "24 bits a pixel": (dict(server={"depth": 24}, window_manager=True), None, (8, 8, 8), 2),
    "over TCP": (dict(over_tcp=True), None, (8, 8, 8), 2),
}


def kept_bits(picture, bits):
    """The picture with each channel cut to the bits a server keeps of it."""
    rgb = bytearray(picture.rgb)
    for c, b in enumerate(bits):
        mask = (0xFF << (8 - b)) & 0xFF
        rgb[c::3] = bytes(v & mask for v in rgb[c::3])
    return bytes(rgb)


class XServersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.reference = title_reference()

    def check(self, name):
        options, faults, bits, scale = CASES[name]
        env = {}
        if faults:
            binary = os.environ["ZORV_BINARY"]
            env = {"LD_PRELOAD": harness.preload(binary, os.environ["ZORV_XFAULTS"]),
                   "XFAULTS": faults}
        game = Game(screen_size=SCREEN, env=env, **options)
        self.addCleanup(game.stop)
        game.start()
        expected = kept_bits(self.reference, bits)

        where, _ = game.wait_for_shown_frame(lambda f: kept_bits(f, bits) == expected,
                                             what="the title, %s" % name)
        self.assertEqual(where.scale, scale)
        self.assertEqual(tuple(where), ((SCREEN[0] - scale * FRAME_W) // 2,
                                        (SCREEN[1] - scale * FRAME_H) // 2))
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        errors = [l for l in game.stderr_text().splitlines()
                  if "X Error" in l or l.startswith(harness.TITLE + ":")]
        self.assertEqual(errors, [])
        game.stop()

    def test_every_server(self):
        for name in CASES:
            with self.subTest(name):
                self.check(name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
