"""Every way the real game can be made to give up, end to end, and the ways
it must not.

Each fatal case starts the game on a copy of data/ with one thing broken,
makes it meet the fault (at start-up, or with Space on the title screen
when the fault is in the level segments, which are read only when a level
is assembled), and then checks what the player sees: the picture gone, a
message box naming the fault, exit status 1 once the box is closed, and
the same message as one line on standard error.  The quiet cases break
something optional and check that the game plays on without a word.
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import logcheck  # noqa: E402
from harness import TITLE, Game, wait_until  # noqa: E402

EXIT_TIMEOUT = 30
LIGHT_GREEN = (85, 255, 85)  # the train's own dot in the middle of the radar
LIGHT_RED = (255, 85, 85)    # a squirrel up and to the left of the train covers it
RADAR_TRAIN = (473, 247)
# How long one Space press is given to show its effect before it is tried
# again: the first press may come before the game reads its keyboard.
PRESS_WAIT = 6
PRESSES = 5
SEGMENT_TILES = 256


# --- Broken copies of data/ ----------------------------------------------------

def remove(*names):
    def apply(data):
        for name in names:
            os.remove(os.path.join(data, name))
    return apply


def replace(name, content):
    def apply(data):
        with open(os.path.join(data, name), "wb") as f:
            f.write(content)
    return apply


def only_segments(*texts):
    """data/ with exactly these segments, as Seg-1, Seg-2, ..."""
    def apply(data):
        for name in os.listdir(data):
            if re.fullmatch(r"Seg-\d+", name):
                os.remove(os.path.join(data, name))
        for n, text in enumerate(texts, 1):
            with open(os.path.join(data, "Seg-%d" % n), "w") as f:
                f.write(text)
    return apply


def shipped_segment(n):
    with open(os.path.join(source_dir(), "data", "Seg-%d" % n)) as f:
        return f.read()


def rows_of(tiles):
    return "".join(tiles[i:i + 16] + "\n" for i in range(0, len(tiles), 16))


def track_segment(open_tiles):
    """A segment of straight track with a start marker and open_tiles open
    tiles, none of them next to another."""
    tiles = ["-"] * SEGMENT_TILES
    tiles[0] = "$"
    for k in range(open_tiles):
        tiles[34 + 34 * k] = "."  # every other row, every other column
    return rows_of("".join(tiles))


def one_tile_short(text):
    """A segment's text with its last tile character taken away."""
    last = max(text.rfind(c) for c in logcheck.TILES)
    return text[:last] + text[last + 1:]


def source_dir():
    return os.environ.get("ZORV_SOURCE_DIR") or os.getcwd()


# --- What the cases expect -------------------------------------------------------

def exactly(text):
    return re.compile(re.escape(text) + r"\Z")


def log_is_header_only(test, log, message):
    test.assertEqual(log, logcheck.HEADER + "\n")


def log_ends_at_the_short_segment(test, log, message):
    """The header and the one number drawn before the short segment was met;
    the log checker refuses such a record."""
    n = int(re.search(r"Seg-(\d+)\Z", message).group(1))
    test.assertEqual(log, "%s\n%d\n" % (logcheck.HEADER, n))
    with test.assertRaises(logcheck.LogError):
        logcheck.parse(log)


def log_holds_the_named_level(test, log, message):
    """One whole level record, of the segments the message names."""
    records = logcheck.parse(log)
    test.assertEqual(len(records), 1, log)
    named = [int(n) for n in re.findall(r"\d+", message)]
    test.assertEqual(records[0][1], named)


def log_holds_one_level(test, log, message):
    test.assertEqual(len(logcheck.levels(logcheck.parse(log))), 1, log)


# name, data/ broken by, sound captured, met at ("start" or "space"),
# expected message, check of log.txt afterwards.
# Each names the file and its own reason, never a text that an earlier call
# left in the game library (the joystick's, when there is no pad).
FATAL = [
    ("missing sprites", remove("Tlul.bmp", "Ens.bmp", "B.bmp"), False, "start",
     exactly("Cannot load data/Tlul.bmp: No such file or directory"), None),
    ("missing sprite late in the order", remove("B.bmp", "Tr_r.bmp"), False, "start",
     exactly("Cannot load data/Tr_r.bmp: No such file or directory"), None),
    ("missing acorn, the last sprite", remove("B.bmp"), False, "start",
     exactly("Cannot load data/B.bmp: No such file or directory"), None),
    ("missing effect", remove("Stick.wav"), True, "start",
     exactly("Can't load sample data/Stick.wav: No such file or directory"), None),
    ("text for the first effect", replace("Sshoot.wav", b"This is not a sound.\n"), True, "start",
     exactly("Can't load sample data/Sshoot.wav: not a WAV file"), None),
    ("missing module", remove("Music-1.it"), True, "start",
     exactly("File data/Music-1.it: cannot open: No such file or directory"), None),
    ("corrupt module", replace("Music-2.it", b"This is not a module.\n" * 50), True, "start",
     exactly("Cannot load music file data/Music-2.it: not an Impulse Tracker module"), None),
    ("empty module", replace("Music-2.it", b""), True, "start",
     exactly("Cannot load music file data/Music-2.it: the file is empty"), None),
    ("no segments", only_segments(), False, "space",
     exactly("No segments found: data/Seg-1: No such file or directory"), log_is_header_only),
    ("segments too small", lambda d: only_segments(
        *[one_tile_short(shipped_segment(n)) for n in (1, 2, 3)])(d), False, "space",
     re.compile(r"Level segment too small in data/Seg-[123]\Z"), log_ends_at_the_short_segment),
    ("too little open ground", only_segments(track_segment(3)), False, "space",
     exactly("Not enough open ground on this level for 16 squirrels"), log_holds_one_level),
    ("no start marker", lambda d: only_segments(
        *[shipped_segment(n).replace("$", ".") for n in (1, 2, 3)])(d), False, "space",
     re.compile(r"No start marker found in the level made of segments "
                r"[123], [123], [123] and [123]\Z"), log_holds_the_named_level),
]


