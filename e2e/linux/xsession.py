"""End-to-end harness for the Linux program: a virtual X display with a real window manager.

One session = one Xvfb (-displayfd, 1920x1080x24, -nolisten tcp) at a given dpi + openbox,
started with its default configuration (Alt+Tab switches windows) and waited for until it
manages windows. Tests start the stand-in game with start_game() and the program with
program.KvChat; they act through real X input (xdotool: XTest, as a person's keys and pointer)
and look through X properties (xlib.Connection), the game's log and the program's probe.

    import xsession
    session = xsession.session()           # shared, 96 dpi; Session(dpi=144) for its own
    game = session.start_game()
    session.key("ctrl+v")
    game.wait_for(lambda r: r.kind == "chat", what="the chat line")

Waiting is polling with a timeout (harness.wait_until), never a fixed sleep; a wait that gives
up says what it expected and what it last saw. KVCHAT_E2E_KEEP=1 keeps the session folder
(logs, screenshots, program folders). Python standard library only.
"""

from __future__ import annotations

import atexit
import dataclasses
import importlib.util
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from typing import Any, Callable

import xlib

HERE = Path(__file__).resolve().parent


def _windows_harness():
    """The Windows suite's harness, for its waiting and process helpers. Loaded from its file:
    putting e2e/ on the path would let its test modules shadow ours of the same names."""
    if "harness" not in sys.modules:
        spec = importlib.util.spec_from_file_location("harness", HERE.parent / "harness.py")
        module = importlib.util.module_from_spec(spec)
        sys.modules["harness"] = module
        spec.loader.exec_module(module)
    return sys.modules["harness"]


harness = _windows_harness()
HarnessError, stop_process, wait_until = harness.HarnessError, harness.stop_process, \
    harness.wait_until

REPO = HERE.parent.parent
SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
SCREEN_GEOMETRY = f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24"
SUPPORTED_DPIS = (96, 144)
GAME_TITLE = "KV Stand-in Game"
HOST_TOOLS = ("Xvfb", "openbox", "xdotool", "xclip", "xrdb", "import")


def require_tools() -> None:
    missing = [tool for tool in HOST_TOOLS if shutil.which(tool) is None]
    if missing:
        raise HarnessError("missing host tools: " + ", ".join(missing)
                           + " (scripts/test installs them)")
    if tk_python() is None:
        raise HarnessError("no Python with tkinter for the stand-in game (python3-tk)")


def tk_python() -> str | None:
    """An interpreter that has tkinter: this one, or Debian's (python3-tk)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and subprocess.run([candidate, "-c", "import tkinter"],
                                        capture_output=True).returncode == 0:
            return candidate
    return None


def twips_to_pixels(twips: float, dpi: int) -> float:
    return twips * dpi / 1440


# ---------------------------------------------------------------------------------------------
# The stand-in game's log


@dataclasses.dataclass
class Record:
    """One line of the stand-in game's log (see game.py)."""

    time: int
    # ready, rec, key, focus, chat_open, chat_cancel, chat, paste, paste_failed,
    # hotkey_grabbed, hotkey
    kind: str
    keysym: str | None = None
    down: bool | None = None
    text: str | None = None
    fields: dict = dataclasses.field(default_factory=dict)
    raw: str = ""


_KEY_LINE = re.compile(r"(rec|key) (\S+) (down|up)(.*)$")


def parse_game_line(line: str) -> Record | None:
    time_text, _, rest = line.partition(" ")
    if not time_text.isdigit():
        return None
    stamp = int(time_text)
    key = _KEY_LINE.match(rest)
    if key:
        kind, keysym, direction, tail = key.groups()
        fields = dict(pair.split("=", 1) for pair in tail.split() if "=" in pair)
        return Record(stamp, kind, keysym=keysym, down=direction == "down", fields=fields,
                      raw=line)
    word, _, tail = rest.partition(" ")
    if word == "chat" and tail in ("open", "cancel"):
        return Record(stamp, "chat_" + tail, raw=line)
    if word in ("chat", "paste"):
        return Record(stamp, word, text=json.loads(tail), raw=line)
    if word == "paste-failed":
        return Record(stamp, "paste_failed", text=tail, raw=line)
    if word == "focus":
        return Record(stamp, "focus", fields={"on": tail == "1"}, raw=line)
    fields = dict(pair.split("=", 1) for pair in tail.split() if "=" in pair)
    return Record(stamp, word.replace("-", "_"), fields=fields, raw=line)


