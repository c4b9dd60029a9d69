"""The window options and the help boxes on the real window under Wine: F5 (keep on top), F2
(a click on a phrase fills the input box), the key-code display "检测键值", the brief
description (Ctrl+H) and the about box."""

from __future__ import annotations

import unittest

import harness
from harness import VK_BACK, VK_CONTROL, VK_ESCAPE, VK_F2, VK_F5, VK_MENU, VK_RETURN, VK_UP, vk_of
from kvchat import BOX_TITLE, TITLE, KvChat, gbk_lines, requires_program

WM_COMMAND = 0x0111
STM_GETICON = 0x0171
MSGBOX_ICON_ID = 1088  # the icon control of a message box; it holds no icon when none is asked

HELP_MENU = "帮助"
TOPMOST_ITEM = ("菜单", "窗口置于顶层")
CLICK_FILL_ITEM = ("聊天命令", "单击语句覆盖输入栏文字")
KEY_CODES_ITEM = (HELP_MENU, "检测键值")

PHRASES = ["第一句话", "第二句话", "third one"]

# The brief description, one line of 251 characters.
BRIEF_DESCRIPTION = (
    "简要说明：主要用于STEAM平台的《KESTRELVORN》游戏的文字输入。窗口"
    "默认在最上层，游戏时窗口右缩到边缘，用鼠标箭头碰到即可弹出，输入文字后按回车键发"
    "送到游戏，或者直接双击常用短语或者用组合快捷键就可以发上游戏里。对于需要创建的语"
    "句，在输入栏输入后扫Ctrl+N创建，上面创建好的单击覆盖到输入框，双击直接发到"
    "游戏。对于单击选中的语句修改后Ctrl+S保存...按DELETE或者ESC键或"
    "者F1键都可以清空输入栏现有的文字。除了可以用鼠标控制缩进屏幕右侧，也可以用热键"
    "Ctrl+F1来控制。")

RETRACTED = 1900


def screenshots_dir():
    path = harness.build_dir() / "e2e-screenshots"
    path.mkdir(parents=True, exist_ok=True)
    return path


class ProgramCase(unittest.TestCase):
    """One running program per class, with three phrases; each test starts with the window at
    its opening place."""

    @classmethod
    def setUpClass(cls):
        cls.kv = KvChat(gbk_lines(*PHRASES))
        cls.driver = cls.kv.driver
        cls.opening = cls.kv.info()["rect"]

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()

    def setUp(self):
        self.driver.move(self.kv.hwnd, self.opening["left"], self.opening["top"])

    # Helpers --------------------------------------------------------------------------------------

    def item(self, path: tuple[str, ...]) -> dict:
        return harness.menu_find(self.kv.menu(), *path)

    def checked(self, path: tuple[str, ...]) -> bool:
        return self.item(path)["checked"]

    def wait_checked(self, path: tuple[str, ...], expected: bool) -> None:
        harness.wait_for_value(lambda: self.checked(path), expected,
                               f"the check mark of {path[-1]}")

    def wait_menu_mode(self, expected: bool) -> None:
        harness.wait_for_value(lambda: self.kv.info()["menu_mode"], expected,
                               "the window's menu mode")

    def choose_from_help_menu(self, ups: int) -> None:
        """Opens the help menu with Alt+H and chooses the item `ups` steps up from the top
        (the menu wraps round: one step up is the last item)."""
        self.kv.keys(VK_MENU, vk_of("H"))
        self.wait_menu_mode(True)
        for _ in range(ups):
            self.driver.keys(VK_UP)
        self.driver.keys(VK_RETURN)
        self.wait_menu_mode(False)

    def click_list_item(self, index: int) -> None:
        client = self.driver.info(self.kv.phrase_list)["client"]
        rect = self.kv.driver.list_box(self.kv.phrase_list)["items"][index]["rect"]
        x = client["left"] + (rect["left"] + rect["right"]) // 2
        y = client["top"] + (rect["top"] + rect["bottom"]) // 2
        self.kv.session.x_click(x, y)
        harness.wait_for_value(lambda: self.driver.list_box(self.kv.phrase_list)["selection"],
                               index, "the selected item")

    def caption(self) -> str:
        return self.kv.info()["caption"]

    def focus_input_box(self, text: str) -> None:
        # Esc empties the input box and gives it the focus. The box may have both already:
        # something to empty shows when the key has been handled.
        self.driver.set_text(self.kv.input_box, "for Esc to empty")
        self.kv.keys(VK_ESCAPE)
        harness.wait_for_value(lambda: (self.kv.text(), self.kv.focus()), ("", "input box"),
                               "the input box's text and the focus after Esc")
        self.driver.set_text(self.kv.input_box, text)


