"""Sound in the real game, captured from the sound device into a file: the
title music is heard from its start, neither silent nor clipped; starting a
level changes the music to the first in-game piece, from its start; a shot
is heard over the music; and on a level whose track the test chooses, a turn
the wrong way wrecks the train, and the wreck is heard.

What the game should play is worked out independently: libmodplug (through
ctypes) renders each piece with the game's player settings, and the result
goes through the soft-knee gain stage written out again here.  The device
mixes the music stream at a fixed level per channel, so the capture is that
music scaled, to within a step, until an effect is mixed in."""

import array
import ctypes
import ctypes.util
import os
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, wait_until  # noqa: E402

RATE = 44100
BUFFER = 32768  # samples (left and right) in one buffer of the music stream
# libmodplug's surround effect echoes the last 20 ms of one piece into the
# next: leave the first 30 ms of a piece out when matching it.
ECHO = 2 * RATE * 30 // 1000
TOLERANCE = 3   # steps between the capture and the scaled music
DATA = os.path.join(os.environ.get("ZORV_SOURCE_DIR") or os.getcwd(), "data")
SHOT = os.path.join(DATA, "Sshoot.wav")
WRECK = os.path.join(DATA, "Swreck.wav")
TITLE_MUSIC = os.path.join(DATA, "Music-0.it")
FIRST_LEVEL_MUSIC = os.path.join(DATA, "Music-1.it")
FIRE_KEYS = ["w", "d", "s", "a"]
# Seconds of the level's music worked out here; the capture runs ahead of real
# time, by more on a busy machine, so there is room for every fire key, and
# for the train to go round its loop a few times before it is wrecked.
LEVEL_RENDERED = 120


# --- What the game should play ------------------------------------------------

class _Settings(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in (
        "mFlags", "mChannels", "mBits", "mFrequency", "mResamplingMode",
        "mStereoSeparation", "mMaxMixChannels", "mReverbDepth", "mReverbDelay",
        "mBassAmount", "mBassRange", "mSurroundDepth", "mSurroundDelay", "mLoopCount")]


def _modplug():
    lib = ctypes.CDLL(ctypes.util.find_library("modplug") or "libmodplug.so.1")
    lib.ModPlug_Load.restype = ctypes.c_void_p
    lib.ModPlug_Load.argtypes = [ctypes.c_char_p, ctypes.c_int]
    lib.ModPlug_Read.restype = ctypes.c_int
    lib.ModPlug_Read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    lib.ModPlug_Unload.argtypes = [ctypes.c_void_p]
    s = _Settings()
    lib.ModPlug_GetSettings(ctypes.byref(s))
    # The game's player: oversampling and surround, stereo 16 bits at
    # 44100 Hz, linear resampling, no reverb or bass boost, endless looping.
    s.mFlags, s.mChannels, s.mBits, s.mFrequency, s.mResamplingMode = 1 | 16, 2, 16, RATE, 1
    s.mReverbDepth, s.mReverbDelay, s.mBassAmount, s.mBassRange = 0, 0, 50, 55
    s.mSurroundDepth, s.mSurroundDelay, s.mLoopCount = 75, 20, -1
    lib.ModPlug_SetSettings(ctypes.byref(s))
    return lib


def _gain(s):
    """The soft knee: six times louder below it, bending to 0.7 of 46810 at
    v = 1 and held there above."""
    v = s * 6 / 46810
    a = abs(v)
    if a > 1.0:
        a = 0.7
    elif a > 0.4:
        a = 0.4 + (a - 0.4) / (1 + ((a - 0.4) / 0.6) ** 2)
    return int((a if v >= 0 else -a) * 46810)


GAIN = [_gain(s) for s in range(-32768, 32768)]


def music(path, samples):
    """The first samples of a piece as the game hands them to the device,
    signed (0 is silence)."""
    lib = _modplug()
    with open(path, "rb") as f:
        data = f.read()
    module = lib.ModPlug_Load(data, len(data))
    assert module, "libmodplug does not load " + path
    buf = ctypes.create_string_buffer(samples * 2)
    got = 0
    while got < samples * 2:
        n = lib.ModPlug_Read(module, ctypes.byref(buf, got), samples * 2 - got)
        assert n > 0, path + " ended early"
        got += n
    lib.ModPlug_Unload(module)
    pcm = array.array("h")
    pcm.frombytes(buf.raw)
    return [GAIN[s + 32768] for s in pcm]