def parse_game_log(data: bytes) -> list[Record]:
    """The records of the complete lines; a last line still being written is left for later."""
    complete, _, _ = data.rpartition(b"\n")
    lines = complete.decode("utf-8", errors="replace").split("\n") if complete else []
    parsed = (parse_game_line(line) for line in lines)
    return [record for record in parsed if record]


class Game:
    """The stand-in game (game.py), its window and its parsed log."""

    def __init__(self, session: "Session", title: str = GAME_TITLE, window_class: str = "KvGame",
                 geometry: str = "640x400+0+80", grab_hotkey: bool = False,
                 interpreter: str | None = None):
        self.session = session
        self.title = title
        self.log_path = session.new_path("game", ".log")
        args = [interpreter or tk_python(), str(HERE / "game.py"), str(self.log_path),
                "--title", title, "--class", window_class, "--geometry", geometry]
        if grab_hotkey:
            args.append("--grab-hotkey")
        self.process = session.spawn(args, name="game")
        ready = self.wait_for(lambda r: r.kind == "ready", timeout=30, what="the game's ready line")
        self.pid = int(ready.fields["pid"])
        self.window = session.wait_client(lambda w: session.window_pid(w) == self.pid,
                                          what=f"the window of game pid {self.pid}")

    def records(self) -> list[Record]:
        if not self.log_path.exists():
            return []
        return parse_game_log(self.log_path.read_bytes())

    def mark(self) -> int:
        """A position in the log; since(mark) are the records written after it."""
        return len(self.records())

    def since(self, mark: int) -> list[Record]:
        return self.records()[mark:]

    def wait_for(self, predicate: Callable[[Record], bool], timeout: float = 10, since: int = 0,
                 what: str = "a game record") -> Record:
        def found() -> Record | None:
            if self.process.poll() is not None:
                raise HarnessError(f"the stand-in game ended while waiting for {what}")
            return next((r for r in self.records()[since:] if predicate(r)), None)

        try:
            return wait_until(found, timeout, message=what)
        except TimeoutError as problem:
            tail = [r.raw for r in self.records()[since:]][-12:]
            raise TimeoutError(f"{problem}; the game's last records: {tail}") from None

    def chats(self, since: int = 0) -> list[str]:
        """Texts sent on the game's chat line."""
        return [r.text for r in self.records()[since:] if r.kind == "chat"]

    def activate(self) -> None:
        self.session.activate(self.window)

    def stop(self) -> None:
        stop_process(self.process)


class ClipboardKeeper:
    """clipboard_keeper.py: owns the CLIPBOARD, and with retake takes it back when it is lost."""

    def __init__(self, session: "Session", text: str, retake: bool):
        self.log_path = session.new_path("keeper", ".log")
        command = [sys.executable, str(HERE / "clipboard_keeper.py"), str(self.log_path), text]
        self.process = session.spawn(command + (["--retake"] if retake else []), name="keeper")
        wait_until(lambda: "owned" in self.events(), 10, message="the keeper to own the CLIPBOARD")
        wait_until(lambda: session.clipboard() == text, 5, message=f"the CLIPBOARD to be {text!r}")

    def events(self) -> list[str]:
        if not self.log_path.exists():
            return []
        return [line.split(" ", 1)[1] for line in self.log_path.read_text().splitlines()]

    def stop(self) -> None:
        stop_process(self.process)


# ---------------------------------------------------------------------------------------------
# The session


