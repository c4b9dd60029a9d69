"""Edge docking, the close box, the global hotkey Ctrl+F1 and the end of a session, on the real
window under Wine: the pointer over the edge strip, clicks on it, close requests of every
kind, the hotkey while the stand-in game has the keyboard, and WM_QUERYENDSESSION/WM_ENDSESSION.

Positions on the 1920 px wide virtual display at 96 dpi (W = 28800 twips): retracted at
W - 300 twips = 1900 px, parked at W - 400 twips = 1894 px (1893.33, on the next whole pixel), popped out at
W - width + 300 twips = 1920 - width + 20 px. A left edge of 1900 px or more counts as
retracted, anything left of it as out.
"""

from __future__ import annotations

import unittest

import harness
from harness import VK_CONTROL, VK_F1, VK_F4, VK_MENU, MOD_ALT, MOD_CONTROL, MOD_SHIFT, vk_of
from kvchat import EDGE_STRIP_ID, PARK_LEFT, WM_CLOSE, KvChat, requires_program

SCREEN_WIDTH = 1920
RETRACTED = 1900
PARKED = PARK_LEFT
EDGE_STRIP = 20  # pixels of a popped-out window past the right edge of the display

EM_GETSEL, EM_SETSEL = 0x00B0, 0x00B1
WM_NULL, WM_NCHITTEST, WM_SYSCOMMAND, WM_HOTKEY = 0x0000, 0x0084, 0x0112, 0x0312
WM_QUERYENDSESSION, WM_ENDSESSION = 0x0011, 0x0016
SC_CLOSE, HTCLOSE = 0xF060, 20
ERROR_HOTKEY_ALREADY_REGISTERED = 1409

# Where the pointer rests between cases: over the bare desktop, away from every window.
POINTER_AWAY = (5, 1075)
# How far into the visible part of the strip the pointer goes, and how far down it.
STRIP_INSET_X, STRIP_INSET_Y = 6, 200

# How far left of its place the window waits so that the strip's place lies over its list.
LIST_OFFSET = 100

INPUT_TEXT = "你好，world\r\n第二行"


def pointer_away(session: harness.Session) -> None:
    """Rests the pointer away from every window. X moves it; Wine does not follow the pointer
    over the bare desktop and would keep its old place, where a window that moves later could
    find it over its strip, so the driver's move tells Wine too."""
    session.x_move(*POINTER_AWAY)
    session.driver.mouse(*POINTER_AWAY)


def pop_out_left(window_width: int) -> int:
    return SCREEN_WIDTH - window_width + EDGE_STRIP


def lparam_of(x: int, y: int) -> int:
    return ((y & 0xFFFF) << 16) | (x & 0xFFFF)


def hotkey_lparam(modifiers: int, vk: int) -> int:
    return (vk << 16) | modifiers