def effect_sound(path):
    """An effect as the device plays it: mono, doubled to 44100 Hz by linear
    interpolation."""
    with wave.open(path, "rb") as w:
        assert (w.getnchannels(), w.getsampwidth()) == (1, 2), "unexpected format of " + path
        assert w.getframerate() * 2 == RATE, "unexpected sample rate of " + path
        x = array.array("h")
        x.frombytes(w.readframes(w.getnframes()))
    out = []
    for i in range(len(x) - 1):
        out += [x[i], (x[i] + x[i + 1]) / 2]
    return out


# --- A level that the test steers into a wreck --------------------------------------

def loop_segment():
    """One loop of track, which the train joins from its start marker and goes
    round for ever while it turns right (as it starts).  On the loop's top
    side a Y-junction offers, to a train turning left, a spur up to the
    north-east that ends in open ground at row 3, column 12: the wreck."""
    tiles = {(2, 2): "$", (3, 3): "\\", (4, 4): "\\",             # the way in, south-east
             (5, 10): "<", (4, 11): "/",                            # the junction and its spur
             (6, 11): "\\", (11, 11): "/", (11, 4): "\\", (6, 4): "/"}  # the corners
    for x in range(5, 10):
        tiles[(5, x)] = "-"
    for x in range(5, 11):
        tiles[(12, x)] = "-"
    for y in range(7, 11):
        tiles[(y, 12)] = "|"
        tiles[(y, 3)] = "|"
    return "".join("".join(tiles.get((y, x), ".") for x in range(1, 17)) + "\n" for y in range(1, 17))


WRECK_LOG_LINE = "crashed at y: 3, x: 12, vdir: 0, hdir: 0"


def use_only_loop_segment(game):
    """The game's data/ from now on holds that one segment: every level it
    makes is four copies of it."""
    data = os.path.join(game.workdir, "data")
    for name in os.listdir(data):
        if name.startswith("Seg-"):
            os.remove(os.path.join(data, name))
    with open(os.path.join(data, "Seg-1"), "w") as f:
        f.write(loop_segment())


# --- Finding it in the capture --------------------------------------------------

class Placed:
    """A piece found in the capture: it starts at capture sample `at`, each
    channel at its own level."""

    def __init__(self, capture, piece, at):
        self.piece, self.at = piece, at
        self.level = []
        for ch in (0, 1):
            sxy = sxx = 0
            for i in range(ECHO + ch, ECHO + 16384, 2):
                x = piece[i]
                sxy += x * capture[at + i]
                sxx += x * x
            self.level.append(sxy / sxx if sxx else 0)

    def expected(self, i):
        return self.level[i % 2] * self.piece[i - self.at]

    def matches_until(self, capture, start=None):
        """The first capture sample from start on (after the echo by default)
        where the capture no longer is this piece."""
        i = self.at + ECHO if start is None else start
        end = min(len(capture), self.at + len(self.piece))
        while i < end and abs(capture[i] - self.expected(i)) <= TOLERANCE:
            i += 1
        return i


