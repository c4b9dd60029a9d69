"""Edge docking, close requests, the global hotkey Ctrl+F1 and Ctrl+Q, on the real window under
openbox: the pointer over the edge strip, clicks on it, the close box and Alt+F4 (both reach
the program as WM_DELETE_WINDOW), and the hotkey while the stand-in game has the keyboard.

Positions at 96 dpi on the 1920 px display (W = 28800 twips): retracted at W - 300 twips =
1900 px, parked at W - 400 twips = 1893.33 px (1893 or 1894), popped out at
W - width + 300 twips = 1920 - width + 20 px. Window managers keep windows on screen, so the
program narrows the window to the part that shows (its right edge at the edge of the display)
instead of moving it past the edge; its content keeps its place in the window.
"""

from __future__ import annotations

import unittest

import xlib
import xsession
from program import POP_OUT_OVERHANG_TWIPS, RETRACT_TWIPS, KvChat, dock_left, requires_program
from test_sending import park_lefts

# Where the pointer rests between cases: the bare desktop, away from every window.
POINTER_AWAY = (5, 1075)
# How far into the strip the pointer goes, from its left and from its top.
STRIP_INSET_X, STRIP_INSET_Y = 6, 200
INPUT_TEXT = "你好，world"


def retracted_left(dpi: int = 96) -> int:
    return round(dock_left(RETRACT_TWIPS, dpi))


def popped_out_left(full_width: int, dpi: int = 96) -> int:
    return round(xsession.SCREEN_WIDTH - full_width + POP_OUT_OVERHANG_TWIPS * dpi / 1440)