class DockingCase(unittest.TestCase):
    """One running program per class; each test starts with the window at its opening place,
    the pointer away from it and a known text with a known selection in the input box."""

    kv: KvChat

    @classmethod
    def setUpClass(cls):
        cls.session = harness.session()
        pointer_away(cls.session)  # a window that opens under it gets a move
        cls.kv = KvChat()
        cls.driver = cls.kv.driver
        cls.opening = cls.kv.info()["rect"]
        edge_strip = next(child for child in cls.driver.children(cls.kv.hwnd)
                          if child["id"] == EDGE_STRIP_ID)
        cls.strip = edge_strip["rect"]  # in client coordinates

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()

    def setUp(self):
        self.pointer_away()
        self.place(self.opening["left"])
        self.driver.set_text(self.kv.input_box, INPUT_TEXT)
        self.driver.send(self.kv.input_box, EM_SETSEL, 1, 3)

    # Arranging ------------------------------------------------------------------------------------

    def pointer_away(self) -> None:
        pointer_away(self.session)

    def place(self, left: int) -> None:
        """Puts the window's left edge at `left` px, as a drag by the user would; nothing else."""
        self.driver.move(self.kv.hwnd, left, self.opening["top"])
        harness.wait_for_value(self.kv.left, left, "the window's left edge after the move")

    def strip_point(self, left: int) -> tuple[int, int]:
        """A screen point over the visible part of the edge strip while the window's left edge is at
        `left`."""
        info = self.kv.info()
        client = info["client"]
        frame_x = client["left"] - info["rect"]["left"]  # the left border's width
        x = left + frame_x + self.strip["left"] + STRIP_INSET_X
        self.assertLess(x, SCREEN_WIDTH, "the strip is off the screen")
        return x, client["top"] + self.strip["top"] + STRIP_INSET_Y

    def pointer_onto_strip(self) -> None:
        self.session.x_move(*self.strip_point(self.kv.left()))

    def pointer_then_window(self, left: int) -> None:
        """Leaves the pointer still where the strip will be, then brings the window under it.

        The pointer first rests on the list of the same window a little further left, so that
        Wine knows where it is (it does not follow the pointer over the bare desktop, and would
        send a mouse move with the click). Wine learns it when the program's thread takes in the
        X motion, which can be a while after X moved the pointer: that is waited for. Wine sends
        no mouse move when a window moves under a still pointer, so the click then comes alone.
        """
        target = self.strip_point(left)
        self.place(left - LIST_OFFSET)
        self.session.x_move(*target)
        harness.wait_for_value(self.driver.cursor, target, "where Wine has the pointer")
        self.assertEqual(self.driver.window_at(*target)["hwnd"], self.kv.phrase_list)
        self.assertEqual(self.kv.left(), left - LIST_OFFSET, "the pointer over the list docked")
        self.place(left)

    # Looking --------------------------------------------------------------------------------------

    def wait_left(self, expected: int) -> dict:
        harness.wait_for_value(self.kv.left, expected, "the window's left edge")
        return self.kv.info()

    def selection(self) -> tuple[int, int]:
        result = self.driver.send(self.kv.input_box, EM_GETSEL)
        return result & 0xFFFF, (result >> 16) & 0xFFFF

    def assert_only_left_moved(self, rect: dict) -> None:
        self.assertEqual((rect["top"], rect["width"], rect["height"]),
                         (self.opening["top"], self.opening["width"], self.opening["height"]))

    def assert_input_untouched(self) -> None:
        self.assertEqual(self.kv.text(), INPUT_TEXT)
        self.assertEqual(self.selection(), (1, 3))

    def typing_state(self) -> dict:
        """What a player who is about to type sees of the window."""
        in_front, focus = self.kv.keyboard()
        return {"left": self.kv.left(), "in front": in_front, "focus": focus,
                "text": self.kv.text(), "selection": self.selection()}

    def assert_popped_out_for_typing(self, text: str = INPUT_TEXT) -> None:
        """Popped out, in front, the input box focused with `text` in it (by default the text it
        had), the caret after the text and nothing selected; only the left edge moved. The
        program moves the window first and then focuses the box, and Wine hands over the focus
        a moment later, so the state is waited for as a whole."""
        expected = {"left": self.popped_out, "in front": True, "focus": "input box",
                    "text": text, "selection": (len(text), len(text))}
        harness.wait_for_value(self.typing_state, expected, "the window popped out for typing")
        self.assert_only_left_moved(self.kv.info()["rect"])

    @property
    def popped_out(self) -> int:
        return pop_out_left(self.opening["width"])

    def assert_still_running(self) -> None:
        self.driver.send(self.kv.hwnd, WM_NULL)  # answered only by a live window
        self.assertTrue(self.kv.app.running())
        self.assertTrue(self.kv.info()["visible"])


@requires_program
class StripTest(DockingCase):
    def test_pointer_over_the_strip_retracts_an_out_window_and_pops_out_a_retracted_one(self):
        # (case, left edge before, left edge after)
        cases = [
            ("out at the opening place", self.opening["left"], RETRACTED),
            ("parked", PARKED, RETRACTED),
            ("dragged to one pixel short of retracted", RETRACTED - 1, RETRACTED),
            ("retracted", RETRACTED, self.popped_out),
            ("dragged past retracted", RETRACTED + 8, self.popped_out),
        ]
        for case, before, after in cases:
            with self.subTest(case):
                self.setUp()
                self.place(before)
                self.pointer_onto_strip()
                if after == RETRACTED:
                    info = self.wait_left(after)
                    self.assert_only_left_moved(info["rect"])
                    self.assert_input_untouched()
                else:
                    self.assert_popped_out_for_typing()

    def test_pointer_round_trip_from_the_opening_place(self):
        self.pointer_onto_strip()
        self.wait_left(RETRACTED)
        # Wine sends no mouse move when the window leaves a still pointer: away and back.
        self.pointer_away()
        self.pointer_onto_strip()
        self.assert_popped_out_for_typing()

    def test_click_on_the_strip_pops_out_from_every_position(self):
        cases = [
            ("out at the opening place", self.opening["left"]),
            ("parked", PARKED),
            ("retracted", RETRACTED),
            ("dragged past retracted", RETRACTED + 8),
        ]
        for case, before in cases:
            with self.subTest(case):
                self.setUp()
                self.pointer_then_window(before)
                self.session.xdotool("click", 1)
                self.assert_popped_out_for_typing()


