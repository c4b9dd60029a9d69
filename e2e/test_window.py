"""The window as it opens: caption, frame, place, controls, menu tree, focus, topmost, exit."""

from __future__ import annotations

import unittest

import harness
from harness import VK_CONTROL, vk_of
from kvchat import (BACKGROUND_ID, BANNER_ID, EDGE_STRIP_ID, INPUT_BOX_ID, PHRASE_LIST_ID, TITLE,
                    KvChat, requires_program, twips_to_pixels)

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_VSCROLL = 0x00020000, 0x00010000, 0x00200000
ES_MULTILINE, LBS_SORT, LBS_MULTIPLESEL, LBS_EXTENDEDSEL = 0x0004, 0x0002, 0x0008, 0x0800

# Each control's place in twips (left, top, width, height), top of the z-order first.
CONTROLS = [
    (INPUT_BOX_ID, "Edit", (480, 7400, 8130, 1335)),
    (PHRASE_LIST_ID, "ListBox", (480, 2080, 8130, 5310)),
    (EDGE_STRIP_ID, None, (0, 1875, 495, 7695)),
    (BANNER_ID, None, (480, 240, 8130, 1650)),
    (BACKGROUND_ID, None, (-840, -600, 10695, 10755)),
]


def quick(first: int, last: int) -> list[str]:
    digits = "1234567890"
    names = []
    for k in range(first, last + 1):
        number = "" if k < 10 else str(k + 1)
        names.append(f"语句{number}...&{digits[k % 10]}" + (" " if k == 1 else ""))
    return names


# The menu bar as the menus hold it: captions, then a tab and the shortcut where there is one.
MENU_TREE = [
    ("菜单(&M)", ["窗口置于顶层\tF5", "退出&1\tCtrl+Q"]),
    ("聊天命令(&N)", ["发送聊天\tF4", "单击语句覆盖输入栏文字\tF2", "清空输入栏\tF1",
                    ("历史聊天...&N", [f"开心就好...&{d}" for d in "1234567890"])]),
    ("快捷命令1+ (&1)", quick(0, 9)),
    ("快捷命令10+ (&2)", quick(10, 19)),
    ("快捷命令20+ (&3)", quick(20, 29)),
    ("编辑选中(&S)", ["创建新语句\tCtrl+N", "编辑选中\tCtrl+S", "删除选中\tShift+Del"]),
    ("帮助(&H)", ["简单说明\tCtrl+H", "关于作者", "检测键值"]),
]
CHECKED = {"窗口置于顶层\tF5": True, "单击语句覆盖输入栏文字\tF2": True, "检测键值": False}


def tree_of(items: list[dict]) -> list:
    return [(item["text"], tree_of(item["items"])) if item.get("items") else item["text"]
            for item in items if not item.get("separator")]


def expected_tree(entries) -> list:
    return [(entry[0], expected_tree(entry[1])) if isinstance(entry, tuple) else entry
            for entry in entries]


def checks_of(items: list[dict], found: dict) -> dict:
    for item in items:
        found[item["text"]] = item["checked"]
        checks_of(item.get("items", []), found)
    return found


@requires_program
class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.kv = KvChat()
        cls.driver = cls.kv.driver

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()

    def test_caption_fixed_frame_place_and_topmost(self):
        info = self.kv.info()
        self.assertEqual(info["caption"], TITLE)
        style = info["style"]
        self.assertEqual(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU)
        self.assertEqual(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0)
        self.assertTrue(info["topmost"])
        client = info["client"]
        self.assertEqual((client["width"], client["height"]), (608, 597))
        self.assertEqual((client["left"], client["top"]), (712, 160))

    def test_controls_in_z_order_with_their_pixel_geometry(self):
        children = self.driver.children(self.kv.hwnd)
        self.assertEqual([child["id"] for child in children], [c[0] for c in CONTROLS])
        for child, (_, class_name, (left, top, width, height)) in zip(children, CONTROLS):
            with self.subTest(id=child["id"]):
                if class_name:
                    self.assertEqual(child["class"].lower(), class_name.lower())
                rect = child["rect"]
                self.assertEqual(
                    (rect["left"], rect["top"], rect["width"], rect["height"]),
                    (twips_to_pixels(left), twips_to_pixels(top), twips_to_pixels(width),
                     twips_to_pixels(height)))
                self.assertTrue(child["visible"])
        input_box, phrase_list = children[0], children[1]
        self.assertEqual(input_box["text"], "大家好！")
        self.assertEqual(input_box["style"] & (ES_MULTILINE | WS_VSCROLL),
                         ES_MULTILINE | WS_VSCROLL)
        self.assertEqual(phrase_list["style"] & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL), 0)
        self.assertEqual(self.kv.items(), [])

    def test_menu_tree_captions_shortcuts_and_check_marks(self):
        menu = self.kv.menu()
        self.assertEqual(tree_of(menu), expected_tree(MENU_TREE))
        checks = checks_of(menu, {})
        for text, checked in CHECKED.items():
            self.assertEqual(checks[text], checked, text)
        unchecked = [text for text, on in checks.items() if on and text not in CHECKED]
        self.assertEqual(unchecked, [])

    def test_focus_starts_on_the_list(self):
        self.assertEqual(self.kv.info()["focus"], self.kv.phrase_list)

    def test_screenshot_of_the_window(self):
        shots = harness.build_dir() / "e2e-screenshots"
        shots.mkdir(parents=True, exist_ok=True)
        path = self.kv.session.screenshot_window(self.kv.hwnd, shots / "window.png")
        self.assertGreater(path.stat().st_size, 10_000)


@requires_program
class ExitTest(unittest.TestCase):
    def test_ctrl_q_ends_the_program_and_frees_the_hotkey(self):
        kv = KvChat()
        self.assertFalse(kv.driver.hotkey_free().get("ok"))  # ours while the program runs
        kv.keys(VK_CONTROL, vk_of("Q"))
        self.assertIsNotNone(kv.app.wait_exit(harness.WAIT_TIMEOUT), "the program did not end")
        self.assertTrue(kv.driver.hotkey_free().get("ok"))


@requires_program
class HighDpiTest(unittest.TestCase):
    """At 150 % scaling everything is 1.5 times larger, and nothing is clipped."""

    def test_window_and_controls_scale_with_the_dpi(self):
        with harness.Session(dpi=144) as session:
            kv = KvChat(session=session)
            info = kv.info()
            self.assertEqual(session.driver.screen()["dpi"], 144)
            client = info["client"]
            self.assertEqual((client["width"], client["height"]),
                             (twips_to_pixels(9120, 144), twips_to_pixels(8955, 144)))
            self.assertEqual((client["left"], client["top"]),
                             (twips_to_pixels(10680, 144), twips_to_pixels(2400, 144)))
            children = session.driver.children(kv.hwnd)
            for child, (_, _, (left, top, width, height)) in zip(children, CONTROLS):
                rect = child["rect"]
                self.assertEqual((rect["left"], rect["top"], rect["width"], rect["height"]),
                                 tuple(twips_to_pixels(v, 144) for v in (left, top, width, height)))
            shots = harness.build_dir() / "e2e-screenshots"
            shots.mkdir(parents=True, exist_ok=True)
            session.screenshot_window(kv.hwnd, shots / "window-144dpi.png")
            kv.stop()


if __name__ == "__main__":
    unittest.main()
