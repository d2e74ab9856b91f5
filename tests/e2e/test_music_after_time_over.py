"""The music comes back when TIME OVER is left without its replay.

A level is sat out until its clock runs out, which stops the music: once
the time-out effect has died away the capture is silent.  Escape
then goes to the title screen, whose piece must be heard from its start, and
Space starts a new game, whose first piece must be heard from its start too:
in the captured sound, not only in the game's own bookkeeping.  The pieces
are found in the capture the way the sound test finds them."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, wait_until  # noqa: E402
from test_soak import TIME_OVER, TITLE, screen_state  # noqa: E402
from test_sound import (BUFFER, FIRST_LEVEL_MUSIC, TITLE_MUSIC, find_piece, music,  # noqa: E402
                        start_level)

LEVEL_SECONDS = 60
# The time-out effect (1.1 s) sounds at the start of TIME OVER; the silence
# is looked for after it has died away, well within the ten-second pause,
# which a busy machine's late sound must reach too.
AFTER_TIME_OUT = 2
# Silence: far below anything heard (-60 dB of full scale); the mixer of
# stopped voices writes exact zeros.
SILENT_RMS = 0.001 * 32768
# A second of sound, as stereo samples.
SECOND = 2 * 44100
# A machine so busy that TIME OVER's sound arrives only after the pause has
# ended gets the next level's TIME OVER, this many in all.
TIME_OVERS = 3


def rms(samples):
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 if samples else 0.0


def heard_from_its_start(game, path, before, what):
    """The piece at path plays from its start, beginning near capture sample
    `before`; returns the RMS of its first four buffers in the capture."""
    piece = music(path, 8 * BUFFER)
    capture = wait_until(lambda: (lambda c: c if len(c) > before + 12 * BUFFER else None)(
        game.captured_sound()), 60, "sound after " + what)
    placed = find_piece(capture, piece, before - 4 * BUFFER, before + 8 * BUFFER)
    heard = capture[before:before + 4 * BUFFER]
    print("%s: capture RMS %.3f of full scale" % (what, rms(heard) / 32768))
    assert placed, "%s: no %s from its start in the sound" % (what, os.path.basename(path))
    level = rms(capture[placed.at:placed.at + 4 * BUFFER])
    assert level > 0.01 * 32768, "%s: the music is too quiet to hear" % what
    print("%s: %s from capture sample %d" % (what, os.path.basename(path), placed.at))


def sound_of_time_over(game):
    """A second of what the game played during TIME OVER, once the time-out
    effect has died away.  It is counted in the sound from where TIME OVER
    was seen, not in seconds on the clock: on a busy machine the sound comes
    late.  When it comes only after the pause has ended (the level replayed),
    the next level is sat out for its TIME OVER."""
    for _ in range(TIME_OVERS):
        wait_until(lambda: screen_state(game.frame()) == TIME_OVER, LEVEL_SECONDS + 60,
                   "TIME OVER", 0.5)
        start = len(game.captured_sound()) + AFTER_TIME_OUT * SECOND
        capture = wait_until(lambda: (lambda c: c if len(c) >= start + SECOND else None)(
            game.captured_sound()), 60, "the sound of TIME OVER")
        if screen_state(game.frame()) == TIME_OVER:
            return capture[start:start + SECOND]
        print("TIME OVER ended before its sound came; the next level's")
    raise AssertionError("the sound of TIME OVER never came within its pause")


def main():
    with Game(capture_sound=True) as game:
        game.wait_for_picture()
        start_level(game, game.steady_frame())
        stopped = sound_of_time_over(game)
        print("TIME OVER: capture RMS %.3f of full scale" % (rms(stopped) / 32768))
        assert rms(stopped) < SILENT_RMS, "music or effects during TIME OVER"

        before = len(game.captured_sound())
        game.key("Escape")
        wait_until(lambda: screen_state(game.frame()) == TITLE, 20, "the title screen")
        heard_from_its_start(game, TITLE_MUSIC, before, "Escape from TIME OVER")

        title_frame = game.steady_frame()
        before = start_level(game, title_frame)
        heard_from_its_start(game, FIRST_LEVEL_MUSIC, before, "Space on the title screen")

        assert game.running(), game.stderr_text()
        game.key("Escape", "Escape")
        assert game.wait_for_exit(20) == 0
        assert game.fatal_lines() == []
    print("ok")


if __name__ == "__main__":
    main()
