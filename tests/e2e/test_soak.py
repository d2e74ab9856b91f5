"""A monkey plays the real game for a while, at a human pace, with its sound
going to a file; afterwards nothing may have gone wrong.

The monkey looks at the screen before every key press and knows the title
screen, a level in play, the TIME OVER pause and the paused game.  It fires
in every direction with all three groups of fire keys, turns, pauses and
resumes with Space or Escape, presses keys the paused game must swallow,
switches between full screen and a window with Alt+Enter on every screen,
goes back to the title screen with Escape and starts again with Space.
Each level gets a plan: abandon it after a few seconds, sit it out to TIME
OVER without firing, or hunt the squirrels along the radar in the hope of
winning it.

Passing means: no report from the sanitizers or an assertion on standard
error and no fatal error; the game still answers at the end (Space starts a
level, Escape twice ends it with status 0); its resident memory stays within
1 MiB of what it was after the first minute, on each of the displays it
switches between (runs longer than that; shorter
runs print what they saw); the sound file kept growing; and log.txt holds
nothing but whole records that match the segment files.

    ZORV_SOAK_SECONDS  how long the monkey plays (default 60)
    ZORV_SOAK_SEED     its random seed (default: a new one, printed)
"""

import os
import random
import subprocess
import sys
import time
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import logcheck  # noqa: E402
from harness import COMMAND_TIMEOUT, LIGHT_YELLOW, SCREEN_H, SCREEN_W, Game, wait_until  # noqa: E402

DURATION = float(os.environ.get("ZORV_SOAK_SECONDS", "60"))
SEED = int(os.environ.get("ZORV_SOAK_SEED") or random.SystemRandom().randrange(10 ** 9))

FIRST_MINUTE = 60.0      # resident memory is held flat from here on
RSS_SLACK_KIB = 1024
SAMPLE_EVERY = 5.0       # seconds between looks at memory and sound
SANITIZER_SIGNS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "Assertion", "AddressSanitizer:DEADLYSIGNAL")
EXIT_TIMEOUT = 60        # the sanitized binary takes its time to exit
# The address sanitizer holds freed memory back from reuse (its quarantine),
# and hands recycled memory out from ever new places; since the game
# library's X input thread frees some 13 KiB of server replies a second,
# resident memory then creeps up for hours, by about 1.5 MiB in ten
# minutes, where the same run without the sanitizers stays flat to the KiB.
# With no quarantine it stays flat too, and the sanitizer still sees every
# access past the end of a block and every use of a freed block that has
# not been handed out again.
ASAN_OPTIONS = "detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
SCREEN_CHANGE = 15       # seconds a key press is given to show on the screen
# What every run of 45 s or more must have done.  A busy machine gives the
# monkey fewer looks a minute; past its time it goes on, for this long at
# most, doing what it has not done yet.
REQUIRED = ("levels abandoned", "pauses", "resumes", "turns")
OVERTIME = 120

# What the screens look like, in the library's default palette.
LIGHT_GREEN = (85, 255, 85)
LIGHT_CYAN = (85, 255, 255)
LIGHT_RED = (255, 85, 85)
RADAR = (458, 232, 32, 32)
RADAR_TRAIN = (473, 247)  # the train's own dot, in the radar's middle
# A squirrel on the train's own tile is drawn one pixel right of and below
# the train's dot, so a squirrel up and to the left covers that dot.
RADAR_HOME = (474, 248)
PRESS_SPACE_BAND = (0, 308, harness.FRAME_W, 8)
TIME_OVER_TEXT = "   T I M E   O V E R   "

TITLE, PLAYING, TIME_OVER, PAUSED = "title", "playing", "time over", "paused"
SQUIRRELS = 16

FIRE = {"up": ("w", "u", "KP_8"), "down": ("s", "j", "KP_2", "KP_5"),
        "left": ("a", "h", "KP_4"), "right": ("d", "k", "KP_6")}
# Every group of keys is a tuple, and the groups the monkey mixes are mixed
# here, once: a wrong mix fails at once instead of on the rare screen that uses it.
ALL_FIRE_KEYS = tuple(k for keys in FIRE.values() for k in keys)
TURN_KEYS = ("Left", "Right")
IDLE_KEYS = ("Up", "Down", "Return", "x", "1")  # keys no screen acts on
SWALLOWED = ("Return", "a", "Left", "KP_8", "Up", "w")  # the paused game ignores them
STRAY_TITLE_KEYS = IDLE_KEYS + ALL_FIRE_KEYS  # the title screen ignores them
REFUSED_AT_TIME_OVER = ALL_FIRE_KEYS + TURN_KEYS


