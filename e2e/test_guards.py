"""The guards around a send and around config.txt, on the real program under Wine: Alt+Tab that
brings another program forward than the game, a send started with Shift still held, a second
start of the program, and config.txt edited by another program while the tool runs."""

from __future__ import annotations

import shutil
import unittest

import harness
from harness import VK_CONTROL, VK_RETURN, VK_SHIFT, vk_of
from kvchat import KvChat, gbk_lines, requires_program

WM_APP = 0x8000
SWITCH_ALT_TAB = WM_APP + 2  # kvgame: wParam 1 turns its Alt+Tab emulation on, 0 off
IDYES, IDNO = 6, 7
OTHER_TITLE = "Other Program"

# Modifier keys as the low-level hook reports them: generic and left/right codes.
SHIFT_KEYS = {16, 160, 161}
CTRL_KEYS = {17, 162, 163}
ALT_KEYS = {18, 164, 165}
WINDOWS_KEYS = {91, 92}
MODIFIER_KEYS = SHIFT_KEYS | CTRL_KEYS | ALT_KEYS | WINDOWS_KEYS


def injected_keys(game, mark):
    return [r for r in game.since(mark) if r.kind == "ll" and r.injected]


def from_alt_tab(keys):
    """The key events from the first Alt press on: the send's own sequence."""
    first = next((i for i, r in enumerate(keys) if r.vk in ALT_KEYS and r.down), len(keys))
    return keys[first:]


def modifier_family(vk: int) -> str | None:
    for name, family in (("Shift", SHIFT_KEYS), ("Ctrl", CTRL_KEYS), ("Alt", ALT_KEYS),
                         ("Windows", WINDOWS_KEYS)):
        if vk in family:
            return name
    return None


def set_alt_tab(driver, game, on: bool) -> None:
    mark = game.mark()
    driver.post(game.hwnd, SWITCH_ALT_TAB, int(on))
    game.wait_for(lambda r: r.kind == "alt_tab" and r.text == ("on" if on else "off"),
                  since=mark, what=f"the stand-in's Alt+Tab emulation to be {on}")


def type_and_send(kv: KvChat, text: str) -> None:
    kv.driver.set_text(kv.input_box, text)
    kv.keys(VK_RETURN)


@requires_program
class WrongWindowTest(unittest.TestCase):
    """Two stand-ins of two programs: the game, and another program that answers Alt+Tab after
    the game has received a send, as a browser used in between would."""

    def setUp(self):
        session = harness.session()
        self.game = session.start_game()
        self.addCleanup(self.game.stop)
        other_exe = session.new_path("kvother", ".exe")
        shutil.copy2(harness.tools_dir() / "kvgame.exe", other_exe)
        self.other = session.start_game(no_alt_tab=True, exe=other_exe,
                                        extra_args=["--title", OTHER_TITLE, "--top", "500"])
        self.addCleanup(self.other.stop)
        self.kv = KvChat()
        self.addCleanup(self.kv.stop)
        self.driver = self.kv.driver

    def question(self) -> dict:
        box = self.kv.wait_message_box()
        self.assertEqual({button["id"] for button in box["buttons"]}, {IDYES, IDNO})
        return box

    def answer(self, box: dict, button_id: int) -> None:
        button = next(b for b in box["buttons"] if b["id"] == button_id)
        self.driver.post(button["hwnd"], 0x00F5)  # BM_CLICK
        harness.wait_until(lambda: not self.kv.message_boxes(), message="the box to close")

    def send_stops_at_the_other_program(self, text: str) -> dict:
        game_mark, other_mark = self.game.mark(), self.other.mark()
        type_and_send(self.kv, text)
        box = self.question()
        self.assertEqual([(r.vk, r.down) for r in from_alt_tab(injected_keys(self.other, other_mark))],
                         [(18, True), (9, True), (9, False), (18, False)],
                         "only Alt+Tab reached the other program")
        self.assertEqual(self.other.chats(other_mark), [])
        self.assertEqual(self.game.chats(game_mark), [])
        self.kv.wait_text(text)
        self.assertEqual(self.driver.clipboard(), text)
        return box

    def test_a_send_that_would_go_to_another_program_stops_and_asks(self):
        mark = self.game.mark()
        type_and_send(self.kv, "第一句")
        harness.wait_until(lambda: self.game.chats(mark) == ["第一句"],
                           message=f"the game to get the first send (has {self.game.chats(mark)})")

        set_alt_tab(self.driver, self.game, False)
        set_alt_tab(self.driver, self.other, True)
        box = self.send_stops_at_the_other_program("第二句")
        said = "".join(box["statics"])
        for part in (OTHER_TITLE, "kvother", "KV Stand-in Game", "kvgame.exe", "没有发送"):
            self.assertIn(part, said)

        self.answer(box, IDNO)  # the game stays the game: the next send stops again
        self.answer(self.send_stops_at_the_other_program("第二句"), IDYES)

        mark = self.other.mark()
        self.kv.keys(VK_RETURN)
        harness.wait_until(lambda: self.other.chats(mark) == ["第二句"],
                           message=f"the other program to get the send (has "
                                   f"{self.other.chats(mark)})")
        self.assertEqual(self.kv.message_boxes(), [])


