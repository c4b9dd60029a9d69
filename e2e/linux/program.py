"""The Linux program under test as the end-to-end cases see it: a copy started from a fresh
folder (with a config.txt if given, so it runs as a portable copy), its window found among
the windows openbox manages, and its widgets read through the probe preloaded into it.

    kv = KvChat(gbk_lines("gg", "集合"))
    kv.type_into_input("hello")
    kv.session.key("Return")

Paths: KVCHAT_LINUX_APP (default build/linux-gui/src/app/qt/kvchat) is the program,
KVCHAT_PROBE (default build/e2e-linux/kvprobe.so) the probe; see README.md.
"""

from __future__ import annotations

import json
import os
import shutil
import socket
import time
import unittest
from pathlib import Path
from typing import Any

import xsession
from xsession import REPO, SCREEN_WIDTH, HarnessError, Session, stop_process, wait_until

TITLE = "《KESTRELVORN》聊天输入工具 v1.1 - 输入文字回车发到游戏/双击常用语句发送到游戏"
BOX_TITLE = "《KESTRELVORN》聊天输入工具"
WM_CLASS = "kvchat"
INITIAL_INPUT = "大家好！"

# Docking positions in twips from the right edge of the display (the window's left edge).
RETRACT_TWIPS, PARK_TWIPS, POP_OUT_OVERHANG_TWIPS = 300, 400, 300

# QMessageBox::ButtonRole values the probe reports.
ACCEPT_ROLE, REJECT_ROLE, YES_ROLE, NO_ROLE = 0, 1, 5, 6


def app_binary() -> Path:
    override = os.environ.get("KVCHAT_LINUX_APP")
    if override:
        return Path(override).resolve()
    return REPO / "build" / "linux-gui" / "src" / "app" / "qt" / "kvchat"


def probe_library() -> Path:
    override = os.environ.get("KVCHAT_PROBE")
    if override:
        return Path(override).resolve()
    return REPO / "build" / "e2e-linux" / "kvprobe.so"


def requires_program(test: Any) -> Any:
    """Skips a test (or a class) while the program or the probe has not been built."""
    missing = [str(path) for path in (app_binary(), probe_library()) if not path.is_file()]
    return unittest.skipIf(missing, f"not built: {', '.join(missing)}")(test)


def gbk_lines(*lines: str) -> bytes:
    """A config.txt as the program writes it: GBK, CR LF after every line."""
    return b"".join(line.encode("gbk") + b"\r\n" for line in lines)


def twips_per_pixel(dpi: int) -> float:
    return 1440 / dpi


def dock_left(twips_from_edge: int, dpi: int) -> float:
    """The exact left edge (in pixels, a real number) of a docking position."""
    return SCREEN_WIDTH - twips_from_edge / twips_per_pixel(dpi)


class ProbeError(HarnessError):
    pass


class Probe:
    """A connection to kvprobe.so inside the program: one JSON request, one JSON answer."""

    def __init__(self, path: Path, process, timeout: float = 20):
        self.path = path
        self._socket: socket.socket | None = None
        deadline = time.monotonic() + timeout
        while self._socket is None:
            if process.poll() is not None:
                raise HarnessError(f"the program ended (exit {process.returncode}) before its "
                                   "probe answered")
            try:
                candidate = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                candidate.connect(str(path))
                self._socket = candidate
            except OSError:
                candidate.close()
                if time.monotonic() >= deadline:
                    raise HarnessError(f"the probe did not open {path} within {timeout}s")
                time.sleep(0.05)
        self._reader = self._socket.makefile("rb")

    def call(self, command: str, timeout: float = 15, **arguments: Any) -> dict:
        """One request; the program answers between its own events, so a send delays it."""
        assert self._socket
        self._socket.settimeout(timeout)
        try:
            self._socket.sendall((json.dumps({"cmd": command, **arguments}) + "\n").encode())
            line = self._reader.readline()
        except OSError as problem:
            raise ProbeError(f"the probe did not answer {command!r}: {problem}") from None
        if not line:
            raise ProbeError(f"the probe closed while answering {command!r}")
        answer = json.loads(line)
        if "error" in answer:
            raise ProbeError(f"{command}: {answer['error']}")
        return answer

    def close(self) -> None:
        if self._socket:
            self._socket.close()
            self._socket = None