# --- Reading the screen ---------------------------------------------------------

def letters_shown(frame, text, color):
    """Whether every letter of text, drawn in the 8 by 8 font centred on the
    middle of the picture, shows in color."""
    x0 = harness.FRAME_W // 2 - 4 * len(text)
    y0 = harness.FRAME_H // 2
    return all(frame.crop(x0 + 8 * i, y0, 8, 8).count(color) >= 4
               for i, letter in enumerate(text) if letter != " ")


def game_screen(frame):
    return frame.pixel(*RADAR_TRAIN) in (LIGHT_GREEN, LIGHT_RED)


def screen_state(frame):
    if harness.pause_overlay_shown(frame):
        return PAUSED
    if game_screen(frame):
        return TIME_OVER if letters_shown(frame, TIME_OVER_TEXT, LIGHT_YELLOW) else PLAYING
    if frame.crop(*PRESS_SPACE_BAND).count(LIGHT_CYAN) > 100:
        return TITLE
    return None


def radar_dots(frame):
    """Offsets in tiles from the train of every squirrel on the radar."""
    x0, y0, w, h = RADAR
    return [(x - RADAR_HOME[0], y - RADAR_HOME[1])
            for y in range(y0, y0 + h) for x in range(x0, x0 + w)
            if frame.pixel(x, y) == LIGHT_RED]


def current_field(log):
    """The field of the level assembled last, as the log shows it: 32 rows
    of tile characters; None while the log holds no whole record."""
    start = log.rfind(logcheck.HEADER)
    rows = log[start:].split("\n")[5:5 + logcheck.SIZE] if start >= 0 else []
    if len(rows) < logcheck.SIZE or any(len(r) != logcheck.SIZE for r in rows):
        return None
    return rows


def tile(field, y, x):
    return field[y % logcheck.SIZE][x % logcheck.SIZE]


def train_places(field, dots):
    """Every tile (y, x) the train may be on: a track tile from which each
    squirrel on the radar stands on open ground."""
    dots = [d for d in dots if d != (0, 0)]
    return [(y, x) for y in range(logcheck.SIZE) for x in range(logcheck.SIZE)
            if tile(field, y, x) != "." and
            all(tile(field, y + dy, x + dx) == "." for dx, dy in dots)]


def clear_way(field, place, dx, dy):
    """Whether an acorn thrown from place towards the squirrel at (dx, dy)
    flies over open ground all the way."""
    y, x = place
    n = abs(dx) + abs(dy)
    sx, sy = dx // n, dy // n
    return all(tile(field, y + k * sy, x + k * sx) == "." for k in range(1, n + 1))


def aim(dots, field=None):
    """The way to the nearest squirrel straight in line with the train; with
    the level's field known, only one that an acorn can reach."""
    places = train_places(field, dots) if field else []
    best = None
    for dx, dy in dots:
        if (dx == 0) == (dy == 0):
            continue
        if places and not all(clear_way(field, p, dx, dy) for p in places):
            continue
        way = ("up" if dy < 0 else "down") if dx == 0 else ("left" if dx < 0 else "right")
        choice = (abs(dx) + abs(dy), way)
        best = min(best, choice) if best else choice
    return best[1] if best else None


# --- The process from outside ----------------------------------------------------

def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for process %d" % pid)


def sanitizer_lines(stderr):
    return [line for line in stderr.splitlines() if any(s in line for s in SANITIZER_SIGNS)]


