"""Sending into the game: the stand-in game records every key event that reaches it with its
time, emulates Alt+Tab, and runs a chat line (Enter opens it, Ctrl+V pastes, Enter sends)."""

from __future__ import annotations

import unittest

import harness
from harness import VK_CONTROL, VK_MENU, VK_RETURN, vk_of
from kvchat import PARK_LEFT, KvChat, gbk_lines, requires_program

# The twelve key events of a send and the wait after each, in milliseconds.
SEQUENCE = [(18, True, 50), (9, True, 0), (9, False, 50), (18, False, 100), (13, True, 0),
            (13, False, 50), (17, True, 0), (86, True, 50), (86, False, 0), (17, False, 100),
            (13, True, 0), (13, False, 0)]
TOLERANCE_MS = 15
# A loaded machine can hold up any thread of a send (the program's, or the game's hook thread
# that each key event waits for) for tens of milliseconds. That disturbs one send here and
# there; a program that waits wrongly does so in every send. So a send whose waits are off is
# repeated, up to this many sends, and one of them must keep every wait.
SEND_ATTEMPTS = 5
# A clipboard hold that only release_clipboard() ends, in practice.
HOLD_UNTIL_RELEASED_MS = 120_000


def sequence_records(game, mark):
    """The key events of the last send that the game saw, as the low-level hook logged them."""
    keys = [r for r in game.since(mark) if r.kind == "ll" and r.injected]
    alt_downs = [i for i, r in enumerate(keys) if r.vk == 18 and r.down]
    return keys[alt_downs[-1]:] if alt_downs else []