@requires_program
class CloseRequestTest(DockingCase):
    def close_box_point(self) -> tuple[int, int]:
        """A screen point that the window itself reports as its close box (WM_NCHITTEST)."""
        rect = self.kv.info()["rect"]
        for y in range(rect["top"], rect["top"] + 40, 2):
            for x in range(rect["right"] - 1, rect["right"] - 60, -2):
                if self.driver.send(self.kv.hwnd, WM_NCHITTEST, 0, lparam_of(x, y)) == HTCLOSE:
                    # A few pixels further in, so the click lands inside the box.
                    return x - 4, y + 4
        self.fail("the window has no close box in its caption")

    def click_close_box(self) -> None:
        x, y = self.close_box_point()
        self.assertEqual(self.driver.window_at(x, y)["root"], self.kv.hwnd,
                         "the close box is covered")
        self.session.x_click(x, y)

    def alt_f4(self) -> None:
        self.kv.keys(VK_MENU, VK_F4)

    def test_every_close_request_parks_the_window_and_the_program_goes_on(self):
        ways = {
            "WM_CLOSE": lambda: self.driver.post(self.kv.hwnd, WM_CLOSE),
            "SC_CLOSE": lambda: self.driver.post(self.kv.hwnd, WM_SYSCOMMAND, SC_CLOSE),
            "Alt+F4": self.alt_f4,
            "close box": self.click_close_box,
        }
        starts = {"out": lambda: None, "retracted": lambda: self.place(RETRACTED)}
        for way, close in ways.items():
            for start, arrange in starts.items():
                if way == "close box" and start == "retracted":
                    continue  # the close box is past the right edge of the display then
                with self.subTest(way=way, start=start):
                    self.setUp()
                    arrange()
                    close()
                    info = self.wait_left(PARKED)
                    self.assert_only_left_moved(info["rect"])
                    self.assert_input_untouched()
                    self.assert_still_running()

    def test_parked_window_counts_as_out(self):
        self.driver.post(self.kv.hwnd, WM_CLOSE)
        self.wait_left(PARKED)
        self.pointer_onto_strip()
        self.wait_left(RETRACTED)
        self.pointer_away()
        self.pointer_onto_strip()
        self.assert_popped_out_for_typing()