class Watch:
    """Memory and sound, looked at every few seconds.  The sound file is
    emptied each time so that a long run does not fill the disk; the game's
    writes then go on at their old offset, into a sparse file."""

    def __init__(self, game):
        self.game = game
        self.started = time.monotonic()
        self.rss = []          # (seconds since start, KiB, scale of the picture or None)
        self.sound_bytes = 0   # how far the game has written into the file
        self.silent_looks = 0
        self.next_look = 0.0

    def elapsed(self):
        return time.monotonic() - self.started

    def look(self, force=False):
        if not force and self.elapsed() < self.next_look:
            return
        self.next_look = self.elapsed() + SAMPLE_EVERY
        self.rss.append((self.elapsed(), resident_kib(self.game.process.pid), self.picture_scale()))
        path = self.game.sound_file
        size = os.path.getsize(path) if os.path.exists(path) else 0
        if size > self.sound_bytes:
            self.sound_bytes = size
            os.truncate(path, 0)
        else:
            self.silent_looks += 1

    def picture_scale(self):
        """How many times the picture is enlarged on the screen now, which
        tells the game's two displays apart (None while neither shows)."""
        found = self.game.picture_windows()
        return found[-1][1].scale if found else None

    def rss_near(self, t):
        return min(self.rss, key=lambda s: abs(s[0] - t))

    def report(self):
        print("resident memory (s, KiB, scale): " + ", ".join("%.0f:%d:%s" % s for s in self.rss))
        mid, end = self.rss_near(self.elapsed() / 2)[:2], self.rss[-1][:2]
        print("RSS at %.0f s: %d KiB, at the end (%.0f s): %d KiB, change %+d KiB" % (
            mid[0], mid[1], end[0], end[1], end[1] - mid[1]))
        print("sound captured: %.1f MB" % (self.sound_bytes / 1e6))


# --- The monkey -------------------------------------------------------------------

