"""The window as a person meets it under openbox: caption, class, always on top, its fixed size,
its opening place and the places of its controls, the whole menu tree from the menu table,
the window options and the help boxes, and a screenshot."""

from __future__ import annotations

import struct
import unittest

import xsession
from program import ACCEPT_ROLE, BOX_TITLE, INITIAL_INPUT, TITLE, WM_CLASS, KvChat, requires_program

# The controls and the client area's opening place, in twips (left, top, width, height); the
# client area is the part of the window below its menu bar.
OPENING_TWIPS = (10680, 2400)
CONTROL_TWIPS = {
    "inputBox": (480, 7400, 8130, 1335),
    "phraseList": (480, 2080, 8130, 5310),
    "edgeStrip": (0, 1875, 495, 7695),
    "banner": (480, 240, 8130, 1650),
    "background": (-840, -600, 10695, 10755),
}

# The menu tree: (name, caption, shortcut, check mark: None for none, else its state).
QUICK = [f"语句...&{d}" for d in "1234567890"]
QUICK[1] += " "
MENU_TREE = [
    ("WindowMenu", "菜单(&M)", [("KeepOnTop", "窗口置于顶层", "F5", True),
                              ("Exit", "退出&1", "Ctrl+Q", None)]),
    ("ChatMenu", "聊天命令(&N)", [("SendChat", "发送聊天", "F4", None),
                               ("ClickFillsInput", "单击语句覆盖输入栏文字", "F2", True),
                               ("ClearInput", "清空输入栏", "F1", None),
                               ("HistoryMenu", "历史聊天...&N", "", None)]),
    ("QuickCommandMenu1", "快捷命令1+ (&1)",
     [(f"QuickCommand{i + 1}", QUICK[i], "", None) for i in range(10)]),
    ("QuickCommandMenu2", "快捷命令10+ (&2)",
     [(f"QuickCommand{i + 11}", f"语句{i + 11}...&{(i + 1) % 10}", "", None) for i in range(10)]),
    ("QuickCommandMenu3", "快捷命令20+ (&3)",
     [(f"QuickCommand{i + 21}", f"语句{i + 21}...&{(i + 1) % 10}", "", None) for i in range(10)]),
    ("PhraseMenu", "编辑选中(&S)", [("CreatePhrase", "创建新语句", "Ctrl+N", None),
                                ("EditSelectedPhrase", "编辑选中", "Ctrl+S", None),
                                ("DeleteSelectedPhrase", "删除选中", "Shift+Del", None)]),
    ("HelpMenu", "帮助(&H)", [("BriefDescription", "简单说明", "Ctrl+H", None),
                            ("About", "关于作者", "", None),
                            ("ShowKeyCodes", "检测键值", "", False)]),
]
HISTORY = [(f"HistorySlot{slot}", f"开心就好...&{slot % 10}", "", None) for slot in range(1, 11)]

BRIEF_DESCRIPTION = (
    "简要说明：主要用于STEAM平台的《KESTRELVORN》游戏的文字输入。窗口默认在最上层，游戏时窗口右缩"
    "到边缘，用鼠标箭头碰到即可弹出，输入文字后按回车键发送到游戏，或者直接双击常用短语或者用组合"
    "快捷键就可以发上游戏里。对于需要创建的语句，在输入栏输入后扫Ctrl+N创建，上面创建好的单击覆盖到"
    "输入框，双击直接发到游戏。对于单击选中的语句修改后Ctrl+S保存...按DELETE或者ESC键或者F1键都可以"
    "清空输入栏现有的文字。除了可以用鼠标控制缩进屏幕右侧，也可以用热键Ctrl+F1来控制。")

MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_ALL = 8, 16, 1


def entry(item: dict) -> tuple:
    check = item["checked"] if item["checkable"] else None
    return item["name"], item["text"], item["shortcut"], check


def png_size(path) -> tuple[int, int]:
    with open(path, "rb") as png:
        return struct.unpack(">II", png.read(24)[16:24])


def twips_rect(twips: tuple[int, ...], dpi: int) -> tuple[float, ...]:
    return tuple(value * dpi / 1440 for value in twips)


def assert_layout(case: unittest.TestCase, widgets: dict, dpi: int) -> None:
    """Every control sits where the design puts it, relative to the client area's opening
    place; a pixel either way for rounding. `widgets` is the probe's answer at start-up."""
    origin = [value * dpi / 1440 for value in OPENING_TWIPS]
    misplaced = []
    for name, twips in CONTROL_TWIPS.items():
        rect = widgets[name]["rect"]
        left, top, width, height = twips_rect(twips, dpi)
        seen = (rect["x"], rect["y"], rect["width"], rect["height"])
        wanted = (origin[0] + left, origin[1] + top, width, height)
        if not all(abs(a - b) <= 1 for a, b in zip(seen, wanted)):
            misplaced.append(f"{name} at {seen}, designed at "
                             f"{tuple(round(v, 1) for v in wanted)}")
    case.assertEqual(misplaced, [], "controls away from their design place")


