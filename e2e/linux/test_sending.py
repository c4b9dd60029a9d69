"""Sending into the stand-in game through the window manager: the program's Alt+Tab must really
switch to the game (openbox does it), the game's chat line must get exactly the text, and the
twelve key events must keep their waits, measured where the X server handled them."""

from __future__ import annotations

import unittest

import xsession
from program import ACCEPT_ROLE, PARK_TWIPS, KvChat, dock_left, gbk_lines, requires_program

# Key families of the keysyms the program may use for each key.
KEY_FAMILY = {"Alt_L": "Alt", "Alt_R": "Alt", "Meta_L": "Alt", "Tab": "Tab", "Return": "Enter",
              "KP_Enter": "Enter", "Control_L": "Ctrl", "Control_R": "Ctrl", "v": "V", "V": "V",
              "Shift_L": "Shift", "Shift_R": "Shift", "Super_L": "Super", "Super_R": "Super"}
# The twelve key events of a send and the wait after each, in milliseconds.
SEQUENCE = [("Alt", True, 50), ("Tab", True, 0), ("Tab", False, 50), ("Alt", False, 100),
            ("Enter", True, 0), ("Enter", False, 50), ("Ctrl", True, 0), ("V", True, 50),
            ("V", False, 0), ("Ctrl", False, 100), ("Enter", True, 0), ("Enter", False, 0)]
# What reaches the game: openbox takes Alt+Tab, the game gets the rest.
GAME_SEES = [(key, down) for key, down, _ in SEQUENCE[4:]]
TOLERANCE_MS = 15
NOT_SWITCHED = "没能切换到游戏窗口"
CLIPBOARD_BUSY = "剪贴板"


def family(record) -> str:
    return KEY_FAMILY.get(record.keysym, record.keysym)


def send_sequence(game, mark) -> list:
    """The key events of the last send as the server handled them, from its Alt press on."""
    keys = [r for r in game.since(mark) if r.kind == "rec"]
    alt_downs = [i for i, r in enumerate(keys) if family(r) == "Alt" and r.down]
    return keys[alt_downs[-1]:] if alt_downs else []


def park_lefts(dpi: int = 96) -> tuple[int, int]:
    """The park position's left edge lies between two pixels: either is the park position."""
    exact = dock_left(PARK_TWIPS, dpi)
    return int(exact), int(exact) + (0 if exact == int(exact) else 1)


class SendCase(unittest.TestCase):
    """One game for the class, one program per test; the game is in front before each test and
    the program then, so that Alt+Tab goes back to the game."""

    PHRASES = ["gg", "12.ab.cd", "集合！", "大家好，我来了"]

    @classmethod
    def setUpClass(cls):
        cls.session = xsession.session()
        cls.game = cls.session.start_game()

    @classmethod
    def tearDownClass(cls):
        cls.game.stop()

    def setUp(self):
        self.game.activate()
        self.kv = KvChat(gbk_lines(*self.PHRASES))
        self.addCleanup(self.kv.stop)
        self.addCleanup(self.kv.dismiss_boxes)
        self.mark = self.game.mark()

    def wait_chats(self, count: int = 1) -> list[str]:
        self.game.wait_for(lambda r: len(self.game.chats(self.mark)) >= count, since=self.mark,
                           what=f"{count} chat line(s) in the game")
        self.kv.wait_left(park_lefts())
        return self.game.chats(self.mark)

    def assert_timed_sequence(self) -> None:
        records = send_sequence(self.game, self.mark)
        self.assertEqual([(family(r), r.down) for r in records],
                         [(key, down) for key, down, _ in SEQUENCE],
                         [r.raw for r in records])
        for index, (record, following) in enumerate(zip(records, records[1:])):
            wait = SEQUENCE[index][2]
            self.assertLessEqual(abs(following.time - record.time - wait), TOLERANCE_MS,
                                 f"wait after event {index + 1}: {record.raw} -> {following.raw}")