class DockingCase(unittest.TestCase):
    """One program per class; each test starts with the window at its opening place, the
    pointer away from it and a known text in the input box with the caret at its start."""

    kv: KvChat

    @classmethod
    def setUpClass(cls):
        cls.session = xsession.session()
        cls.session.move(*POINTER_AWAY)
        cls.kv = KvChat()
        cls.opening = cls.kv.frame()
        cls.input_offset = cls.kv.widget("inputBox")["rect"]["x"] - cls.opening["left"]

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()

    def setUp(self):
        self.restore()
        self.kv.type_into_input(INPUT_TEXT)
        self.session.key("ctrl+Home")
        self.kv.wait_for(lambda: self.kv.input()["cursor"] == 0, "the caret at the start")
        self.move_window(self.opening["left"])

    # Arranging --------------------------------------------------------------------------------

    def move_window(self, left: int) -> None:
        """Drags the window by its title bar to put its left edge at `left`, as a person would."""
        frame = self.kv.frame()
        if frame["left"] == left:
            return
        grip_x, grip_y = frame["left"] + min(200, frame["width"] // 2), frame["top"] + 8
        self.session.move(grip_x, grip_y)
        self.session.xdotool("mousedown", 1)
        steps = 5
        for step in range(1, steps + 1):
            self.session.move(grip_x + (left - frame["left"]) * step // steps, grip_y)
        self.session.xdotool("mouseup", 1)
        self.session.move(*POINTER_AWAY)
        self.kv.wait_for(lambda: self.kv.left() == left, f"the window dragged to {left}",
                         seen=self.kv.frame)

    def strip_point(self) -> tuple[int, int]:
        strip = self.kv.widget("edgeStrip")["rect"]
        x = max(strip["x"], self.kv.left()) + STRIP_INSET_X
        self.assertLess(x, xsession.SCREEN_WIDTH, f"the strip is off the screen: {strip}")
        return x, strip["y"] + STRIP_INSET_Y

    def pointer_onto_strip(self) -> None:
        self.session.move(*self.strip_point())

    def restore(self) -> None:
        """Brings a docked window out with the pointer (a parked one takes two passes), then
        back to its opening place; the pointer ends away from it."""
        for _ in range(2):
            self.session.move(*POINTER_AWAY)
            if self.kv.left() < park_lefts()[0]:
                break
            before = self.kv.left()
            self.pointer_onto_strip()
            self.kv.wait_for(lambda: self.kv.left() != before, "the window to leave the edge")
        self.session.move(*POINTER_AWAY)

    def park_by_close_request(self) -> None:
        self.kv.activate()
        self.session.key("alt+F4")
        self.kv.wait_left(park_lefts())

    # Looking --------------------------------------------------------------------------------------

    def assert_docked(self, frame: dict, lefts) -> None:
        self.assertIn(frame["left"], lefts)
        self.assertLessEqual(abs(frame["right"] - xsession.SCREEN_WIDTH), 1,
                             f"only the strip shows, up to the edge: {frame}")
        self.assertEqual((frame["top"], frame["height"]),
                         (self.opening["top"], self.opening["height"]))

    def assert_popped_out(self, frame: dict) -> None:
        """All of the window but its rightmost 300 twips shows, its content where it was. The
        window moves left and then widens (never standing where it would leave the screen), so
        its left edge can be in place a moment before its right edge."""
        self.assertEqual(frame["left"], popped_out_left(self.kv.full_width))

        def widened() -> dict | None:
            frame = self.kv.frame()
            return frame if abs(frame["right"] - xsession.SCREEN_WIDTH) <= 1 else None

        frame = self.kv.wait_for(widened, "the popped-out window's right edge at the screen's "
                                 "edge", seen=self.kv.frame)
        self.assertEqual((frame["top"], frame["height"]),
                         (self.opening["top"], self.opening["height"]))
        self.assertEqual(self.kv.widget("inputBox")["rect"]["x"] - frame["left"],
                         self.input_offset)

    def assert_ready_for_typing(self, text: str) -> None:
        """Text as given, the input box focused, the caret after the text, nothing selected."""
        self.kv.wait_for(lambda: self.kv.focus_name() == "inputBox", "the input box focused")
        state = self.kv.input()
        self.assertEqual(state["text"], text)
        self.assertEqual((state["cursor"], state["anchor"]), (len(text), len(text)))

    def assert_input_untouched(self) -> None:
        state = self.kv.input()
        self.assertEqual((state["text"], state["cursor"], state["anchor"]), (INPUT_TEXT, 0, 0))


@requires_program
class StripTest(DockingCase):
    def test_the_pointer_retracts_an_out_window_and_pops_out_a_retracted_one(self):
        self.pointer_onto_strip()
        self.assert_docked(self.kv.wait_left(retracted_left()), (retracted_left(),))
        self.assert_input_untouched()

        self.session.move(*POINTER_AWAY)
        self.pointer_onto_strip()
        self.assert_popped_out(self.kv.wait_left(popped_out_left(self.kv.full_width)))
        self.assert_ready_for_typing(INPUT_TEXT)
        self.assertEqual(self.session.active_window(), self.kv.window)

    def test_coming_back_to_the_very_pixel_it_last_left_still_counts(self):
        """A player pushing the mouse against the right screen edge may hit the same pixel
        again; X then reports only the pointer's entry, no move, and that must dock too."""
        for attempt in ("first time", "the same pixel again"):
            with self.subTest(attempt):
                self.retract_with_the_hotkey()
                if attempt == "first time":
                    point = self.strip_point()
                self.session.move(*point)
                self.assert_popped_out(self.kv.wait_left(popped_out_left(self.kv.full_width)))
                self.session.move(*POINTER_AWAY)

    def retract_with_the_hotkey(self) -> None:
        self.kv.activate()
        self.session.key("ctrl+F1")
        self.kv.wait_left(retracted_left())

    def test_a_parked_window_counts_as_out(self):
        self.park_by_close_request()
        self.pointer_onto_strip()
        self.assert_docked(self.kv.wait_left(retracted_left()), (retracted_left(),))

    def test_one_click_on_the_strip_pops_out_a_parked_or_retracted_window(self):
        # An out window cannot be clicked there without the pointer arriving first, and that
        # arrival retracts it (on Windows too, where a window that moves under the pointer gets
        # a mouse move as well).
        arrangements = {
            "parked": self.park_by_close_request,
            "retracted": lambda: (self.pointer_onto_strip(),
                                  self.kv.wait_left(retracted_left()),
                                  self.session.move(*POINTER_AWAY)),
        }
        for case, arrange in arrangements.items():
            with self.subTest(case):
                self.setUp()
                arrange()
                self.session.click(*self.strip_point())
                self.assert_popped_out(self.kv.wait_left(popped_out_left(self.kv.full_width)))
                self.assert_ready_for_typing(INPUT_TEXT)
                self.session.move(*POINTER_AWAY)


@requires_program
class CloseRequestTest(DockingCase):
    def close_box(self) -> tuple[int, int]:
        """The close button that openbox draws at the right end of the title bar."""
        frame, inner = self.kv.frame(), self.session.x.geometry(self.kv.window)
        title_height = inner["top"] - frame["top"]
        return frame["right"] - title_height // 2 - 2, frame["top"] + title_height // 2

    def test_the_close_box_and_alt_f4_park_the_window_and_the_program_goes_on(self):
        ways = {"Alt+F4": lambda: (self.kv.activate(), self.session.key("alt+F4")),
                "close box": lambda: self.session.click(*self.close_box())}
        for way, close in ways.items():
            with self.subTest(way):
                self.setUp()
                close()
                self.assert_docked(self.kv.wait_left(park_lefts()), park_lefts())
                self.assert_input_untouched()
                self.assertTrue(self.kv.running())
                self.assertIn(self.kv.window, self.session.clients())


@requires_program
class HotKeyTest(DockingCase):
    """Ctrl+F1 while the stand-in game has the keyboard."""

    def setUp(self):
        super().setUp()
        self.game = self.session.start_game()
        self.addCleanup(self.game.stop)

    def press_hotkey(self, *around: str) -> None:
        self.game_mark = self.game.mark()
        self.session.key(*around, "ctrl+F1", *reversed(around))

    def test_from_park_the_first_press_retracts_and_the_second_pops_out_emptied(self):
        self.park_by_close_request()
        self.game.activate()
        self.press_hotkey()
        self.assert_docked(self.kv.wait_left(retracted_left()), (retracted_left(),))
        self.assert_input_untouched()
        self.assertEqual(self.session.active_window(), self.game.window, "the game keeps the keys")
        typed = [r.keysym for r in self.game.since(self.game_mark) if r.kind == "key"]
        self.assertNotIn("F1", typed, "the hotkey is not typed into the game")

        self.press_hotkey()
        self.assert_popped_out(self.kv.wait_left(popped_out_left(self.kv.full_width)))
        self.assert_ready_for_typing("")
        self.assertEqual(self.session.active_window(), self.kv.window)

        self.press_hotkey()
        self.assert_docked(self.kv.wait_left(retracted_left()), (retracted_left(),))

    def test_the_hotkey_works_with_num_lock_and_caps_lock_on(self):
        for lock in ("Num_Lock", "Caps_Lock"):
            with self.subTest(lock):
                self.setUp()
                self.game.activate()
                self.press_hotkey(lock)  # the lock goes on before and off after
                self.kv.wait_left(retracted_left())


@requires_program
class HotKeyOwnershipTest(unittest.TestCase):
    def setUp(self):
        self.session = xsession.session()

    def test_ctrl_f1_is_held_while_the_program_runs_and_free_after_ctrl_q(self):
        kv = KvChat()
        self.addCleanup(kv.stop)
        self.assertTrue(xlib.key_grab_taken(self.session.display))
        kv.activate()
        self.session.key("ctrl+q")
        self.assertEqual(kv.wait_exit(10), 0)
        self.assertNotIn(kv.window, self.session.clients())
        heir = self.session.start_game(grab_hotkey=True)
        self.addCleanup(heir.stop)
        self.assertEqual(heir.wait_for(lambda r: r.kind == "hotkey_grabbed").fields, {"ok": "1"})
        mark = heir.mark()
        self.session.key("ctrl+F1")
        heir.wait_for(lambda r: r.kind == "hotkey", since=mark, what="Ctrl+F1 in the other program")

    def test_without_the_hotkey_the_program_runs_and_docks_with_the_pointer(self):
        holder = self.session.start_game(grab_hotkey=True)
        self.addCleanup(holder.stop)
        self.assertEqual(holder.wait_for(lambda r: r.kind == "hotkey_grabbed").fields, {"ok": "1"})
        kv = KvChat()
        self.addCleanup(kv.stop)
        opening = kv.left()
        mark = holder.mark()
        self.session.key("ctrl+F1")
        holder.wait_for(lambda r: r.kind == "hotkey", since=mark, what="Ctrl+F1 in the holder")
        self.assertEqual(kv.left(), opening)
        strip = kv.widget("edgeStrip")["rect"]
        self.session.move(*POINTER_AWAY)
        self.session.move(strip["x"] + STRIP_INSET_X, strip["y"] + STRIP_INSET_Y)
        kv.wait_left(retracted_left())


if __name__ == "__main__":
    unittest.main()