def game_screen(frame):
    return frame.pixel(*RADAR_TRAIN) in (LIGHT_GREEN, LIGHT_RED)


def title_drawn(frame):
    return len(frame.colors()) > 1 and not game_screen(frame)


class FatalPathsTest(unittest.TestCase):
    def broken_source(self, breaker):
        root = tempfile.mkdtemp(prefix="zorv-fatal-src-")
        self.addCleanup(shutil.rmtree, root, True)
        shutil.copytree(os.path.join(source_dir(), "data"), os.path.join(root, "data"))
        breaker(os.path.join(root, "data"))
        return root

    def start_game(self, **kwargs):
        game = Game(**kwargs)
        self.addCleanup(game.stop)
        game.start()
        return game

    def press_space_until(self, game, done, what):
        """Space on the title screen, again while nothing has come of it."""
        wait_until(lambda: title_drawn(game.frame()), harness.WAIT, "the title screen")
        for _ in range(PRESSES):
            game.key("space")
            try:
                return wait_until(done, PRESS_WAIT, what, interval=0.1)
            except TimeoutError:
                if not game.running():
                    self.fail("the game ended without a message box: " + game.stderr_text())
        self.fail("Space on the title screen never brought " + what)

    def test_fatal_paths(self):
        for name, breaker, sound, trigger, message, log_check in FATAL:
            with self.subTest(name):
                started = time.monotonic()
                game = self.start_game(source_dir=self.broken_source(breaker),
                                       capture_sound=sound)
                if trigger == "space":
                    self.press_space_until(game, game.message_box_text, "a message box")
                box = wait_until(game.message_box_text, harness.WAIT, "a message box")
                # The box waits for the player, over no picture of ours, and
                # says whose message it is.
                self.assertTrue(game.running())
                self.assertEqual(game.picture_windows(), [])
                self.assertEqual(game.message_box_title(), TITLE)
                self.assertEqual(game.dismiss_message_box(), box)
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1, game.stderr_text())

                lines = game.fatal_lines()
                self.assertEqual(len(lines), 1, game.stderr_text())
                said = lines[0][len(TITLE + ": "):]
                self.assertRegex(said, message)
                self.assertEqual(box.rstrip("\n"), said)
                if log_check:
                    log_check(self, game.log_text(), said)
                game.stop()
                print("%-34s %4.1f s  %s" % (name, time.monotonic() - started, said))

    # The line names the display that was tried, or says that none was set.
    def test_without_an_x_server_the_game_says_so_and_ends(self):
        unused = harness.unused_display()
        for display, said in ((None, "no X display could be opened (DISPLAY is not set)"),
                              (unused, 'no X display could be opened at "%s"' % unused)):
            with self.subTest(display=display):
                game = self.start_game(screen=False, env={"DISPLAY": display} if display else {})
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1)
                self.assertEqual(game.stderr_text().splitlines(), [TITLE + ": " + said])
                self.assertIsNone(game.message_box_text())
                game.stop()

    # --- Quiet paths: the game plays on --------------------------------------

    def play_a_level_and_quit(self, game):
        """Starts a level, sees it move, and quits with Escape twice."""
        first = self.press_space_until(
            game, lambda: (lambda f: f if game_screen(f) else None)(game.frame()), "a level")
        wait_until(lambda: game.frame().rgb != first.rgb, harness.WAIT, "the level to move",
                   interval=0.2)
        self.assertIsNone(game.message_box_text())
        game.key("Escape")
        wait_until(lambda: title_drawn(game.frame()), harness.WAIT, "the title screen")
        game.key("Escape")
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        self.assertEqual(game.fatal_lines(), [])

    def test_without_a_sound_device_the_game_plays_silently(self):
        # A home of its own with no sound settings, on a machine with no card.
        game = self.start_game(capture_sound=False)
        self.play_a_level_and_quit(game)

    def test_a_log_that_cannot_be_written_is_left_alone(self):
        game = self.start_game()
        game.wait_for_picture()
        log = os.path.join(game.workdir, "log.txt")
        os.mkdir(log)
        self.play_a_level_and_quit(game)
        self.assertTrue(os.path.isdir(log))
        self.assertEqual(os.listdir(log), [])

    # Sixteen open tiles are just enough for sixteen squirrels.
    def test_just_enough_open_ground_starts_the_level(self):
        game = self.start_game(source_dir=self.broken_source(only_segments(track_segment(4))))
        self.play_a_level_and_quit(game)
        log = game.log_text()
        rows = logcheck.levels(logcheck.parse(log))[0][2]
        self.assertEqual(sum(row.count(".") for row in rows), 16)


if __name__ == "__main__":
    unittest.main(verbosity=2)