@requires_program
class SendTest(SendCase):
    def test_enter_sends_the_typed_text_with_the_twelve_keys_and_their_waits(self):
        for case, text in (("ascii", "hello, gg. 8.30"), ("chinese", "大家好，gg. 8.30 见！")):
            with self.subTest(case):
                self.mark = self.game.mark()
                self.kv.type_into_input(text)
                self.session.key("Return")
                self.assertEqual(self.wait_chats(), [text])
                self.assert_timed_sequence()
                received = [(family(r), r.down) for r in self.game.since(self.mark)
                            if r.kind == "key"]
                self.assertEqual(received, GAME_SEES, "the game got the keys after Alt+Tab only")
                self.assertEqual(self.session.active_window(), self.game.window)
                self.assertEqual(self.kv.text(), "", "no line break left behind by the Enter")
                self.assertEqual(self.session.clipboard(), text, "the program still serves it")
                self.assertEqual(self.kv.caption("HistorySlot1"), text + "...&1")

    def test_enter_in_the_list_and_f4_send_the_input_box_and_park_the_window(self):
        self.kv.activate()
        self.assertEqual(self.kv.focus_name(), "phraseList", "the list has the keys at start")
        self.session.key("Return")
        self.assertEqual(self.wait_chats(), ["大家好！"])
        frame = self.kv.frame()
        self.assertIn(frame["left"], park_lefts())
        self.assertLessEqual(abs(frame["right"] - xsession.SCREEN_WIDTH), 1,
                             f"the strip reaches the edge of the display: {frame}")
        self.assertIn("_NET_WM_STATE_ABOVE", self.session.wm_state(self.kv.window))

        self.game.activate()
        self.kv.pop_out()
        self.kv.type_into_input("F4 发送")
        self.session.key("F4")
        self.assertEqual(self.wait_chats(2), ["大家好！", "F4 发送"])

    def test_a_double_click_sends_the_phrase(self):
        self.kv.activate()
        self.kv.click_list_item(2, repeat=2)
        self.assertEqual(self.wait_chats(), ["集合！"])

    def test_a_click_fills_the_input_box_by_the_list_text_rule_and_sends_nothing(self):
        self.kv.activate()
        self.kv.click_list_item(1)
        self.kv.wait_text("12")
        self.session.key("Down")
        self.kv.wait_text("集合！")
        self.assertEqual(self.game.chats(self.mark), [])

    def test_quick_command_access_keys_send_a_phrase_or_its_placeholder(self):
        cases = [("alt+1", "3", "集合！"), ("alt+2", "2", "语句12"), ("alt+3", "0", "语句30")]
        for menu, digit, expected in cases:
            with self.subTest(f"{menu} {digit}"):
                self.mark = self.game.mark()
                self.game.activate()
                self.kv.activate()
                self.session.key(menu)
                self.kv.wait_for(lambda: self.kv.call("menus").get("openMenu"), "a menu to open")
                self.session.key(digit)
                self.assertEqual(self.wait_chats(), [expected])

    def test_a_history_item_sends_its_text_again_and_keeps_the_order(self):
        self.kv.type_into_input("ok.")
        self.session.key("Return")
        self.assertEqual(self.wait_chats(), ["ok."])
        self.kv.activate()
        self.session.key("alt+n")
        self.kv.wait_for(lambda: self.kv.call("menus").get("openMenu") == "ChatMenu",
                         "the chat menu to open")
        self.session.key("n")
        self.kv.wait_for(lambda: self.kv.call("menus").get("openMenu") == "HistoryMenu",
                         "the history menu to open")
        self.session.key("1")
        self.assertEqual(self.wait_chats(2), ["ok.", "ok."])
        self.assertEqual([self.kv.caption(f"HistorySlot{slot}") for slot in (1, 2)],
                         ["ok....&1", "开心就好...&2"])

    def test_an_empty_input_box_sends_an_empty_line(self):
        self.kv.clear_input()
        self.session.key("Return")
        self.assertEqual(self.wait_chats(), [""])
        self.assert_timed_sequence()


@requires_program
class ClipboardTest(SendCase):
    """The CLIPBOARD selection belongs to one client at a time; the game pastes from its owner."""

    def test_the_program_takes_the_clipboard_from_its_owner_and_keeps_it_after_the_send(self):
        keeper = self.session.keep_clipboard("copied elsewhere")
        self.addCleanup(keeper.stop)
        self.kv.type_into_input("mine")
        self.session.key("Return")
        self.assertEqual(self.wait_chats(), ["mine"])
        self.assertIn("lost", keeper.events())
        self.assertEqual(self.session.clipboard(), "mine")

    def test_a_clipboard_taken_back_by_another_program_is_never_pasted_as_the_chat(self):
        """A clipboard manager that takes the selection back at once, serving its own text.
        Either the game gets exactly the typed text, or the send stops and keeps it."""
        keeper = self.session.keep_clipboard("not the chat", retake=True)
        self.addCleanup(keeper.stop)
        self.kv.type_into_input("mine")
        self.session.key("Return")
        outcome = self.kv.wait_for(
            lambda: self.game.chats(self.mark) or self.kv.boxes(),
            "the chat line or a message box")
        if self.kv.boxes():
            box = self.kv.boxes()[0]
            self.assertIn(CLIPBOARD_BUSY, box["text"])
            self.kv.press_box_button(ACCEPT_ROLE)
            self.kv.wait_text("mine")
            self.assertEqual(self.game.chats(self.mark), [])
        else:
            self.assertEqual(outcome, ["mine"], "the game pasted another program's text")


@requires_program
class NoSwitchTest(unittest.TestCase):
    """Alt+Tab that leaves the program in front: the send stops before Enter."""

    def setUp(self):
        self.session = xsession.session()

    def assert_stopped_after_alt_tab(self, kv: KvChat, recorder, mark: int) -> None:
        def sends_so_far() -> str:
            alt_presses = [r for r in recorder.since(mark)
                           if r.kind == "rec" and family(r) == "Alt" and r.down]
            return (f"{len(alt_presses)} Alt+Tab sequence(s) so far (each Enter that followed "
                    f"went into the program itself), input box {kv.text()!r}")

        box = kv.wait_for(lambda: next(iter(kv.boxes()), None), "the not-switched message box",
                          seen=sends_so_far)
        self.assertIn(NOT_SWITCHED, box["text"])
        self.assertEqual(box["title"], "《KESTRELVORN》聊天输入工具")
        records = send_sequence(recorder, mark)
        self.assertEqual([(family(r), r.down) for r in records],
                         [("Alt", True), ("Tab", True), ("Tab", False), ("Alt", False)])
        kv.press_box_button(ACCEPT_ROLE)
        kv.wait_text("no switch")
        self.assertEqual(self.session.clipboard(), "no switch")
        self.assertIn(kv.left(), park_lefts())
        self.assertEqual(recorder.chats(mark), [])

    def test_the_game_on_another_desktop_is_out_of_alt_tabs_reach(self):
        game = self.session.start_game()
        self.addCleanup(game.stop)
        kv = KvChat()
        self.addCleanup(kv.stop)
        self.addCleanup(kv.dismiss_boxes)
        self.session.xdotool("set_desktop_for_window", game.window, 1)
        kv.type_into_input("no switch")
        mark = game.mark()
        self.session.key("Return")
        self.assert_stopped_after_alt_tab(kv, game, mark)


if __name__ == "__main__":
    unittest.main()
