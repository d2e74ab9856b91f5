"""Acorns in the real window: the fire keys throw acorns that are drawn in
flight, and an acorn aimed along the radar at a squirrel brings the count of
squirrels down."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, wait_until  # noqa: E402

LIGHT_RED = (255, 85, 85)  # palette index 12: a squirrel on the radar
RADAR = (458, 232, 32, 32)
# A squirrel on the train's own tile is drawn here on the radar.
RADAR_TRAIN = (474, 248)
VIEW = (76, 12, 360, 360)
LEGEND_ACORN = (25, 165, 24, 24)
COUNT_TEXT = (440, 72, 68, 12)  # the number under "Squirrels Left"
SQUIRRELS = 16
FIRE = {"up": "w", "down": "s", "left": "a", "right": "d"}


def radar_dots(frame):
    """Offsets in tiles from the train of every squirrel on the radar."""
    x0, y0, w, h = RADAR
    dots = []
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if frame.pixel(x, y) == LIGHT_RED:
                dots.append((x - RADAR_TRAIN[0], y - RADAR_TRAIN[1]))
    return dots


def acorn_template(frame):
    """The acorn as the legend shows it: (dx, dy, colour) of its opaque pixels."""
    legend = frame.crop(*LEGEND_ACORN)
    background = legend.colors().most_common(1)[0][0]
    return [(dx, dy, legend.pixel(dx, dy))
            for dy in range(legend.height) for dx in range(legend.width)
            if legend.pixel(dx, dy) != background]


def find_acorns(frame, template):
    """Top-left corners of every whole acorn drawn in the track view."""
    vx, vy, vw, vh = VIEW
    dx0, dy0, c0 = template[0]
    key = bytes(c0)
    found = []
    for y in range(vy + dy0, vy + vh - 24 + dy0 + 1):
        row = frame.rgb[y * frame.width * 3:(y + 1) * frame.width * 3]
        start = (vx + dx0) * 3
        while True:
            i = row.find(key, start)
            if i < 0 or i // 3 > vx + vw - 24 + dx0:
                break
            start = i + 1
            if i % 3:
                continue
            ox, oy = i // 3 - dx0, y - dy0
            if all(frame.pixel(ox + dx, oy + dy) == c for dx, dy, c in template):
                found.append((ox, oy))
    return found


def start_level(game):
    """Presses SPACE on the title screen and waits for the game screen, with
    its squirrels on the radar.  The first press may come before the game
    reads its keyboard, so it is repeated while the title screen stays.
    Every frame looks for the picture afresh: its window may still move."""
    def game_screen():
        frame = game.frame()
        return frame if len(radar_dots(frame)) == SQUIRRELS else None
    for _ in range(5):
        game.key("space")
        try:
            return wait_until(game_screen, 5, "the first level", interval=0.2)
        except TimeoutError:
            continue
    raise AssertionError("SPACE did not start a level")


def check_acorns_fly(game, template):
    """Fires in each direction in turn until an acorn is seen in two places.
    The view keeps the train in place, so an acorn fired the way the train
    runs may stand still on the screen; another direction shows it move."""
    deadline = time.monotonic() + 60
    shots = 0
    while time.monotonic() < deadline:
        for direction, key in FIRE.items():
            game.key(key)
            shots += 1
            seen = []
            for _ in range(3):
                acorns = find_acorns(game.frame(), template)
                if len(acorns) == 1:
                    seen.append(acorns[0])
            if len(set(seen)) >= 2:
                print("acorn fired %s seen at %s" % (direction, seen))
                return
    raise AssertionError("no acorn seen flying after %d shots" % shots)


def aim(dots):
    """The fire key for the nearest squirrel straight in line with the train."""
    best = None
    for dx, dy in dots:
        if dx == 0 and dy != 0:
            choice = (abs(dy), "up" if dy < 0 else "down")
        elif dy == 0 and dx != 0:
            choice = (abs(dx), "left" if dx < 0 else "right")
        else:
            continue
        if best is None or choice < best:
            best = choice
    return FIRE[best[1]] if best else None


def check_a_kill_counts(game, count_at_start):
    """Shoots at squirrels in line until the radar shows one fewer, then
    checks that the count in the status column changed with it."""
    deadline = time.monotonic() + 150
    shots = 0
    while time.monotonic() < deadline:
        frame = game.frame()
        dots = radar_dots(frame)
        if len(dots) < SQUIRRELS:
            # A dying squirrel keeps its dot for a moment; then it is gone.
            time.sleep(1.0)
            frame = game.frame()
            left = len(radar_dots(frame))
            if left == SQUIRRELS:  # TIME OVER ran out meanwhile: a new set
                continue
            assert frame.crop(*COUNT_TEXT).rgb != count_at_start.rgb, \
                "the radar shows %d squirrels but the count did not change" % left
            print("%d squirrels left after %d aimed shots" % (left, shots))
            return
        key = aim(dots)
        if key:
            game.key(key)
            shots += 1
    raise AssertionError("no squirrel hit after %d aimed shots" % shots)


def main():
    with Game() as game:
        game.wait_for_picture()
        first = start_level(game)
        template = acorn_template(first)
        assert len(template) > 20, "no acorn in the legend"
        assert find_acorns(first, template) == [], "an acorn in flight before any throw"
        count_at_start = first.crop(*COUNT_TEXT)
        check_acorns_fly(game, template)
        check_a_kill_counts(game, count_at_start)
        assert game.running(), game.stderr_text()
        game.key("Escape", "Escape")  # to the title screen, and out
        assert game.wait_for_exit(10) == 0
        assert game.fatal_lines() == []
    print("ok")


if __name__ == "__main__":
    main()
