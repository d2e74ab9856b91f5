"""Playing in the real window: SPACE starts a level from the title screen,
SPACE pauses with the banner drawn, Escape resumes, Alt+Enter switches
between full screen and a window on the title screen, in the game and while
paused (the paused frame comes back with its banner and the game stays
paused), Escape goes back to the title screen and Escape there ends the
program with status 0."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (COMMAND_TIMEOUT, FRAME_H, FRAME_W, LIGHT_YELLOW, SCREEN_H,  # noqa: E402
                     SCREEN_W, TITLE, WAIT, Game, parse_ppm, wait_until)

BROWN = (170, 85, 0)  # status background of the first level's theme
BLUE = (0, 0, 170)    # track view background of that theme
VIEW = (76, 12, 360, 360)
# "   P A U S E D   " in the 8 by 8 font, centred on the picture.
BANNER = (FRAME_W // 2 - 17 * 4, FRAME_H // 2, 17 * 8, 8)
# Its letters run from the fourth character cell to the fourteenth.
LETTERS_FROM, LETTERS_TO = BANNER[0] + 3 * 8, BANNER[0] + 14 * 8


def xdotool(game, *args):
    r = subprocess.run(["xdotool"] + list(args), env=game.env, capture_output=True, text=True,
                       timeout=COMMAND_TIMEOUT)
    if r.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(args), r.stderr))
    return r.stdout


def alt_enter_until(game, done, what):
    """Enter with Alt held until done() is true: the game tests Alt when it
    handles the key press, not when it was typed, and a busy game handles it
    late."""
    xdotool(game, "keydown", "alt")
    try:
        xdotool(game, "key", "Return")
        wait_until(done, WAIT, what)
    finally:
        xdotool(game, "keyup", "alt")


def display_kind(game):
    """"full screen" while a window covers the whole screen, else "window"."""
    with game._x() as x:
        sizes = [(w, h) for _, _, _, w, h in x.viewable_windows()]
    return "full screen" if (SCREEN_W, SCREEN_H) in sizes else "window"


def focus_game(game):
    """No window manager runs here to give a new window the keyboard.  (The
    full-screen display takes the keyboard by itself.)"""
    window = game.find_window()
    xdotool(game, "windowfocus", "--sync", str(window))


def yellow_in_view(frame):
    return frame.crop(*VIEW).count(LIGHT_YELLOW)


def has_banner(frame):
    """The banner's colour shows in the track view only in the banner's
    place, and over the whole run of its letters."""
    box = frame.crop(*VIEW).bbox(LIGHT_YELLOW)
    if box is None:
        return False
    x0, y0, x1, y1 = box[0] + VIEW[0], box[1] + VIEW[1], box[2] + VIEW[0], box[3] + VIEW[1]
    bx, by, bw, bh = BANNER
    inside = bx <= x0 and by <= y0 and x1 <= bx + bw and y1 <= by + bh
    spans = x0 <= LETTERS_FROM + 2 and x1 >= LETTERS_TO - 2
    return inside and spans and yellow_in_view(frame) >= 60


def is_game_screen(frame):
    return frame.pixel(2, 2) == BROWN and frame.crop(*VIEW).count(BLUE) > VIEW[2] * VIEW[3] // 3


def stable_frame(game, origin, settle=0.5, timeout=WAIT):
    """A frame that stays the same for a while."""
    def same_twice():
        a = game.frame(origin)
        time.sleep(settle)
        b = game.frame(origin)
        return a if a.rgb == b.rgb else None
    return wait_until(same_twice, timeout, "a still picture")


def wait_for_motion(game, origin, timeout=WAIT):
    """Returns once the picture changes by itself: the game is running."""
    first = game.frame(origin)
    wait_until(lambda: game.frame(origin).rgb != first.rgb, timeout, "the game to move",
               interval=0.2)


def switch_display(game, want):
    """Alt+Enter; waits for the other kind of display and gives it the
    keyboard.  Returns the picture's new place on the root."""
    before = display_kind(game)
    assert before != want, before
    alt_enter_until(game, lambda: display_kind(game) == want, "a switch to " + want)
    origin = game.wait_for_picture()
    if want == "window":
        focus_game(game)
    time.sleep(0.5)
    print("switched from %s to %s; picture at %s" % (before, want, origin))
    return origin