@requires_program
class HeldModifierTest(unittest.TestCase):
    def test_shift_still_held_from_shift_enter_is_released_before_the_sequence(self):
        game = harness.start_game()
        self.addCleanup(game.stop)
        kv = KvChat()
        self.addCleanup(kv.stop)
        driver = kv.driver
        self.addCleanup(lambda: driver.key(VK_SHIFT, False))
        driver.set_text(kv.input_box, "shift held")
        kv.activate()
        mark = game.mark()
        driver.key(VK_SHIFT, True)
        driver.keys(VK_RETURN)  # Shift+Enter, and Shift stays down
        harness.wait_until(lambda: game.chats(mark) == ["shift held"],
                           message=f"the chat line to be sent (has {game.chats(mark)})")

        self.assertFalse(driver.key_down_now(VK_SHIFT), "the system sees Shift up")
        driver.key(VK_SHIFT, False)

        keys = injected_keys(game, mark)
        alt_down = next(i for i, r in enumerate(keys) if r.vk in ALT_KEYS and r.down)
        held: set[str] = set()
        for record in keys[:alt_down]:
            family = modifier_family(record.vk)
            if family:
                (held.add if record.down else held.discard)(family)
        self.assertEqual(held, set(), "every modifier let go before Alt+Tab: "
                         f"{[(r.vk, r.down) for r in keys[:alt_down]]}")
        last_enter_up = max(i for i, r in enumerate(keys) if r.vk == VK_RETURN and not r.down)
        for record in keys[alt_down:last_enter_up + 1]:
            self.assertNotEqual(modifier_family(record.vk), "Shift", f"Shift in the sequence: "
                                f"{record.raw}")


@requires_program
class SecondStartTest(unittest.TestCase):
    def test_a_second_start_brings_the_running_window_out_and_ends(self):
        kv = KvChat(gbk_lines("a"))
        self.addCleanup(kv.stop)
        screen_width = kv.driver.screen()["width"]
        retracted = screen_width - 20
        kv.driver.move(kv.hwnd, retracted, kv.info()["rect"]["top"])
        harness.wait_until(lambda: kv.left() == retracted, message="the window retracted")
        kv.driver.set_text(kv.input_box, "typed before")

        second = kv.session.start_app(harness.app_exe())
        self.addCleanup(second.stop)
        self.assertEqual(second.wait_exit(15), 0)
        popped_out = screen_width - kv.info()["rect"]["width"] + 20
        harness.wait_until(lambda: kv.left() == popped_out,
                           message=f"the running window out at {popped_out} (is {kv.left()})")
        harness.wait_until(lambda: kv.info()["foreground"] == kv.hwnd,
                           message="the running window in front")
        self.assertEqual(kv.text(), "typed before")
        titles = [w for w in kv.driver.windows() if "聊天输入工具" in w["title"]]
        self.assertEqual([w["hwnd"] for w in titles], [kv.hwnd])
        self.assertFalse(second.config_path.exists(), "the second start wrote nothing")
        self.assertEqual(kv.config(), gbk_lines("a"))


@requires_program
class OutsideEditTest(unittest.TestCase):
    def setUp(self):
        self.kv = KvChat(gbk_lines("gg", "集合"))
        self.addCleanup(self.kv.stop)

    def append_outside(self, text: str) -> None:
        with open(self.kv.app.config_path, "ab") as config:  # this test is another process
            config.write(gbk_lines(text))

    def wait_items(self, expected: list[str]) -> None:
        harness.wait_until(lambda: self.kv.items() == expected,
                           message=f"the list to show {expected} (shows {self.kv.items()})")

    def test_a_line_added_by_another_program_appears_and_ctrl_n_keeps_it(self):
        self.append_outside("外面加的")
        self.wait_items(["1.gg", "2.集合", "3.外面加的"])
        self.assertEqual(harness.menu_find(self.kv.menu(), "快捷命令1+")["items"][2]["text"],
                         "语句...&3 ... 外面加的")

        self.kv.driver.set_text(self.kv.input_box, "新的")
        self.kv.keys(VK_CONTROL, vk_of("N"))
        harness.wait_until(lambda: self.kv.config() == gbk_lines("gg", "集合", "外面加的", "新的"),
                           message=f"config.txt with both lines (is {self.kv.config()!r})")
        self.wait_items(["1.gg", "2.集合", "3.外面加的", "4.新的"])

    def test_an_edit_right_after_an_outside_change_never_overwrites_it(self):
        self.kv.activate()
        self.kv.driver.select(self.kv.phrase_list, 1)
        self.kv.driver.set_text(self.kv.input_box, "改过的")
        edited = gbk_lines("新的第一行", "gg", "集合")
        self.kv.app.config_path.write_bytes(edited)
        # Ctrl+S comes before or after the watch has taken the change in: before, the program
        # asks to select the phrase again; after, nothing is selected any more. Either way the
        # line the editor added stays and no phrase is overwritten.
        self.kv.keys(VK_CONTROL, vk_of("S"))
        self.wait_items(["1.新的第一行", "2.gg", "3.集合"])
        for box in self.kv.message_boxes():
            self.assertIn("重新选中", "".join(box["statics"]))
            self.kv.close_message_box(box)
        self.assertEqual(self.kv.config(), edited)
        self.assertEqual(self.kv.text(), "改过的")


if __name__ == "__main__":
    unittest.main()