class Monkey:
    def __init__(self, game, rng, watch, until):
        self.game, self.rng, self.watch, self.until = game, rng, watch, until
        self.stats = Counter()
        self.plan = None
        self.plan_ends = 0.0
        self.pause_ends = None
        self.in_time_over = False
        self.levels_in_log = 0
        self.fewest_squirrels = SQUIRRELS

    # Keys

    def press(self, key, what=None):
        self.game.key(key)
        self.stats[what or "other keys"] += 1

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.game.env, capture_output=True,
                       timeout=COMMAND_TIMEOUT)

    def display_kind(self):
        with self.game._x() as x:
            sizes = [(w, h) for _, _, _, w, h in x.viewable_windows()]
        return "full screen" if (SCREEN_W, SCREEN_H) in sizes else "window"

    def alt_enter(self, where):
        """Switches the display; a new window gets the keyboard, since no
        window manager gives it."""
        before = self.display_kind()
        self.game.key_with("alt", "Return", hold=0.4)
        try:
            wait_until(lambda: self.display_kind() != before, SCREEN_CHANGE, "the other display")
        except TimeoutError:
            self.stats["Alt+Enter without a switch"] += 1
            return
        self.stats["Alt+Enter on " + where] += 1
        self.game.wait_for_picture()
        if before == "full screen":
            self.xdotool("windowfocus", "--sync", str(self.game.find_window()))

    # Looking

    def state(self):
        """What the screen shows now; waits through pictures in between (a
        display being switched)."""
        def known():
            if not self.game.running():
                raise AssertionError("the game ended during the run:\n" + self.game.stderr_text())
            frame = self.game.frame()
            s = screen_state(frame)
            return (s, frame) if s else None
        return wait_until(known, 30, "a screen the monkey knows", interval=0.1)

    def wait_for(self, states, what):
        try:
            return wait_until(lambda: (lambda s: s if s[0] in states else None)(self.state()),
                              SCREEN_CHANGE, what, interval=0.1)
        except TimeoutError:
            return None

    def log_levels(self):
        return (self.game.log_text() or "").count(logcheck.HEADER)

    # Plans for a level

    def choose_plan(self, now):
        left = self.until - now
        # The first level: a long run sits it out, so that TIME OVER surely
        # comes; a short one leaves it early, so that Escape surely does.
        if self.stats["levels planned"] == 0:
            plan = "sit out" if left > 150 else "abandon"
        else:
            plan = self.rng.choices(["abandon", "hunt", "sit out"],
                                    [4, 4, 2 if left > 90 else 0])[0]
        self.plan = plan
        self.plan_ends = now + {"abandon": self.rng.uniform(4, 20), "hunt": 150,
                                "sit out": 130}[plan]
        self.stats["levels planned"] += 1
        self.stats["plan: " + plan] += 1

    # One step

    def step(self):
        state, frame = self.state()
        now = time.monotonic()
        if state != TIME_OVER:
            self.in_time_over = False
        if state != PAUSED:
            self.pause_ends = None
        getattr(self, "on_" + state.replace(" ", "_"))(frame, now)
        time.sleep(self.rng.uniform(0.05, 0.4))

    def on_title(self, frame, now):
        r = self.rng.random()
        if r < 0.08:
            self.alt_enter("the title screen")
            return
        if r < 0.12:
            self.press(self.rng.choice(STRAY_TITLE_KEYS))
            return
        self.press("space", "Space on the title screen")
        seen = self.wait_for((PLAYING, TIME_OVER, PAUSED), "a level")
        # A pause that came over the title screen shows no radar.
        if seen is not None and game_screen(seen[1]):
            self.stats["levels started"] += 1
            self.levels_in_log = self.log_levels()
            self.choose_plan(time.monotonic())

    def on_paused(self, frame, now):
        if self.pause_ends is None:
            self.pause_ends = now + self.rng.uniform(0.3, 2.5)
        if now < self.pause_ends:
            r = self.rng.random()
            if r < 0.08:
                self.alt_enter("the paused game")
            elif r < 0.3:
                self.press(self.rng.choice(SWALLOWED), "keys swallowed while paused")
            return
        self.press(self.rng.choice(("space", "Escape")), "resumes")
        self.wait_for((TITLE, PLAYING, TIME_OVER), "the pause to end")

    def on_time_over(self, frame, now):
        if not self.in_time_over:
            self.in_time_over = True
            self.stats["TIME OVER"] += 1
            self.choose_plan(now)  # the replay gets a plan of its own
        r = self.rng.random()
        if r < 0.15:
            self.press("space", "Space to replay at once")
            self.wait_for((PLAYING, PAUSED), "the replay")
        elif r < 0.4:
            self.press(self.rng.choice(REFUSED_AT_TIME_OVER), "keys refused at TIME OVER")

    def count_squirrels(self, dots):
        """Squirrels shot, as the radar shows them: the count drops with
        each, and is back at 16 once a level begins or begins again.  (A
        squirrel shot during TIME OVER, or the last of a level, may be
        missed.)"""
        if len(dots) > self.fewest_squirrels:
            self.stats["squirrels shot"] += SQUIRRELS - self.fewest_squirrels
        self.fewest_squirrels = len(dots)

    def on_playing(self, frame, now):
        dots = radar_dots(frame)
        self.count_squirrels(dots)
        levels = self.log_levels()
        if levels > self.levels_in_log:  # won: the next level began by itself
            self.levels_in_log = levels
            self.stats["levels won"] += 1
            self.choose_plan(now)
        if self.plan is None:
            self.choose_plan(now)
        if now >= self.until:
            self.catch_up()
            return
        if now >= self.plan_ends:
            self.abandon()
            return
        r = self.rng.random()
        if r < 0.04:
            self.press("space", "pauses")
            self.wait_for((PAUSED,), "the pause")
        elif r < 0.055:
            self.alt_enter("a level")
        elif r < 0.3:
            self.press(self.rng.choice(TURN_KEYS), "turns")
        elif r < 0.35:
            self.press(self.rng.choice(IDLE_KEYS))
        elif self.plan == "hunt":
            way = aim(dots, current_field(self.game.log_text() or ""))
            if way:
                self.press(self.rng.choice(FIRE[way]), "aimed shots")
        elif self.plan == "abandon":
            self.press(self.rng.choice(ALL_FIRE_KEYS), "shots")

    def missing(self):
        return [what for what in REQUIRED if not self.stats[what]] if DURATION >= 45 else []

    def catch_up(self):
        """Past its time: the first thing the run must show and has not, or
        the end of the level."""
        missing = self.missing()
        if not missing or missing[0] == "levels abandoned":
            self.abandon()
        elif missing[0] == "turns":
            self.press(self.rng.choice(TURN_KEYS), "turns")
        else:  # a pause, which the paused game's turn ends with a resume
            self.press("space", "pauses")
            self.wait_for((PAUSED,), "the pause")

    def abandon(self):
        self.press("Escape", "Escape to the title screen")
        # A second Escape on the title screen would end the game: make sure
        # the first one has arrived before the monkey goes on.
        if self.wait_for((TITLE,), "the title screen") is not None:
            self.stats["levels abandoned"] += 1
            self.plan = None

    def play(self):
        while True:
            now = time.monotonic()
            if now >= self.until and (not self.missing() or now >= self.until + OVERTIME):
                break
            self.step()
            self.watch.look()
        self.stats["squirrels shot"] += SQUIRRELS - self.fewest_squirrels

    def finish(self):
        """Back to the title screen, a new level, and out: the game answers."""
        for _ in range(20):
            state, _ = self.state()
            if state == TITLE:
                break
            if state == PAUSED:
                self.game.key("Escape")
                self.wait_for((TITLE, PLAYING, TIME_OVER), "the pause to end")
            else:
                self.game.key("Escape")
                self.wait_for((TITLE,), "the title screen")
        else:
            raise AssertionError("the monkey could not get back to the title screen")
        self.game.key("space")
        assert self.wait_for((PLAYING,), "a level at the end") is not None, \
            "Space on the title screen started no level at the end"
        self.game.key("Escape")
        assert self.wait_for((TITLE,), "the title screen at the end") is not None
        self.game.key("Escape")