def find_piece(capture, piece, lo, hi):
    """Where the piece starts in the capture, somewhere in [lo, hi): checked
    after the echo of whatever played before it."""
    probe = max(range(ECHO, ECHO + 4096), key=lambda i: abs(piece[i]))
    for at in range(max(lo, 0) // 2 * 2, min(hi, len(capture) - ECHO - 4 * BUFFER), 2):
        c = capture[at + probe]
        # The two channels play the same stream at levels near one half.
        if c == 0 or not 0.4 < c / piece[probe] < 0.6:
            continue
        placed = Placed(capture, piece, at)
        if min(placed.level) > 0.1 and placed.matches_until(capture) >= at + ECHO + 4 * BUFFER:
            return placed
    return None


def correlation(a, b):
    sab = sum(x * y for x, y in zip(a, b))
    saa = sum(x * x for x in a)
    sbb = sum(y * y for y in b)
    return sab / ((saa * sbb) ** 0.5) if saa and sbb else 0.0


def first_capture_sound(capture):
    return next((i for i, s in enumerate(capture) if s), None)


# --- The checks -------------------------------------------------------------------

def check_title_music(game):
    """The capture begins with the title piece, from its start."""
    title = music(TITLE_MUSIC, 8 * BUFFER)
    capture = wait_until(lambda: (lambda c: c if len(c) > (first_capture_sound(c) or len(c)) + len(title)
                                  else None)(game.captured_sound()),
                         60, "the title music in the capture")
    start = first_capture_sound(capture)
    placed = find_piece(capture, title, start - 2 * ECHO, start + 2 * ECHO)
    assert placed, "the sound at the start is not the title music"
    assert placed.matches_until(capture, placed.at) >= placed.at + len(title), \
        "the title music does not play on from its start"
    heard = capture[placed.at:placed.at + len(title)]
    rms = (sum(s * s for s in heard) / len(heard)) ** 0.5
    loudest = max(placed.level) * 32767  # what the top of the gain stage comes out at
    pinned = sum(1 for s in heard if abs(s) >= 0.99 * loudest)
    print("title music at capture sample %d, levels %.4f/%.4f, rms %.0f, %d samples at the top"
          % (placed.at, placed.level[0], placed.level[1], rms, pinned))
    assert rms > 0.02 * loudest, "the title music is too quiet to hear"
    assert pinned < len(heard) // 1000, "the title music is clipped"
    assert max(abs(s) for s in heard) < 32767, "the device output is clipped"


def start_level(game, title_frame):
    """Presses SPACE until the title screen gives way; returns the capture's
    length before the first press."""
    before = len(game.captured_sound())
    for _ in range(5):
        game.key("space")
        try:
            wait_until(lambda: game.frame().rgb != title_frame.rgb, 5, "the first level", 0.2)
            return before
        except TimeoutError:
            continue
    raise AssertionError("SPACE did not start a level")


def check_level_music(game, before, level):
    """After SPACE the first in-game piece (rendered beforehand: the capture
    runs on meanwhile) plays from its start."""
    capture = wait_until(lambda: (lambda c: c if len(c) > before + 12 * BUFFER else None)(
        game.captured_sound()), 60, "music after SPACE")
    placed = find_piece(capture, level, before - 4 * BUFFER, before + 8 * BUFFER)
    assert placed, "no %s from its start after SPACE" % FIRST_LEVEL_MUSIC
    print("level music at capture sample %d (SPACE pressed at about %d)" % (placed.at, before))
    return placed


def listen_for(game, placed, effect, what, tries, act):
    """Acts (act(try) presses keys, or not) and listens, up to `tries` times:
    where the capture departs from the music, the difference must be the
    effect.  Returns the capture sample where it begins."""
    looked = placed.at + ECHO
    for attempt in range(tries):
        act(attempt)
        time.sleep(0.7)
        capture = game.captured_sound()
        while True:
            onset = placed.matches_until(capture, looked)
            # The capture may outrun the music rendered here on a slow machine.
            assert onset + 4 * len(effect) < placed.at + len(placed.piece), \
                "the music ran past what was rendered"
            if onset + 4 * len(effect) >= len(capture):
                break
            # The difference, left channel, from a little before the onset.
            diff = [capture[i] - placed.expected(i) for i in range(onset - 64, onset + 4 * len(effect), 2)]
            best = max(correlation(diff[lag:lag + len(effect)], effect) for lag in range(0, 64))
            print("an effect at capture sample %d: likeness to the %s %.3f" % (onset, what, best))
            if best > 0.9:
                return onset
            looked = onset + 2 * RATE  # another effect: look on after it
    raise AssertionError("no %s heard in %d tries" % (what, tries))


def check_shot(game, placed):
    """Fire keys until the capture holds the shot effect over the music."""
    listen_for(game, placed, effect_sound(SHOT), "shot", 12,
               lambda attempt: game.key(FIRE_KEYS[attempt % len(FIRE_KEYS)]))


def check_wreck(game, title_frame, level):
    """A new game on the loop, and at once the left turn key: at its first
    pass of the junction, about 3 s after the start (or a lap of 10 s later
    if the key comes late), the train runs up the spur and is wrecked.  The
    wreck is heard over the music, and the game logs it."""
    game.key("Escape")
    wait_until(lambda: game.frame().rgb == title_frame.rgb, 10, "the title screen again", 0.2)
    use_only_loop_segment(game)
    before = start_level(game, title_frame)
    game.key("Left")
    placed = check_level_music(game, before, level)
    # The turn key once more now and then, in case the first was lost: it
    # makes no sound of its own.
    at = listen_for(game, placed, effect_sound(WRECK), "wreck", 40,
                    lambda attempt: game.key("Left") if attempt % 8 == 7 else None)
    print("the wreck heard %.2f s of capture after the level music began" % ((at - placed.at) / 2 / RATE))
    wait_until(lambda: WRECK_LOG_LINE in (game.log_text() or ""), 10, "the wreck in log.txt")


def main():
    with Game(capture_sound=True) as game:
        game.wait_for_picture()
        title_frame = game.steady_frame()
        check_title_music(game)
        level = music(FIRST_LEVEL_MUSIC, LEVEL_RENDERED * RATE * 2)
        placed = check_level_music(game, start_level(game, title_frame), level)
        check_shot(game, placed)
        check_wreck(game, title_frame, level)
        assert game.running(), game.stderr_text()
        game.key("Escape", "Escape")
        assert game.wait_for_exit(10) == 0
        assert game.fatal_lines() == []
    print("ok")


if __name__ == "__main__":
    main()
