"""The program under test as the end-to-end cases see it: started from a fresh folder (with a
config.txt if given), its window and controls found, and a few ways to look at them."""

from __future__ import annotations

import unittest

import harness

TITLE = "《KESTRELVORN》聊天输入工具 v1.1 - 输入文字回车发到游戏/双击常用语句发送到游戏"
BOX_TITLE = "《KESTRELVORN》聊天输入工具"

# Control ids of the window's children: the input box, the phrase list, the strip at the left
# edge that docking watches, and the two pictures (the banner above the list, the background).
INPUT_BOX_ID, PHRASE_LIST_ID, EDGE_STRIP_ID, BANNER_ID, BACKGROUND_ID = 1001, 1002, 1003, 1004, 1005

# The park position on the 1920-pixel virtual display at 96 dpi: W - 400 twips is 1893.3 px,
# and the window's edge goes to the first whole pixel at or right of it.
PARK_LEFT = 1894

WM_CLOSE = 0x0010
WM_NCHITTEST = 0x0084
HTCAPTION, HTBORDER = 2, 18
WS_EX_TOPMOST = 0x00000008

# How long activate() waits for the window to take the keyboard before it clicks the window.
ACTIVATION_GRACE = 3.0


def requires_program(test):
    """Skips a test (or a class) when the program has not been built."""
    return unittest.skipUnless(harness.app_exe().is_file(),
                               f"{harness.app_exe()} is not built")(test)


def twips_to_pixels(twips: float, dpi: int = 96) -> int:
    return int(twips * dpi / 1440 + 0.5) if twips >= 0 else -int(-twips * dpi / 1440 + 0.5)


def gbk_lines(*lines: str) -> bytes:
    """A config.txt as the program writes it: GBK, CR LF after every line."""
    return b"".join(line.encode("gbk") + b"\r\n" for line in lines)


class KvChat:
    """One running copy of the program."""

    def __init__(self, config_bytes: bytes | None = None, session: harness.Session | None = None,
                 app: harness.App | None = None):
        """Starts the built program from a fresh folder, or takes `app`, one already started."""
        self.session = session or harness.session()
        self.driver = self.session.driver
        self.app = app or self.session.start_app(harness.app_exe(), config_bytes)
        window = self.app.wait_window(TITLE)
        self.hwnd, self.pid = window["hwnd"], window["pid"]
        children = {child["id"]: child for child in self.driver.children(self.hwnd)}
        self.input_box = children[INPUT_BOX_ID]["hwnd"]
        self.phrase_list = children[PHRASE_LIST_ID]["hwnd"]
        self.edge_strip = children[EDGE_STRIP_ID]["hwnd"]
        # Wine shows the window a moment after it is created; wait until it has the keyboard.
        harness.wait_for_value(self.focus, "phrase list", "the focus at start")

    # Looking -------------------------------------------------------------------------------------

    def info(self) -> dict:
        return self.driver.info(self.hwnd)

    def part_name(self, hwnd: int) -> str:
        """A window handle as a reader of a failure wants it: which part of the window it is."""
        names = {self.input_box: "input box", self.phrase_list: "phrase list",
                 self.edge_strip: "edge strip", self.hwnd: "the window itself", 0: "nothing"}
        return names.get(hwnd, f"another window ({hwnd})")

    def focus(self) -> str:
        """The part of the window that has the keyboard focus of its thread, by name."""
        return self.part_name(self.info()["focus"])

    def keyboard(self) -> tuple[bool, str]:
        """Whether the window is in front, and which of its parts has the focus."""
        info = self.info()
        return info["foreground"] == self.hwnd, self.part_name(info["focus"])

    def text(self) -> str:
        return self.driver.get_text(self.input_box)

    def items(self) -> list[str]:
        return [item["text"] for item in self.driver.list_box(self.phrase_list)["items"]]

    def menu(self) -> list[dict]:
        return self.driver.menu(self.hwnd)

    def menu_text(self, *path: str) -> str:
        return harness.menu_find(self.menu(), *path)["text"]

    def left(self) -> int:
        return self.info()["rect"]["left"]

    def config(self) -> bytes:
        return self.app.config_path.read_bytes()

    def message_boxes(self) -> list[dict]:
        return [box for box in self.driver.dialogs(self.pid) if box["title"] == BOX_TITLE]

    def wait_message_box(self, timeout: float = harness.WAIT_TIMEOUT) -> dict:
        return harness.wait_until(lambda: next(iter(self.message_boxes()), None), timeout,
                                  message="a message box", seen=self.dialog_titles)

    def close_message_box(self, box: dict) -> None:
        button = box["buttons"][0]["hwnd"]
        self.driver.post(button, 0x00F5)  # BM_CLICK
        harness.wait_until(lambda: not self.message_boxes(), message="the box to close",
                           seen=self.dialog_titles)

    def dialog_titles(self) -> list[str]:
        return [box["title"] for box in self.driver.dialogs(self.pid)]

    # Acting --------------------------------------------------------------------------------------

    def activate(self) -> None:
        """Brings the window to the front and waits until it has the keyboard. Under Wine the
        focus follows the foreground change a moment later, and without a window manager X can
        hand the keyboard to the desktop when a window moves away from under the pointer; then,
        as a person would, click the window's frame."""
        def ready() -> bool:
            in_front, focus = self.keyboard()
            return in_front and focus in ("input box", "phrase list")

        self.driver.call("activate", self.hwnd, 1000, check=False)
        try:
            harness.wait_until(ready, ACTIVATION_GRACE, message="the window to have the keyboard")
            return
        except TimeoutError:
            pass
        self.driver.click(*self.frame_point())
        harness.wait_until(ready, message="the window to have the keyboard after a click",
                           seen=self.keyboard)

    def frame_point(self) -> tuple[int, int]:
        """A point on screen where a click only activates the window: its border, else its
        caption, as the window itself answers WM_NCHITTEST. Not the middle of what is visible:
        of a window parked at the screen's edge, that is the system menu's icon."""
        rect = self.info()["rect"]
        left, right = max(rect["left"], 0), min(rect["right"], self.driver.screen()["width"])
        middle_y = (rect["top"] + rect["bottom"]) // 2
        candidates = [(HTBORDER, x, middle_y) for x in range(left, min(left + 4, right))]
        candidates += [(HTCAPTION, x, rect["top"] + 10) for x in range(left, right, 4)]
        for wanted, x, y in candidates:
            lparam = ((y & 0xFFFF) << 16) | (x & 0xFFFF)
            if self.driver.send(self.hwnd, WM_NCHITTEST, 0, lparam) == wanted:
                return x, y
        raise harness.HarnessError(f"no border or caption of the window on screen: {rect}")

    def keys(self, *vks: int) -> None:
        """Presses a key combination while the program has the keyboard."""
        self.activate()
        self.driver.keys(*vks)

    def command(self, vk: int, *modifiers: int) -> None:
        self.keys(*modifiers, vk)

    def wait_text(self, expected: str) -> None:
        harness.wait_for_value(self.text, expected, "the input box's text")

    def stop(self) -> None:
        self.app.stop()