class Session:
    """One Xvfb display with openbox, at 96 or 144 dpi."""

    def __init__(self, dpi: int = 96):
        if dpi not in SUPPORTED_DPIS:
            raise ValueError(f"dpi must be one of {SUPPORTED_DPIS}")
        require_tools()
        self.dpi = dpi
        self.dir = Path(tempfile.mkdtemp(prefix="kvchat-e2e-linux-"))
        self._processes: list[subprocess.Popen] = []
        self._counter = 0
        self._xvfb: subprocess.Popen | None = None
        self.x: xlib.Connection | None = None
        self.display = ""
        try:
            self._start_display()
            self.env = self._environment()
            self._set_resources({"Xft.dpi": str(dpi)})
            self.x = xlib.Connection(self.display)
            self._start_window_manager()
        except BaseException:
            self.close()
            raise

    # Set-up -----------------------------------------------------------------------------------

    def _start_display(self) -> None:
        read_end, write_end = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN_GEOMETRY,
                 "-dpi", str(self.dpi), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=open(self.dir / "xvfb.log", "wb"))
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise HarnessError("Xvfb did not report its display number")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError("Xvfb ended before reporting its display number")
                number += chunk
            self.display = ":" + number.decode().strip()
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

    def _environment(self) -> dict[str, str]:
        """What every program of the session runs with: this display only, and private XDG
        folders, so nothing of the machine's user (configuration, running instances) leaks in."""
        env = dict(os.environ)
        for variable in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                         "LD_PRELOAD", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR",
                         "QT_SCREEN_SCALE_FACTORS",
                         "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_IM_MODULE", "XMODIFIERS"):
            env.pop(variable, None)
        env["DISPLAY"] = self.display
        for variable, folder in (("XDG_CONFIG_HOME", "xdg-config"), ("XDG_CACHE_HOME", "xdg-cache"),
                                 ("XDG_DATA_HOME", "xdg-data"), ("XDG_RUNTIME_DIR", "xdg-runtime")):
            path = self.dir / folder
            path.mkdir(mode=0o700, exist_ok=True)
            env[variable] = str(path)
        return env

    def _set_resources(self, resources: dict[str, str]) -> None:
        """X resources on the root window; Qt takes its dpi from Xft.dpi."""
        text = "".join(f"{name}: {value}\n" for name, value in resources.items())
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=text.encode(), env=self.env,
                       check=True, timeout=30)

    def _start_window_manager(self) -> None:
        self.spawn(["openbox", "--sm-disable"], name="openbox")

        def managing() -> str | None:
            check = self.x.numbers(self.x.root, "_NET_SUPPORTING_WM_CHECK")
            return self.x.text(check[0], "_NET_WM_NAME") if check else None

        name = wait_until(managing, 30, message="openbox to set _NET_SUPPORTING_WM_CHECK")
        if name != "Openbox":
            raise HarnessError(f"the window manager is {name!r}, not Openbox")

    # Processes --------------------------------------------------------------------------------

    def new_path(self, stem: str, suffix: str) -> Path:
        self._counter += 1
        return self.dir / f"{stem}-{self._counter}{suffix}"

    def spawn(self, command: list[str], name: str, cwd: Path | None = None,
              env: dict[str, str] | None = None) -> subprocess.Popen:
        """Starts a program on this display; its output goes to a log; close() ends it."""
        log = open(self.new_path(name, ".out"), "wb")
        process = subprocess.Popen(command, cwd=cwd or self.dir, env={**self.env, **(env or {})},
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self._processes.append(process)
        return process

    def start_game(self, **options: Any) -> Game:
        """The stand-in game; see Game for the options."""
        return Game(self, **options)

    # Windows ----------------------------------------------------------------------------------

    def clients(self) -> list[int]:
        """The windows openbox manages, oldest first."""
        return self.x.numbers(self.x.root, "_NET_CLIENT_LIST")

    def window_pid(self, window: int) -> int | None:
        pid = self.x.numbers(window, "_NET_WM_PID")
        return pid[0] if pid else None

    def window_title(self, window: int) -> str | None:
        return self.x.text(window, "_NET_WM_NAME") or self.x.text(window, "WM_NAME")

    def window_class(self, window: int) -> list[str]:
        text = self.x.text(window, "WM_CLASS") or ""
        return [part for part in text.split("\0") if part]

    def wait_client(self, predicate: Callable[[int], bool], timeout: float = 20,
                    what: str = "a window") -> int:
        try:
            return wait_until(lambda: next((w for w in self.clients() if predicate(w)), None),
                              timeout, message=what)
        except TimeoutError as problem:
            seen = [(w, self.window_title(w), self.window_pid(w)) for w in self.clients()]
            raise TimeoutError(f"{problem}; openbox manages {seen}") from None

    def active_window(self) -> int:
        active = self.x.numbers(self.x.root, "_NET_ACTIVE_WINDOW")
        return active[0] if active else 0

    def wm_state(self, window: int) -> list[str]:
        return self.x.atom_names(window, "_NET_WM_STATE")

    def frame_rect(self, window: int) -> dict:
        """The window's outer rectangle, the frame that openbox draws included: what a person
        sees, and what the docking positions place."""
        inner = self.x.geometry(window)
        if inner is None:
            raise HarnessError(f"window {window:#x} is gone")
        left, right, top, bottom = (self.x.numbers(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0])
        rect = {"left": inner["left"] - left, "top": inner["top"] - top,
                "width": inner["width"] + left + right, "height": inner["height"] + top + bottom}
        rect["right"] = rect["left"] + rect["width"]
        return rect

    def activate(self, window: int) -> None:
        """Asks the window manager to activate the window (as a click on it would) and waits."""
        self.xdotool("windowactivate", window)
        wait_until(lambda: self.active_window() == window, 5,
                   message=f"window {window:#x} to be active (active: {self.active_window():#x})")

    # Input: XTest through xdotool, as a person's keys and pointer -------------------------------

    def xdotool(self, *args: Any) -> str:
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                                timeout=30, capture_output=True, text=True)
        return result.stdout

    def key(self, *combos: str) -> None:
        """Presses key combinations in turn: key("ctrl+n"), key("alt+1", "3")."""
        self.xdotool("key", "--delay", 40, *combos)

    def key_down(self, key: str) -> None:
        self.xdotool("keydown", key)

    def key_up(self, key: str) -> None:
        self.xdotool("keyup", key)

    def type_text(self, text: str) -> None:
        """Types keyboard characters (ASCII); Chinese comes through the input method instead."""
        self.xdotool("type", "--delay", 20, text)

    def pointer(self) -> tuple[int, int]:
        here = dict(line.split("=", 1) for line in self.xdotool("getmouselocation",
                                                                "--shell").split())
        return int(here["X"]), int(here["Y"])

    def move(self, x: int, y: int) -> None:
        """Moves the pointer and waits until the server has it there."""
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x: int, y: int, button: int = 1, repeat: int = 1) -> None:
        self.move(x, y)
        self.xdotool("click", "--repeat", repeat, "--delay", 60, button)

    # Clipboard ----------------------------------------------------------------------------------

    def clipboard(self, timeout: float = 5) -> str | None:
        """The CLIPBOARD selection as UTF-8 text; None when nobody owns it or it has no text."""
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                                env=self.env, capture_output=True, timeout=timeout)
        return result.stdout.decode("utf-8") if result.returncode == 0 else None

    def keep_clipboard(self, text: str, retake: bool = False) -> "ClipboardKeeper":
        """Another program that owns the CLIPBOARD with `text` (see clipboard_keeper.py)."""
        return ClipboardKeeper(self, text, retake)

    # Screen -----------------------------------------------------------------------------------

    def screenshot(self, path: Path | str, crop: dict | None = None) -> Path:
        """A PNG of the whole display, or of a rect {"left","top","width","height"}."""
        command = ["import", "-window", "root"]
        if crop:
            left, top = max(crop["left"], 0), max(crop["top"], 0)
            width = min(crop["left"] + crop["width"], SCREEN_WIDTH) - left
            height = min(crop["top"] + crop["height"], SCREEN_HEIGHT) - top
            command += ["-crop", f"{width}x{height}+{left}+{top}", "+repage"]
        subprocess.run([*command, str(path)], env=self.env, check=True, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Path(path)

    # Tear-down --------------------------------------------------------------------------------

    def close(self) -> None:
        """Ends everything this session started, by process id, then the display."""
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()
        if self.x:
            self.x.close()
            self.x = None
        if self._xvfb:
            stop_process(self._xvfb)
            self._xvfb = None
        if os.environ.get("KVCHAT_E2E_KEEP") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


# ---------------------------------------------------------------------------------------------
# The shared session that test cases use


_shared: Session | None = None


def session() -> Session:
    """The run's shared 96-dpi session, started on first use and closed at exit."""
    global _shared
    if _shared is None:
        _shared = Session()
    return _shared


def shutdown() -> None:
    global _shared
    if _shared is not None:
        _shared.close()
        _shared = None


atexit.register(shutdown)