def resume_if_switched_out(game, origin):
    """Losing the keyboard to the old display counts as switching away from
    the game, which pauses it; Escape resumes."""
    if has_banner(game.frame(origin)):
        print("paused by the switch; resuming")
        game.key("Escape")
        wait_until(lambda: not has_banner(game.frame(origin)), WAIT, "the pause to end")


def title_reference():
    """The title screen as the game's own drawing code paints it, when the
    tool that does so has been built."""
    build = os.environ.get("ZORV_BUILD_DIR")
    tool = os.path.join(build, "framedump") if build else None
    if not tool or not os.path.exists(tool):
        return None
    out = os.path.join(os.environ.get("TMPDIR", "/tmp"), "zorv-play-title-%d.ppm" % os.getpid())
    try:
        subprocess.run([tool, out], check=True, timeout=COMMAND_TIMEOUT, capture_output=True)
        with open(out, "rb") as f:
            return parse_ppm(f.read())
    finally:
        if os.path.exists(out):
            os.remove(out)


def start_level(game, origin, title):
    """SPACE on the title screen.  The first press may come before the game
    reads its keyboard, so it is repeated while the title screen stays; each
    is given long enough that a busy game is not sent a second Space, which
    would pause the level."""
    for _ in range(3):
        game.key("space")
        try:
            return wait_until(lambda: (lambda f: f if is_game_screen(f) else None)(
                game.frame(origin)), WAIT, "the game screen", interval=0.2)
        except TimeoutError:
            assert game.frame(origin).rgb == title.rgb, "neither title nor game screen"
    raise AssertionError("SPACE did not start a level")


def main():
    reference = title_reference()
    with Game() as game:
        origin = game.wait_for_picture()
        assert display_kind(game) == "full screen"
        # Wait for the first frame.  On this X server it sometimes lands off
        # its place in full screen until the next redraw, which the switch
        # below makes; so the title screen is checked in the window.
        wait_until(lambda: len(game.screenshot().colors()) > 1, WAIT, "a first picture")
        time.sleep(0.5)

        # Title screen: Alt+Enter gives a window showing the title screen.
        origin = switch_display(game, "window")
        resume_if_switched_out(game, origin)
        title = stable_frame(game, origin)
        if reference is not None:
            assert title.rgb == reference.rgb, "not the title screen"
        assert yellow_in_view(title) == 0

        first = start_level(game, origin, title)
        assert yellow_in_view(first) == 0
        wait_for_motion(game, origin)

        # Game screen: Alt+Enter back to full screen; the level runs on.
        origin = switch_display(game, "full screen")
        resume_if_switched_out(game, origin)
        assert is_game_screen(game.frame(origin))
        wait_for_motion(game, origin)

        # SPACE pauses: the banner is drawn and nothing moves.
        game.key("space")
        paused = wait_until(lambda: (lambda f: f if has_banner(f) else None)(game.frame(origin)),
                            WAIT, "the pause banner", interval=0.1)
        paused = stable_frame(game, origin)
        assert has_banner(paused) and is_game_screen(paused)

        # Alt+Enter while paused: the same paused frame, banner and all, in
        # a window, and the game stays paused.
        origin = switch_display(game, "window")
        wait_until(lambda: game.frame(origin).rgb == paused.rgb, WAIT, "the paused frame again")
        time.sleep(1.5)
        assert game.frame(origin).rgb == paused.rgb, "the game did not stay paused"

        # Escape resumes the game; it does not leave it.
        game.key("Escape")
        wait_until(lambda: not has_banner(game.frame(origin)), WAIT, "the banner to go")
        wait_for_motion(game, origin)
        assert is_game_screen(game.frame(origin))
        assert yellow_in_view(game.frame(origin)) == 0

        # Escape in the game: the title screen; Escape there: the end.
        game.key("Escape")
        wait_until(lambda: game.frame(origin).rgb == title.rgb, WAIT, "the title screen")
        assert game.running()
        game.key("Escape")
        assert game.wait_for_exit(WAIT) == 0
        assert game.fatal_lines() == [], game.stderr_text()
        assert (game.log_text() or "").count("Making a new level") == 1
    print("ok")


if __name__ == "__main__":
    main()