@requires_program
class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = xsession.session()
        cls.kv = KvChat()
        cls.opening_widgets = cls.kv.call("widgets")["widgets"]

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()

    def setUp(self):
        self.kv.activate()

    def test_caption_class_and_start_state(self):
        self.assertEqual(self.session.window_title(self.kv.window), TITLE)
        self.assertEqual(self.session.window_class(self.kv.window), [WM_CLASS, WM_CLASS])
        self.assertEqual(self.kv.focus_name(), "phraseList")
        self.assertEqual(self.kv.text(), INITIAL_INPUT)
        self.assertEqual(self.kv.items(), [])

    def test_opens_at_its_design_place_with_every_control_in_place(self):
        assert_layout(self, self.opening_widgets, 96)

    def test_fixed_size_and_no_maximise_or_minimise(self):
        hints = self.session.x.numbers(self.kv.window, "WM_NORMAL_HINTS")
        min_size, max_size = hints[5:7], hints[7:9]
        self.assertEqual(min_size, max_size, "the user cannot resize the window")
        actions = self.session.x.atom_names(self.kv.window, "_NET_WM_ALLOWED_ACTIONS")
        for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                        "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(refused, actions)
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        motif = self.session.x.numbers(self.kv.window, "_MOTIF_WM_HINTS")
        self.assertTrue(motif and motif[0] & 1, "the program asks for its functions")
        self.assertFalse(motif[1] & (MWM_FUNC_ALL | MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
                         f"no minimise or maximise asked for: {motif}")

    def test_the_menu_tree_is_the_menu_table(self):
        menus = self.kv.menus()
        self.assertEqual([(m["name"], m["text"]) for m in menus],
                         [(name, caption) for name, caption, _ in MENU_TREE])
        for menu, (name, _, items) in zip(menus, MENU_TREE):
            with self.subTest(name):
                self.assertEqual([entry(item) for item in menu["items"]], items)
                self.assertTrue(all(item["enabled"] and item["visible"] and not item["separator"]
                                    for item in menu["items"]))
        self.assertEqual([entry(item) for item in self.kv.action("HistoryMenu")["items"]],
                         HISTORY)

    def test_f5_takes_the_window_off_the_top_layer_and_puts_it_back(self):
        frame = self.kv.frame()
        for checked in (False, True):
            self.session.key("F5")
            self.kv.wait_for(lambda: self.kv.action("KeepOnTop")["checked"] == checked,
                             f"the mark of 窗口置于顶层 to be {checked}")
            self.kv.wait_for(lambda: ("_NET_WM_STATE_ABOVE" in self.session.wm_state(
                self.kv.window)) == checked, f"_NET_WM_STATE_ABOVE to be {checked}",
                seen=lambda: self.session.wm_state(self.kv.window))
            self.assertEqual(self.kv.frame(), frame, "the window stays where it is")

    def test_the_help_boxes(self):
        for keys, text in ((("ctrl+h",), BRIEF_DESCRIPTION), (("alt+h", "Down", "Return"), None)):
            with self.subTest(keys[0]):
                self.session.key(*keys)
                box = self.kv.wait_box()
                self.assertEqual(box["title"], BOX_TITLE)
                if text:
                    self.assertEqual(box["text"], text)
                else:
                    self.assertIn("《KESTRELVORN》聊天输入工具", box["text"])
                self.assertEqual([b["role"] for b in box["buttons"]], [ACCEPT_ROLE])
                self.assertEqual(box["icon"], 0, "no icon")
                self.kv.press_box_button(ACCEPT_ROLE)

    def test_key_codes_show_in_the_caption_and_stay_after_the_option_is_off(self):
        self.session.key("alt+h", "Up", "Return")  # 检测键值, the last item
        self.kv.wait_for(lambda: self.kv.action("ShowKeyCodes")["checked"], "the mark on")
        self.kv.focus_input()
        self.session.key("Escape")
        self.kv.wait_for(lambda: self.session.window_title(self.kv.window) == "27",
                         "the caption 27", seen=lambda: self.session.window_title(self.kv.window))
        self.session.key("alt+h", "Up", "Return")
        self.kv.wait_for(lambda: not self.kv.action("ShowKeyCodes")["checked"], "the mark off")
        self.assertEqual(self.session.window_title(self.kv.window), "27")

    def test_a_screenshot_of_the_window(self):
        frame = self.kv.frame()
        path = self.session.screenshot(self.session.dir / "window-96dpi.png", crop=frame)
        self.assertEqual(png_size(path), (frame["width"], frame["height"]))


if __name__ == "__main__":
    unittest.main()