@requires_program
class HotKeyTest(DockingCase):
    """Ctrl+F1 while the stand-in game has the keyboard."""

    def setUp(self):
        super().setUp()
        self.game = harness.start_game()
        self.addCleanup(self.game.stop)
        self.game_in_front()
        # A player's pointer rests on the game, where Wine follows it.
        rect = self.driver.info(self.game.hwnd)["rect"]
        centre = (rect["left"] + rect["width"] // 2, rect["top"] + rect["height"] // 2)
        self.session.x_move(*centre)
        self.driver.mouse(*centre)

    def game_in_front(self) -> None:
        self.driver.activate(self.game.hwnd)
        harness.wait_for_value(self.driver.foreground, lambda w: w["hwnd"] == self.game.hwnd,
                               "the game in front")

    def press_hotkey(self) -> None:
        self.driver.keys(VK_CONTROL, VK_F1)

    def test_from_park_first_press_retracts_second_pops_out_with_the_input_emptied(self):
        self.driver.post(self.kv.hwnd, WM_CLOSE)
        self.wait_left(PARKED)
        self.game_in_front()

        self.press_hotkey()
        info = self.wait_left(RETRACTED)
        self.assert_only_left_moved(info["rect"])
        self.assert_input_untouched()
        self.assertEqual(self.driver.foreground()["hwnd"], self.game.hwnd)

        self.press_hotkey()
        self.assert_popped_out_for_typing(text="")

        # Now that the program has the keyboard the same key sends it back.
        self.press_hotkey()
        self.wait_left(RETRACTED)

    def test_hotkey_messages_for_other_keys_are_passed_over(self):
        others = {
            "another id": (2, hotkey_lparam(MOD_CONTROL, VK_F1)),
            "Alt+F1": (1, hotkey_lparam(MOD_ALT, VK_F1)),
            "Ctrl+Shift+F1": (1, hotkey_lparam(MOD_CONTROL | MOD_SHIFT, VK_F1)),
            "Ctrl+F2": (1, hotkey_lparam(MOD_CONTROL, VK_F1 + 1)),
        }
        for barrier, (case, (wparam, lparam)) in enumerate(others.items(), start=1):
            with self.subTest(case):
                self.driver.post(self.kv.hwnd, WM_HOTKEY, wparam, lparam)
                self.wait_for_posted_messages(barrier)
                self.assertEqual(self.kv.left(), self.opening["left"])
        self.driver.post(self.kv.hwnd, WM_HOTKEY, 1, hotkey_lparam(MOD_CONTROL, VK_F1))
        self.wait_left(RETRACTED)

    def wait_for_posted_messages(self, mark: int) -> None:
        """Posts a harmless EM_SETSEL behind what was posted before and waits until it is done:
        one thread, one queue, first in first out."""
        self.driver.post(self.kv.input_box, EM_SETSEL, 0, mark)
        harness.wait_for_value(self.selection, (0, mark),
                               "the selection that marks the posted messages as handled")


@requires_program
class HotKeyOwnershipTest(unittest.TestCase):
    """Ctrl+F1 is the program's while it runs and nobody's after it."""

    def game_registration(self, game: harness.Game) -> harness.Record:
        return game.wait_for(lambda r: r.kind == "hotkey_registered",
                             what="the game's hotkey registration")

    def setUp(self):
        pointer_away(harness.session())

    def test_taken_while_running_and_free_after_ctrl_q(self):
        kv = KvChat()
        self.addCleanup(kv.stop)
        self.assertFalse(kv.driver.hotkey_free().get("ok"))
        rival = harness.start_game(hold_hotkey=True)
        self.addCleanup(rival.stop)
        self.assertEqual(self.game_registration(rival).fields,
                         {"ok": "0", "code": str(ERROR_HOTKEY_ALREADY_REGISTERED)})
        rival.stop()

        kv.keys(VK_CONTROL, vk_of("Q"))
        self.assertEqual(kv.app.wait_exit(harness.WAIT_TIMEOUT), 0)
        heir = harness.start_game(hold_hotkey=True)
        self.addCleanup(heir.stop)
        self.assertEqual(self.game_registration(heir).fields.get("ok"), "1")
        mark = heir.mark()
        heir.session.driver.keys(VK_CONTROL, VK_F1)
        heir.wait_for(lambda r: r.kind == "hotkey", since=mark, what="Ctrl+F1 in the game")

    def test_without_the_hotkey_the_program_still_docks_with_the_pointer(self):
        holder = harness.start_game(hold_hotkey=True)
        self.addCleanup(holder.stop)
        self.assertEqual(self.game_registration(holder).fields.get("ok"), "1")
        kv = KvChat()
        self.addCleanup(kv.stop)
        opening = kv.left()

        mark = holder.mark()
        kv.driver.keys(VK_CONTROL, VK_F1)
        holder.wait_for(lambda r: r.kind == "hotkey", since=mark, what="Ctrl+F1 in the game")
        self.assertEqual(kv.left(), opening)

        client = kv.info()["client"]
        pointer_away(kv.session)
        kv.session.x_move(client["left"] + STRIP_INSET_X, client["top"] + 300)
        harness.wait_for_value(kv.left, RETRACTED, "the window's left edge")


@requires_program
class SessionEndTest(unittest.TestCase):
    def test_log_off_is_never_refused_and_ends_the_program_with_the_hotkey_freed(self):
        pointer_away(harness.session())
        kv = KvChat()
        self.addCleanup(kv.stop)
        driver = kv.driver
        self.assertNotEqual(driver.send(kv.hwnd, WM_QUERYENDSESSION), 0)

        # A log-off that another program refused: the session goes on, and so does the program.
        driver.send(kv.hwnd, WM_ENDSESSION, 0)
        self.assertTrue(kv.app.running())
        self.assertFalse(driver.hotkey_free().get("ok"))

        # The program may end inside the message, before it could answer it.
        driver.call("send", kv.hwnd, WM_ENDSESSION, 1, 0, check=False)
        self.assertEqual(kv.app.wait_exit(harness.WAIT_TIMEOUT), 0)
        self.assertTrue(driver.hotkey_free().get("ok"))


if __name__ == "__main__":
    unittest.main()