@requires_program
class OptionsTest(ProgramCase):
    def test_f5_takes_the_window_off_the_top_layer_and_back_where_it_stands(self):
        for place, left in (("out", self.opening["left"]), ("retracted", RETRACTED)):
            with self.subTest(place):
                self.driver.move(self.kv.hwnd, left, self.opening["top"])
                before = self.kv.info()["rect"]
                for on_top in (False, True):
                    self.kv.keys(VK_F5)
                    harness.wait_for_value(
                        lambda: (self.kv.info()["topmost"], self.checked(TOPMOST_ITEM)),
                        (on_top, on_top), "topmost and the check mark of 窗口置于顶层")
                    self.assertEqual(self.kv.info()["rect"], before)

    def test_f2_decides_whether_a_click_on_a_phrase_fills_the_input_box(self):
        self.driver.set_text(self.kv.input_box, "typed")
        self.assertTrue(self.checked(CLICK_FILL_ITEM))

        self.kv.keys(VK_F2)
        self.wait_checked(CLICK_FILL_ITEM, False)
        self.click_list_item(0)
        self.assertEqual(self.kv.text(), "typed")

        self.kv.keys(VK_F2)
        self.wait_checked(CLICK_FILL_ITEM, True)
        self.click_list_item(1)
        self.kv.wait_text(PHRASES[1])


@requires_program
class HelpTest(ProgramCase):
    def test_help_boxes_show_their_text_and_give_the_keyboard_back(self):
        # (case, how it opens, the text it must show or None for any one line, screenshot)
        cases = [
            ("brief description", lambda: self.kv.keys(VK_CONTROL, vk_of("H")),
             BRIEF_DESCRIPTION, "help-box"),
            ("about", lambda: self.choose_from_help_menu(ups=2), None, "about-box"),
        ]
        self.assertEqual(len(BRIEF_DESCRIPTION), 251)
        for case, open_box, expected, picture in cases:
            with self.subTest(case):
                self.focus_input_box("half typed")
                open_box()
                box = self.kv.wait_message_box()
                try:
                    self.check_box(box, expected, picture)
                finally:
                    self.kv.close_message_box(box)
                # Wine gives the window back its place in front and its focus a moment after
                # the box has gone.
                harness.wait_for_value(lambda: (self.kv.info()["enabled"], *self.kv.keyboard()),
                                       (True, True, "input box"),
                                       "the window enabled, in front, and its focus")
                self.assertEqual(self.kv.text(), "half typed")

    def check_box(self, box: dict, expected: str | None, picture: str) -> None:
        """A modal box with the program's title, the text, one OK button and no icon."""
        self.assertEqual(box["title"], BOX_TITLE)
        self.assertEqual(len(box["statics"]), 1, box["statics"])
        text = box["statics"][0]
        if expected is not None:
            self.assertEqual(text, expected)
        else:
            self.assertTrue(text.strip())
            self.assertNotIn("\n", text)
            self.assertNotIn("\r", text)
        self.assertEqual([button["id"] for button in box["buttons"]], [1])  # IDOK
        for control in box["controls"]:
            if control["id"] == MSGBOX_ICON_ID:
                self.assertEqual(self.driver.send(control["hwnd"], STM_GETICON), 0)
        self.assertFalse(self.kv.info()["enabled"], "the box is not modal")
        shot = self.kv.session.screenshot_window(box["hwnd"], screenshots_dir() / f"{picture}.png")
        self.assertGreater(shot.stat().st_size, 2_000)


@requires_program
class KeyCodeDisplayTest(ProgramCase):
    """Its own program: the display changes the caption for the rest of the run."""

    def test_key_code_display_shows_each_character_code_and_keeps_the_last(self):
        self.focus_input_box("")
        self.driver.type_text("x")
        self.kv.wait_text("x")
        self.assertEqual(self.caption(), TITLE)  # off at start

        self.choose_from_help_menu(ups=1)  # the last item
        self.wait_checked(KEY_CODES_ITEM, True)
        # (what is typed, how, the caption then)
        typed = [
            ("Esc", lambda: self.driver.keys(VK_ESCAPE), "27"),
            ("a letter", lambda: self.driver.type_text("a"), "97"),
            ("a character above U+7FFF", lambda: self.driver.type_text("谢"), "-29662"),
            ("Backspace", lambda: self.driver.keys(VK_BACK), "8"),
        ]
        for case, type_it, caption in typed:
            with self.subTest(case):
                type_it()
                harness.wait_for_value(self.caption, caption, "the caption")
        # The keys still did their usual work: Esc emptied and focused the input box, the
        # characters went into it and Backspace took the last one out.
        self.kv.wait_text("a")

        item_id = self.item(KEY_CODES_ITEM)["id"]
        self.driver.post(self.kv.hwnd, WM_COMMAND, item_id, 0)
        self.wait_checked(KEY_CODES_ITEM, False)
        self.driver.type_text("b")
        self.kv.wait_text("ab")
        self.assertEqual(self.caption(), "8")  # the last code stays; the title does not return


if __name__ == "__main__":
    unittest.main()
