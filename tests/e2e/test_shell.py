"""The program shell seen from outside: the window, quitting, the close button,
the paused game and its keys, and fatal errors.

Pausing by switching away (another program takes the keyboard focus) works on
the title screen, whose picture stands still: every change the pause makes
there is the overlay, so the overlay can be checked pixel for pixel.
"""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FRAME_ORIGIN, LIGHT_YELLOW, PAUSED_BOX, TITLE, Game  # noqa: E402

EXIT_TIMEOUT = 20
# Long enough for a key press to have been acted on; only ever used to show
# that something did NOT happen, so a slow machine cannot make a test fail.
SETTLE = 0.8


def drawn(frame):
    """Whether the game has painted its picture: the display starts black."""
    return len(frame.colors()) > 1


class ShellTest(unittest.TestCase):
    def start_game(self, **kwargs):
        game = Game(**kwargs)
        self.addCleanup(game.stop)
        game.start()
        return game

    def title_game(self):
        """A game showing its title screen, and the title picture."""
        game = self.start_game()
        game.wait_for_picture()
        return game, game.steady_frame(drawn)

    def switch_away_and_see_overlay(self, game, title):
        """Pauses by switching away and returns the paused frame; checks that
        the pause changed nothing but the overlay."""
        paused = game.wait_for_frame(lambda f: f.rgb != title.rgb, what="the paused frame")
        self.assert_only_overlay(title, paused)
        return paused

    def assert_only_overlay(self, before, after):
        box, colors = harness.changes(before, after)
        self.assertEqual(set(colors), {LIGHT_YELLOW})
        x0, y0, x1, y1 = box
        bx0, by0, bx1, by1 = PAUSED_BOX
        self.assertTrue(bx0 <= x0 and y0 >= by0 and x1 <= bx1 and y1 <= by1,
                        "overlay at %s, outside %s" % (box, PAUSED_BOX))
        self.assertTrue(harness.pause_overlay_shown(after))

    def assert_quit_cleanly(self, game):
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
        self.assertEqual(game.fatal_lines(), [])

    def test_window_is_named_and_shows_the_picture(self):
        game = self.start_game()
        self.assertTrue(game.find_window(TITLE))
        x, y = game.wait_for_picture()
        self.assertTrue(0 <= x <= harness.SCREEN_W - harness.FRAME_W)
        self.assertTrue(0 <= y <= harness.SCREEN_H - harness.FRAME_H)
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_escape_on_the_title_screen_quits_with_status_0(self):
        game, _ = self.title_game()
        game.point_at_picture()
        game.key("Escape")
        self.assert_quit_cleanly(game)

    def test_close_button_quits_with_status_0(self):
        game, _ = self.title_game()
        game.close_window()
        self.assert_quit_cleanly(game)

    # The full-screen picture sits in the middle of the root (on this screen
    # it fills it, enlarged twice); the overlay is the only change, right
    # where it belongs on the root, every pixel of it a block of the scale.
    def test_switching_away_pauses_with_the_overlay_in_the_middle(self):
        game = self.start_game()
        place = game.wait_for_picture()
        self.assertEqual((place, place.scale), (FRAME_ORIGIN, harness.FRAME_SCALE))
        game.steady_frame(drawn)
        before = game.screenshot()
        game.focus_elsewhere()
        after = game.wait_for_screenshot(lambda s: s.rgb != before.rgb, what="the pause overlay")
        box, colors = harness.changes(before, after)
        self.assertEqual(set(colors), {LIGHT_YELLOW})
        ox, oy = FRAME_ORIGIN
        k = place.scale
        bx0, by0, bx1, by1 = (k * v for v in PAUSED_BOX)
        x0, y0, x1, y1 = box
        self.assertTrue(ox + bx0 <= x0 and oy + by0 <= y0 and x1 <= ox + bx1 and y1 <= oy + by1,
                        "overlay at %s on the root" % (box,))
        # The letters span the middle of the text, so the box is not much smaller.
        self.assertLess(x0, ox + bx0 + k * 8 * 4)
        self.assertGreater(x1, ox + bx1 - k * 8 * 4)
        self.assertEqual(harness.uneven_blocks(after.crop(ox, oy, k * harness.FRAME_W,
                                                          k * harness.FRAME_H), k), [])

    def test_close_button_while_paused_quits_with_status_0(self):
        game, title = self.title_game()
        game.focus_elsewhere()
        self.switch_away_and_see_overlay(game, title)
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_space_pauses_the_game_and_the_close_button_still_quits(self):
        game, title = self.title_game()
        game.point_at_picture()
        game.key("space")
        game.wait_for_frame(lambda f: f.rgb != title.rgb, what="a level")
        game.key("space")
        paused = game.steady_frame()
        self.assertTrue(harness.pause_overlay_shown(paused))
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_paused_game_swallows_other_keys_and_resumes_on_escape(self):
        game, title = self.title_game()
        game.focus_elsewhere()
        paused = self.switch_away_and_see_overlay(game, title)
        game.point_at_picture()
        game.key("Return", "a", "Left", "KP_8", "Up")
        time.sleep(SETTLE)
        self.assertTrue(game.running())
        self.assertEqual(game.frame().rgb, paused.rgb)
        # Escape only resumes: the title screen is back, and the game goes on.
        game.key("Escape")
        game.wait_for_frame(lambda f: f.rgb == title.rgb, what="the title without the overlay")
        time.sleep(SETTLE)
        self.assertTrue(game.running())
        self.assertEqual(game.frame().rgb, title.rgb)
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_space_while_paused_resumes_without_acting_on_the_title_screen(self):
        game, title = self.title_game()
        game.focus_elsewhere()
        self.switch_away_and_see_overlay(game, title)
        game.point_at_picture()
        game.key("space")
        game.wait_for_frame(lambda f: f.rgb == title.rgb, what="the title without the overlay")
        # Had the Space reached the title screen, a level would have started.
        time.sleep(SETTLE)
        self.assertEqual(game.frame().rgb, title.rgb)
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_alt_enter_while_paused_switches_the_display_and_stays_paused(self):
        game, title = self.title_game()
        first_place = game.wait_for_picture()
        game.focus_elsewhere()
        self.switch_away_and_see_overlay(game, title)
        game.point_at_picture()
        game.key_with("alt", "Return")
        other_place = game.wait_for_picture_elsewhere(first_place)
        self.assert_only_overlay(title, game.wait_for_frame(lambda f: f.rgb != title.rgb))
        game.point_at_picture()
        game.key_with("alt", "Return")
        self.assertEqual(game.wait_for_picture_elsewhere(other_place), first_place)
        self.assert_only_overlay(title, game.wait_for_frame(lambda f: f.rgb != title.rgb))
        game.close_window()
        self.assert_quit_cleanly(game)

    # With the pointer held by another program the game cannot go full-screen:
    # it starts in a window, and Alt+Enter leaves it there instead of ending.
    def test_alt_enter_that_cannot_switch_keeps_the_display_that_works(self):
        game = self.start_game(pointer_taken=True)
        # The library's full screen is tried first and shows for a moment
        # before it fails to take the pointer: the place once all is still.
        title = game.steady_frame(drawn)
        place = game.wait_for_picture()
        game.point_at_picture()
        game.focus_elsewhere()
        self.switch_away_and_see_overlay(game, title)
        game.key_with("alt", "Return")
        time.sleep(2 * SETTLE)
        self.assertIsNone(game.message_box_text())
        self.assertTrue(game.running(), game.stderr_text())
        self.assertEqual(game.wait_for_picture(), place)
        self.assert_only_overlay(title, game.frame())
        game.close_window()
        self.assert_quit_cleanly(game)

    def test_without_a_display_the_game_ends_with_status_1_and_one_line(self):
        for display in (None, harness.unused_display()):
            with self.subTest(display=display):
                env = {"DISPLAY": display} if display else {}
                game = self.start_game(screen=False, env=env)
                self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1)
                lines = game.stderr_text().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(TITLE + ": "), lines)
                game.stop()

    # Without its data the game cannot start: a fatal error like any other.
    def test_fatal_error_shows_a_message_box_and_ends_with_status_1(self):
        game = self.start_game(copy_data=False)
        text = harness.wait_until(game.message_box_text, 15, "a message box")
        # The display is back in text mode while the message shows.
        self.assertEqual(game.picture_windows(), [])
        self.assertTrue(game.running())
        game.dismiss_message_box()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 1)
        lines = game.fatal_lines()
        self.assertEqual(len(lines), 1, game.stderr_text())
        self.assertEqual(lines[0][len(TITLE) + 2:].strip(), text.strip())


if __name__ == "__main__":
    unittest.main(verbosity=2)