@requires_program
class SendTest(unittest.TestCase):
    PHRASES = ["gg", "12.ab.cd", "集合！", "大家好，我来了"]

    @classmethod
    def setUpClass(cls):
        cls.game = harness.start_game()

    @classmethod
    def tearDownClass(cls):
        cls.game.stop()

    def setUp(self):
        self.kv = KvChat(gbk_lines(*self.PHRASES))
        self.driver = self.kv.driver
        self.opening = self.kv.info()["rect"]
        self.mark = self.game.mark()

    def tearDown(self):
        self.kv.stop()

    def type_into_input_box(self, text):
        self.driver.set_text(self.kv.input_box, "")
        self.kv.activate()
        rect = self.driver.children(self.kv.hwnd)[0]["rect"]
        client = self.kv.info()["client"]
        self.driver.click(client["left"] + rect["left"] + 20, client["top"] + rect["top"] + 20)
        harness.wait_for_value(self.kv.focus, "input box", "the focus after a click on the box")
        self.rest_pointer_on_the_game()
        self.driver.type_text(text)
        self.kv.wait_text(text)

    def rest_pointer_on_the_game(self):
        """Xvfb has no window manager, so X's focus follows the pointer once a window moves
        away from under it; a pointer left over the parked window's old place would hand the
        keyboard to the desktop. A player's pointer rests on the game."""
        rect = self.driver.info(self.game.hwnd)["rect"]
        self.driver.mouse(rect["left"] + rect["width"] // 2, rect["top"] + rect["height"] // 2)

    def wait_chat(self, count=1):
        harness.wait_for_value(lambda: self.game.chats(self.mark),
                               lambda chats: len(chats) >= count, f"{count} chat line(s) sent")
        # The send ends with the park; under Wine, activating the window while it still moves
        # can leave the desktop in front.
        self.wait_parked()
        return self.game.chats(self.mark)

    def wait_parked(self):
        harness.wait_for_value(self.kv.left, PARK_LEFT, "the window's left edge")

    def wait_menu_open(self):
        harness.wait_for_value(lambda: self.kv.info()["menu_mode"], True, "the menu open")

    def test_enter_sends_the_typed_text_with_the_twelve_keys_and_their_waits(self):
        text = "大家好，gg. 8.30 见"
        missed = []  # per send: (event, how many ms its wait was off) beyond the tolerance
        for attempt in range(SEND_ATTEMPTS):
            if attempt:
                self.driver.move(self.kv.hwnd, self.opening["left"], self.opening["top"])
                self.mark = self.game.mark()
            self.type_into_input_box(text)
            self.driver.keys(VK_RETURN)
            self.assertEqual(self.wait_chat(), [text])

            records = sequence_records(self.game, self.mark)
            self.assertEqual([(r.vk, r.down) for r in records],
                             [(vk, down) for vk, down, _ in SEQUENCE])
            self.assertTrue(all(r.scan for r in records), "every event carries its scan code")
            off = [(index + 1, following.time - record.time - SEQUENCE[index][2])
                   for index, (record, following) in enumerate(zip(records, records[1:]))]
            missed.append([(event, ms) for event, ms in off if abs(ms) > TOLERANCE_MS])
            if not missed[-1]:
                break
        else:
            self.fail(f"no send out of {SEND_ATTEMPTS} kept every wait within {TOLERANCE_MS} ms;"
                      f" (event, ms off) of each send: {missed}")

        self.wait_parked()
        self.assertEqual(self.kv.text(), "")  # no line break left behind by the Enter
        self.assertEqual(self.driver.clipboard(), text)
        self.assertEqual(harness.menu_find(self.kv.menu(), "聊天命令", "历史聊天...&N")["items"][0]["text"],
                         text + "...&1")

    def test_double_click_sends_a_phrase(self):
        self.kv.activate()
        listing = self.driver.list_box(self.kv.phrase_list)
        item = listing["items"][2]["rect"]
        list_rect = self.driver.children(self.kv.hwnd)[1]["rect"]
        client = self.kv.info()["client"]
        x = client["left"] + list_rect["left"] + 2 + item["left"] + 20
        y = client["top"] + list_rect["top"] + 2 + (item["top"] + item["bottom"]) // 2
        self.driver.double_click(x, y)
        self.assertEqual(self.wait_chat(), ["集合！"])
        self.rest_pointer_on_the_game()

    def test_list_click_fills_the_input_box_by_the_list_text_rule(self):
        self.kv.activate()
        self.driver.select(self.kv.phrase_list, 0)
        self.kv.keys(harness.VK_DOWN)  # a keyboard move selects 2.12.ab.cd
        self.kv.wait_text("12")
        self.assertEqual(self.game.chats(self.mark), [])

    def test_quick_command_access_keys_send_the_third_phrase(self):
        self.kv.keys(VK_MENU, vk_of("1"))
        self.wait_menu_open()
        self.driver.keys(vk_of("3"))
        self.assertEqual(self.wait_chat(), ["集合！"])

    def test_a_history_item_sends_its_whole_text_again(self):
        self.type_into_input_box("ok.")
        self.driver.keys(VK_RETURN)
        self.assertEqual(self.wait_chat(), ["ok."])
        self.kv.keys(VK_MENU, vk_of("N"))
        self.wait_menu_open()
        self.driver.keys(vk_of("N"))
        self.driver.keys(vk_of("1"))
        self.assertEqual(self.wait_chat(2), ["ok.", "ok."])
        history = harness.menu_find(self.kv.menu(), "聊天命令", "历史聊天...&N")["items"]
        self.assertEqual([item["text"] for item in history[:2]], ["ok....&1", "开心就好...&2"])

    def test_a_busy_clipboard_sends_nothing_and_says_why(self):
        self.type_into_input_box("hello")
        self.kv.activate()
        # Held until the checks are done: far past the program's bounded retry, however slowly
        # the program comes to its send.
        self.driver.hold_clipboard(HOLD_UNTIL_RELEASED_MS)
        self.addCleanup(self.driver.release_clipboard)
        self.driver.keys(VK_RETURN)
        box = self.kv.wait_message_box()
        self.assertIn("剪贴板", "".join(box["statics"]))
        self.assertEqual(sequence_records(self.game, self.mark), [])
        self.assertEqual(self.kv.text(), "hello")
        self.kv.close_message_box(box)
        self.driver.release_clipboard()
        self.assertEqual(self.driver.clipboard_free(), {"ok": True})


@requires_program
class NoSwitchTest(unittest.TestCase):
    """Alt+Tab that leaves the program in front must not start an endless send loop."""

    def test_the_send_stops_before_enter_and_parks(self):
        game = harness.start_game(no_alt_tab=True)
        kv = KvChat()
        try:
            mark = game.mark()
            kv.keys(VK_RETURN)
            box = kv.wait_message_box()
            records = sequence_records(game, mark)
            self.assertEqual([(r.vk, r.down) for r in records],
                             [(18, True), (9, True), (9, False), (18, False)])
            self.assertEqual(kv.left(), PARK_LEFT)
            self.assertEqual(kv.driver.clipboard(), "大家好！")
            self.assertEqual(game.chats(mark), [])
            kv.close_message_box(box)
        finally:
            kv.stop()
            game.stop()


if __name__ == "__main__":
    unittest.main()