def find_action(items: list[dict], name: str) -> dict | None:
    """The menu entry (a QAction) whose objectName is `name`, anywhere in the tree."""
    for item in items:
        if item.get("name") == name:
            return item
        found = find_action(item.get("items", []), name)
        if found:
            return found
    return None


class KvChat:
    """One running copy of the program, with its probe."""

    def __init__(self, config_bytes: bytes | None = None, session: Session | None = None,
                 folder: Path | None = None, wait_ready: bool = True):
        self.session = session or xsession.session()
        self.folder = folder or self.session.new_path("app", "")
        self.folder.mkdir(exist_ok=True)
        self.binary = self.folder / "kvchat"
        if not self.binary.exists():
            shutil.copy2(app_binary(), self.binary)
        if config_bytes is not None:
            (self.folder / "config.txt").write_bytes(config_bytes)
        self.probe_path = self.session.new_path("probe", ".sock")
        self.process = self.session.spawn(
            [str(self.binary)], name="kvchat", cwd=self.folder,
            env={"LD_PRELOAD": str(probe_library()), "KVCHAT_PROBE_SOCKET": str(self.probe_path)})
        self.probe: Probe | None = None
        self.window = 0
        if wait_ready:
            self.wait_ready()

    def wait_ready(self) -> None:
        """Waits for the probe, the window on screen and the keyboard in the phrase list."""
        self.probe = Probe(self.probe_path, self.process)
        self.window = self.session.wait_client(
            lambda w: self.session.window_pid(w) == self.process.pid
            and WM_CLASS in self.session.window_class(w), what="the program's window")
        self.wait_for(lambda: self.focus_name() in ("phraseList", "inputBox"),
                      "the window to have the keyboard")
        self.full_width = self.frame()["width"]

    # Looking ----------------------------------------------------------------------------------

    def call(self, command: str, **arguments: Any) -> dict:
        if self.probe is None:
            raise HarnessError("the program has no probe")
        return self.probe.call(command, **arguments)

    def state(self) -> dict:
        return self.call("window")

    def focus_name(self) -> str | None:
        focus = self.state()["focus"]
        return focus["name"] if focus else None

    def input(self) -> dict:
        return self.call("input")

    def text(self) -> str:
        return self.input()["text"]

    def list_state(self) -> dict:
        return self.call("list")

    def items(self) -> list[str]:
        return [item["text"] for item in self.list_state()["items"]]

    def menus(self) -> list[dict]:
        return self.call("menus")["menus"]

    def action(self, name: str) -> dict:
        found = find_action(self.menus(), name)
        if found is None:
            raise HarnessError(f"no menu entry named {name!r}")
        return found

    def caption(self, name: str) -> str:
        return self.action(name)["text"]

    def widget(self, name: str) -> dict:
        widgets = self.call("widgets")["widgets"]
        if name not in widgets:
            raise HarnessError(f"no widget named {name!r} (has {sorted(widgets)})")
        return widgets[name]

    def frame(self) -> dict:
        """The window's outer rectangle as X has it (frame included)."""
        return self.session.frame_rect(self.window)

    def left(self) -> int:
        return self.frame()["left"]

    def config_path(self) -> Path:
        return self.folder / "config.txt"

    def config(self) -> bytes:
        return self.config_path().read_bytes()

    def boxes(self) -> list[dict]:
        return self.call("boxes")["boxes"]

    def running(self) -> bool:
        return self.process.poll() is None

    # Waiting ----------------------------------------------------------------------------------

    def wait_for(self, condition, what: str, timeout: float = 10, seen=None) -> Any:
        """Waits for condition(); on a timeout says what was expected and what was last seen."""
        try:
            return wait_until(condition, timeout, message=what)
        except TimeoutError as problem:
            if not self.running():
                raise HarnessError(f"{problem}; the program ended (exit "
                                   f"{self.process.returncode})") from None
            detail = seen() if seen else self._snapshot()
            raise AssertionError(f"{problem}; last seen: {detail}") from None

    def _snapshot(self) -> str:
        try:
            state = self.state()
            return (f"frame {self.frame()}, focus {state['focus']}, active {state['active']}, "
                    f"input {self.text()!r}, boxes {[b['text'] for b in self.boxes()]}")
        except (HarnessError, OSError) as problem:
            return f"(no state: {problem})"

    def wait_text(self, expected: str, timeout: float = 10) -> None:
        self.wait_for(lambda: self.text() == expected, f"the input box to hold {expected!r}",
                      timeout, seen=lambda: repr(self.text()))

    def wait_left(self, expected: int | tuple[int, ...], timeout: float = 10) -> dict:
        wanted = expected if isinstance(expected, tuple) else (expected,)
        self.wait_for(lambda: self.left() in wanted, f"the window's left edge at {wanted}",
                      timeout, seen=lambda: self.frame())
        return self.frame()

    def wait_box(self, timeout: float = 10) -> dict:
        return self.wait_for(lambda: next(iter(self.boxes()), None), "a message box", timeout)

    def wait_exit(self, timeout: float = 10) -> int | None:
        try:
            return self.process.wait(timeout=timeout)
        except Exception:
            return None

    # Acting, as a person would ------------------------------------------------------------------

    def activate(self) -> None:
        """Brings the window to the front through the window manager and waits for the keyboard."""
        self.session.activate(self.window)
        self.wait_for(lambda: self.state()["active"] and self.focus_name() is not None,
                      "the window to have the keyboard")

    def pop_out(self) -> None:
        """Brings a docked window out as a person would: one click on the strip that shows."""
        frame = self.frame()
        if frame["left"] < SCREEN_WIDTH - self.full_width // 2:
            return
        strip = self.widget("edgeStrip")["rect"]
        self.session.click(max(strip["x"], frame["left"]) + 6, strip["y"] + strip["height"] // 2)
        self.wait_for(lambda: self.left() < SCREEN_WIDTH - self.full_width // 2,
                      "the window to come out", seen=self.frame)

    def click_widget(self, name: str, dx: int = 20, dy: int = 20, repeat: int = 1) -> None:
        rect = self.widget(name)["rect"]
        self.session.click(rect["x"] + dx, rect["y"] + dy, repeat=repeat)

    def focus_input(self) -> None:
        self.activate()
        if self.focus_name() != "inputBox":
            self.click_widget("inputBox")
        self.wait_for(lambda: self.focus_name() == "inputBox", "the input box to have the focus")

    def clear_input(self) -> None:
        """Selects all and deletes, as a person would."""
        self.focus_input()
        self.session.key("ctrl+a", "BackSpace")
        self.wait_text("")

    def commit(self, text: str) -> None:
        """Text from the input method into the focused widget (how Chinese arrives)."""
        self.call("commit", text=text)

    def type_into_input(self, text: str) -> None:
        """Empties the input box and enters `text`: keys for ASCII, the input method otherwise."""
        self.clear_input()
        if text.isascii() and text.isprintable():
            self.session.type_text(text)
        else:
            self.commit(text)
        self.wait_text(text)

    def click_list_item(self, index: int, repeat: int = 1) -> None:
        item = self.list_state()["items"][index]
        if "rect" not in item:
            raise HarnessError(f"list item {index} is not on screen")
        rect = item["rect"]
        self.session.click(rect["x"] + 15, rect["y"] + rect["height"] // 2, repeat=repeat)

    def press_box_button(self, role: int) -> None:
        """Clicks the button of the first message box with that role, with the pointer."""
        box = self.wait_box()
        button = next((b for b in box["buttons"] if b["role"] == role), None)
        if button is None:
            raise HarnessError(f"the box has no button of role {role}: {box['buttons']}")
        rect = button["rect"]
        self.session.click(rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2)
        self.wait_for(lambda: not self.boxes(), "the message box to close")

    def dismiss_boxes(self) -> None:
        """Closes whatever boxes are open (tidying up after a failed check)."""
        for _ in range(5):
            if not self.running():
                return
            count = len(self.boxes())
            if not count:
                return
            self.call("press", index=0)
            wait_until(lambda: not self.running() or len(self.boxes()) < count, 5,
                       message="a message box to close")

    def stop(self) -> None:
        if self.probe:
            self.probe.close()
        stop_process(self.process)