# --- The run --------------------------------------------------------------------

def check_memory(watch):
    """After the first minute, resident memory stays within the slack of
    where it stood when it was first seen after that minute, on each of the
    displays the game switches between: an enlarged true-colour screen holds
    more than the 8-bit one, so a switch moves memory by a step that is no
    growth."""
    settled = [s for s in watch.rss if s[0] >= FIRST_MINUTE and s[2] is not None]
    if len(settled) < 2:
        print("run too short to hold memory flat after the first minute")
        return
    for scale in sorted({s[2] for s in settled}):
        seen = [s for s in settled if s[2] == scale]
        base = seen[0]
        worst = max(seen, key=lambda s: s[1])
        print("after the first minute, picture at %dx (%d looks): %d KiB at %.0f s, at most %d KiB"
              " (at %.0f s)" % (scale, len(seen), base[1], base[0], worst[1], worst[0]))
        assert worst[1] - base[1] <= RSS_SLACK_KIB, \
            "resident memory grew by %d KiB after the first minute, picture at %dx" % (
                worst[1] - base[1], scale)


def main():
    print("soak: %.0f s, seed %d" % (DURATION, SEED))
    rng = random.Random(SEED)
    with Game(capture_sound=True, env={"ASAN_OPTIONS": ASAN_OPTIONS}) as game:
        watch = Watch(game)
        game.wait_for_picture()
        monkey = Monkey(game, rng, watch, time.monotonic() + DURATION)
        try:
            wait_until(lambda: screen_state(game.frame()) == TITLE, harness.WAIT,
                       "the title screen")
            monkey.play()
            watch.look(force=True)
            monkey.finish()
            status = game.wait_for_exit(EXIT_TIMEOUT)
        finally:
            print("seed %d; what the monkey did:" % SEED)
            for what, n in sorted(monkey.stats.items()):
                print("  %-36s %d" % (what, n))
            if watch.rss:
                watch.report()
        stderr = game.stderr_text()
        found = sanitizer_lines(stderr)
        assert not found, "reports on standard error:\n" + stderr
        assert game.fatal_lines() == [], stderr
        assert status == 0, "exit status %s:\n%s" % (status, stderr)

        log = game.log_text() or ""
        segments = logcheck.read_segments(os.path.join(game.source_dir, "data"))
        records = logcheck.parse(log, segments)
        levels = len(logcheck.levels(records))
        print("log.txt: %d level records, %d wrecks" % (levels, len(logcheck.crashes(records))))

    # What the run was meant to go through.
    s = monkey.stats
    assert levels == s["levels started"] + s["levels won"] + 1, \
        "log holds %d levels; the monkey started %d and won %d, plus the last" % (
            levels, s["levels started"], s["levels won"])
    assert watch.silent_looks <= 1 and watch.sound_bytes > 0, "the sound stopped flowing"
    if DURATION >= 45:
        for what in REQUIRED:
            assert s[what] > 0, "the monkey never got to " + what
    if DURATION >= 300:
        assert s["TIME OVER"] > 0, "no level ran out of time"
    check_memory(watch)
    if not s["levels won"]:
        print("no level was won in this run")
    print("ok")


if __name__ == "__main__":
    main()
