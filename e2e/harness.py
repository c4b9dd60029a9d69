"""End-to-end harness: runs the real Windows program under Wine in a virtual display.

One session = one Xvfb display + one private copy of a prepared Wine prefix + one persistent
kvdrive.exe (the tests' hands and eyes inside Wine). Test cases start the program with
start_app(), the stand-in game with start_game(), and talk to windows through driver().

    import harness
    app = harness.start_app(harness.app_exe(), config_bytes=b"...")
    main = app.wait_window("聊天输入工具")
    info = harness.driver().info(main["hwnd"])

Paths come from the environment: KVCHAT_BUILD_DIR (default build/win64) holds the tools under
e2e/tools/; KVCHAT_APP overrides the program's path; KVCHAT_E2E_CACHE holds the prefix template
(default build/e2e); KVCHAT_E2E_KEEP=1 keeps the session folder (logs, screenshots) afterwards.
Python standard library only.
"""

from __future__ import annotations

import atexit
import dataclasses
import fcntl
import hashlib
import json
import os
import queue
import re
import select
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path
from typing import Any, Callable, Iterable

REPO = Path(__file__).resolve().parent.parent

WINE_LOCALE = "zh_CN.UTF-8"
SCREEN_GEOMETRY = "1920x1080x24"
POLL_INTERVAL = 0.02
# How long a wait for a state gives it before the case fails. A wait ends as soon as the state is
# there, so a long limit costs time only when something is really wrong; a short one fails
# where Wine is merely slow: on the first run on a new machine, or while others build.
WAIT_TIMEOUT = 30.0

# Virtual-key codes the tests use most.
VK_BACK, VK_TAB, VK_RETURN, VK_SHIFT, VK_CONTROL, VK_MENU = 8, 9, 13, 16, 17, 18
VK_ESCAPE, VK_SPACE, VK_DELETE = 27, 32, 46
VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 37, 38, 39, 40
VK_F1, VK_F2, VK_F3, VK_F4, VK_F5 = 112, 113, 114, 115, 116
MOD_ALT, MOD_CONTROL, MOD_SHIFT = 1, 2, 4


def vk_of(char: str) -> int:
    """The virtual-key code of a letter or digit key ('V' -> 86, '1' -> 49)."""
    return ord(char.upper())


# The UI fonts that Wine's menus, dialogs and lists ask for, all mapped to a CJK font so that
# Chinese shows as text, not boxes.
FONT_REPLACEMENTS = ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2", "SimSun", "宋体", "Microsoft YaHei")
CJK_FONT = "WenQuanYi Micro Hei"

# Wine's regedit reads a REGEDIT4 file in the ANSI code page of the importing process (936 under
# our locale): UTF-8 bytes there turn "宋体" into three wrong characters. So the file is written in
# that code page, and the import is checked against the prefix's user.reg afterwards.
REG_FILE_ENCODING = "gbk"

# Without a window manager in Xvfb, Wine's "managed" windows get no frame at all. Unmanaged,
# Wine draws caption, borders and close box itself, as Windows does, so they show on
# screenshots and answer clicks.
WINE_DRAWS_FRAMES = ("Software\\Wine\\X11 Driver", "Managed", "N")

TEMPLATE_REG = (
    "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n"
    + "".join(f'"{name}"="{CJK_FONT}"\n' for name in FONT_REPLACEMENTS)
    + f"\n[HKEY_CURRENT_USER\\{WINE_DRAWS_FRAMES[0]}]\n"
    + f'"{WINE_DRAWS_FRAMES[1]}"="{WINE_DRAWS_FRAMES[2]}"\n\n')


def _user_reg_name(name: str) -> str:
    """How a value name is written in a prefix's user.reg (non-ASCII as \\x escapes)."""
    return "".join(c if ord(c) < 128 else f"\\x{ord(c):04x}" for c in name)


def _template_settings_present(prefix: Path) -> bool:
    """Whether the prefix's user.reg holds every value of TEMPLATE_REG."""
    user_reg = (prefix / "user.reg").read_text(encoding="utf-8", errors="replace")
    wanted = [f'"{_user_reg_name(name)}"="{CJK_FONT}"' for name in FONT_REPLACEMENTS]
    wanted.append(f'"{WINE_DRAWS_FRAMES[1]}"="{WINE_DRAWS_FRAMES[2]}"')
    return all(value in user_reg for value in wanted)


SUPPORTED_DPIS = (96, 120, 144)


class HarnessError(RuntimeError):
    """The environment could not be set up or a tool misbehaved."""


class DriverError(HarnessError):
    """kvdrive answered a command with {"error": ...}."""

    def __init__(self, command: str, answer: dict):
        super().__init__(f"{command}: {answer.get('error')} (code {answer.get('code', 0)})")
        self.command = command
        self.answer = answer


# ---------------------------------------------------------------------------------------------
# Paths


def build_dir() -> Path:
    return Path(os.environ.get("KVCHAT_BUILD_DIR", REPO / "build" / "win64")).resolve()


def tools_dir() -> Path:
    return build_dir() / "e2e" / "tools"


def app_exe() -> Path:
    """Where the program is built; tests that need it skip while it does not exist."""
    override = os.environ.get("KVCHAT_APP")
    if override:
        return Path(override).resolve()
    return build_dir() / "src" / "app" / "win32" / "kvchat.exe"


def cache_dir() -> Path:
    return Path(os.environ.get("KVCHAT_E2E_CACHE", REPO / "build" / "e2e")).resolve()


def windows_path(path: Path | str) -> str:
    """The Wine name of a Linux path (Z: is the Linux root in every prefix)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def hex_text(text: str) -> str:
    """A text argument for kvdrive: hex of its UTF-8 bytes, "-" for the empty text."""
    return text.encode("utf-8").hex() or "-"


def wait_until(condition: Callable[[], Any], timeout: float = WAIT_TIMEOUT,
               interval: float = POLL_INTERVAL, message: str = "condition",
               seen: Callable[[], Any] | None = None) -> Any:
    """Polls until condition() returns something truthy and returns it. On timeout raises
    TimeoutError naming what was awaited and, given seen, what seen() shows at that moment."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            problem = f"timed out after {timeout:.1f}s waiting for {message}"
            if seen is not None:
                problem += f"; last seen: {_describe(seen)}"
            raise TimeoutError(problem)
        time.sleep(interval)


def wait_for_value(read: Callable[[], Any], expected: Any, message: str,
                   timeout: float = WAIT_TIMEOUT) -> Any:
    """Polls read() until it returns expected (or, when expected is a function, a value that
    it accepts) and returns that value. On timeout the TimeoutError says what was awaited, what
    was expected and the last value read."""
    last: list[Any] = []

    def arrived() -> bool:
        last[:] = [read()]
        return expected(last[0]) if callable(expected) else last[0] == expected

    wanted = "" if callable(expected) else f" (expected {expected!r})"
    wait_until(arrived, timeout, message=message + wanted, seen=lambda: last[0])
    return last[0]


def _describe(seen: Callable[[], Any]) -> str:
    try:
        return repr(seen())
    except Exception as problem:  # the report must not hide the timeout itself
        return f"(could not be read: {problem})"


def skip_unless_app(test_item: Any) -> Any:
    """Decorates a test case or class that needs the program: skipped until it is built."""
    exe = app_exe()
    return unittest.skipUnless(exe.is_file(), f"{exe} is not built yet")(test_item)


def require_tools() -> None:
    """Fails with a clear message when a host tool or a built e2e tool is missing."""
    missing = [tool for tool in ("wine", "wineserver", "Xvfb", "xdotool", "import")
               if shutil.which(tool) is None]
    if missing:
        raise HarnessError("missing host tools: " + ", ".join(missing))
    for name in ("kvdrive.exe", "kvprobe.dll", "kvgame.exe"):
        if not (tools_dir() / name).is_file():
            raise HarnessError(f"{tools_dir() / name} is not built: "
                               "cmake --preset win64 && cmake --build build/win64 -j2")


# ---------------------------------------------------------------------------------------------
# Processes


def stop_process(process: subprocess.Popen, grace: float = 2.0) -> None:
    """Ends one process that we started, by its id: SIGTERM, then SIGKILL after a grace time."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


def _wine_env(prefix: Path, display: str | None) -> dict[str, str]:
    env = dict(os.environ)
    env.update(
        WINEPREFIX=str(prefix),
        WINEARCH="win64",
        WINEDEBUG="-all",
        WINEDLLOVERRIDES="mscoree,mshtml=",
        LANG=WINE_LOCALE,
        LC_ALL=WINE_LOCALE,
    )
    if display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def _run_quiet(command: list[str], env: dict[str, str], timeout: float) -> None:
    subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=timeout, check=False)


def _import_reg(prefix: Path, reg_text: str, env: dict[str, str]) -> None:
    """Imports a REGEDIT4 text into the prefix's running wineserver (regedit returns once done).

    The registry reaches the prefix's files only when the wineserver ends (wineserver -w).
    """
    with tempfile.NamedTemporaryFile("w", encoding=REG_FILE_ENCODING, suffix=".reg",
                                     delete=False, dir=prefix) as reg_file:
        reg_file.write(reg_text)
    try:
        _run_quiet(["wine", "regedit", "/S", windows_path(reg_file.name)], env, timeout=120)
    finally:
        os.unlink(reg_file.name)


# ---------------------------------------------------------------------------------------------
# The prefix template


def _template_stamp() -> str:
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True,
                             check=False).stdout.strip()
    digest = hashlib.sha256(TEMPLATE_REG.encode(REG_FILE_ENCODING)).hexdigest()[:16]
    return f"{version} settings={digest}\n"


def copy_prefix_template(destination: Path) -> None:
    """Copies the prepared prefix (wineboot -i, CJK fonts, Wine-drawn frames) to destination.

    The template is made once and reused. It is made under a lock in a side folder and renamed
    into place, so concurrent and interrupted runs never see a half-made one; a change of the
    Wine version or of TEMPLATE_REG makes a new one. The copy is taken under the same lock.
    """
    cache_dir().mkdir(parents=True, exist_ok=True)
    with open(cache_dir() / "prefix-template.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        template = _current_template()
        subprocess.run(["cp", "-a", str(template), str(destination)], check=True)


def _current_template() -> Path:
    template = cache_dir() / "prefix-template"
    stamp = _template_stamp()
    stamp_file = template / ".kvchat-template"
    if (stamp_file.is_file() and stamp_file.read_text() == stamp
            and _template_settings_present(template)):
        return template
    work = cache_dir() / f"prefix-template.new-{os.getpid()}"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = _wine_env(work, display=None)
    try:
        _run_quiet(["wineboot", "-i"], env, timeout=300)
        _import_reg(work, TEMPLATE_REG, env)
        _run_quiet(["wineserver", "-w"], env, timeout=300)
        if not _template_settings_present(work):
            raise HarnessError("the template's registry settings did not reach the prefix")
        (work / ".kvchat-template").write_text(stamp)
    except BaseException:
        _run_quiet(["wineserver", "-k"], env, timeout=30)
        shutil.rmtree(work, ignore_errors=True)
        raise
    shutil.rmtree(template, ignore_errors=True)
    work.rename(template)
    return template


# ---------------------------------------------------------------------------------------------
# The driver


class Driver:
    """The persistent kvdrive.exe: one command line out, one JSON answer line back."""

    def __init__(self, session: "Session"):
        self._session = session
        self._lock = threading.Lock()
        self._process: subprocess.Popen | None = None
        self._answers: queue.Queue = queue.Queue()
        self._start()

    def _start(self) -> None:
        self._answers = queue.Queue()
        self._process = self._session.spawn(
            [str(tools_dir() / "kvdrive.exe")], name="kvdrive", pipes=True)
        answers = self._answers
        stdout = self._process.stdout

        def read_answers() -> None:
            # Only JSON lines are answers; anything else (a message of the wine launcher, say)
            # is kept in the driver's log instead of being taken for one.
            with open(self._session.new_path("kvdrive-noise", ".log"), "ab") as noise:
                for line in stdout:
                    if line.lstrip().startswith(b"{"):
                        answers.put(line)
                    else:
                        noise.write(line)
                        noise.flush()
            answers.put(None)

        threading.Thread(target=read_answers, name="kvdrive-reader", daemon=True).start()
        answer = self._exchange("ping", timeout=60)
        self.pid = answer["pid"]

    def _exchange(self, line: str, timeout: float) -> dict:
        assert self._process and self._process.stdin
        try:
            self._process.stdin.write((line + "\n").encode("ascii"))
            self._process.stdin.flush()
            raw = self._answers.get(timeout=timeout)
        except (queue.Empty, BrokenPipeError, OSError) as problem:
            self._restart_later()
            raise HarnessError(f"kvdrive did not answer {line.split()[0]!r}: {problem!r}")
        if raw is None:
            self._restart_later()
            raise HarnessError(f"kvdrive ended while answering {line.split()[0]!r}")
        return json.loads(raw.decode("utf-8"))

    def _restart_later(self) -> None:
        # A late answer would pair with the next command: never reuse a driver that missed one.
        if self._process:
            stop_process(self._process)
        self._process = None

    def call(self, command: str, *args: Any, timeout: float = 15, check: bool = True) -> dict:
        """Runs one command; args are joined with blanks (texts must already be hex_text()).

        Raises DriverError on an {"error": ...} answer unless check is False.
        """
        line = " ".join([command, *(str(int(a)) if isinstance(a, bool) else str(a) for a in args)])
        with self._lock:
            if self._process is None:
                self._start()
            answer = self._exchange(line, timeout)
        if check and "error" in answer:
            raise DriverError(command, answer)
        return answer

    def close(self) -> None:
        with self._lock:
            if self._process is None:
                return
            try:
                self._exchange("quit", timeout=5)
                self._process.wait(timeout=5)
            except (HarnessError, subprocess.TimeoutExpired):
                pass
            if self._process:
                stop_process(self._process)
            self._process = None

    # Windows -----------------------------------------------------------------------------------

    def find(self, title_part: str, timeout: float = 15, pid: int | None = None) -> dict:
        """The first visible top-level window whose title contains title_part: hwnd, pid, title."""
        extra = [pid] if pid else []
        return self.call("find", hex_text(title_part), int(timeout * 1000), *extra,
                         timeout=timeout + 15)

    def windows(self, pid: int | None = None) -> list[dict]:
        return self.call("windows", *([pid] if pid else []))["windows"]

    def info(self, hwnd: int) -> dict:
        return self.call("info", hwnd)

    def children(self, hwnd: int) -> list[dict]:
        return self.call("children", hwnd)["children"]

    def child(self, hwnd: int, class_name: str) -> dict:
        """The topmost direct child of a class (case-insensitive), e.g. "Edit" or "ListBox"."""
        for item in self.children(hwnd):
            if item["class"].lower() == class_name.lower():
                return item
        raise HarnessError(f"window {hwnd} has no {class_name} child")

    def list_box(self, hwnd: int) -> dict:
        return self.call("list", hwnd)

    def menu(self, hwnd: int) -> list[dict]:
        return self.call("menu", hwnd)["menu"]

    def foreground(self) -> dict:
        return self.call("foreground")

    def activate(self, hwnd: int, timeout_ms: int = int(WAIT_TIMEOUT * 1000)) -> dict:
        """Brings the window to the front; once it is there (answer "ok"), its focus change is
        also complete (see settle())."""
        answer = self.call("activate", hwnd, timeout_ms, timeout=timeout_ms / 1000 + 15)
        if answer.get("ok"):
            self._session.settle_keyboard(hwnd)
        return answer

    def settle(self, hwnd: int) -> bool:
        """Makes the window's thread take in the window-system events waiting for it (kvprobe).
        False when the window is gone."""
        answer = self.call("settle", hwnd, check=False)
        if "error" in answer:
            if answer.get("error") == "no such window":
                return False
            raise DriverError("settle", answer)
        return True

    def post(self, hwnd: int, message: int, wparam: int = 0, lparam: int = 0) -> dict:
        return self.call("post", hwnd, message, wparam, lparam)

    def send(self, hwnd: int, message: int, wparam: int = 0, lparam: int = 0) -> int:
        return self.call("send", hwnd, message, wparam, lparam)["result"]

    def set_text(self, hwnd: int, text: str) -> dict:
        return self.call("settext", hwnd, hex_text(text))

    def get_text(self, hwnd: int) -> str:
        return self.call("gettext", hwnd)["text"]

    def select(self, hwnd: int, index: int) -> dict:
        return self.call("select", hwnd, index)

    def move(self, hwnd: int, x: int, y: int) -> dict:
        return self.call("move", hwnd, x, y)

    def dialogs(self, pid: int) -> list[dict]:
        return self.call("dialogs", pid)["dialogs"]

    def window_at(self, x: int, y: int) -> dict:
        return self.call("winat", x, y)

    # Input ------------------------------------------------------------------------------------

    def key(self, vk: int, down: bool) -> dict:
        return self.call("key", vk, "down" if down else "up")

    def keys(self, *vks: int) -> dict:
        """Presses the keys in order and releases them in reverse: keys(VK_CONTROL, vk_of('V')).
        A chord first lets pending focus changes finish: one that completes while its modifier
        is held would release the modifier (see Session.settle_keyboard)."""
        if len(vks) > 1:
            self._session.settle_keyboard()
        return self.call("keys", ",".join(str(vk) for vk in vks))

    def type_text(self, text: str) -> dict:
        return self.call("type", hex_text(text))

    def mouse(self, x: int, y: int) -> dict:
        return self.call("mouse", x, y)

    def button(self, down: bool, button: str = "left") -> dict:
        """Presses or releases a mouse button where the pointer is (for drags)."""
        return self.call("button", "down" if down else "up", button)

    def click(self, x: int, y: int, button: str = "left") -> dict:
        return self.call("click", x, y, button)

    def double_click(self, x: int, y: int, button: str = "left") -> dict:
        return self.call("dblclick", x, y, button)

    def cursor(self) -> tuple[int, int]:
        answer = self.call("cursor")
        return answer["x"], answer["y"]

    def key_down_now(self, vk: int) -> bool:
        return self.call("keystate", vk)["down"]

    # Clipboard --------------------------------------------------------------------------------

    # The clipboard is shared with Wine's X11 clipboard bridge, which opens it now and then:
    # the driver retries opening it for timeout_ms.

    def clipboard(self, timeout_ms: int = 2000) -> str | None:
        """The clipboard's CF_UNICODETEXT, None when it holds no text."""
        return self.call("clipboard", timeout_ms)["text"]

    def set_clipboard(self, text: str, timeout_ms: int = 2000) -> dict:
        return self.call("setclipboard", hex_text(text), timeout_ms)

    def empty_clipboard(self) -> dict:
        return self.call("emptyclipboard")

    def clipboard_free(self) -> dict:
        """One OpenClipboard attempt: {"ok": True} or {"ok": False, "code": N}."""
        return self.call("clipboard_free")

    def hold_clipboard(self, milliseconds: int) -> dict:
        """Keeps the clipboard open from a driver thread for that long, or until
        release_clipboard(); answers as soon as it is open."""
        return self.call("holdclipboard", milliseconds)

    def release_clipboard(self) -> dict:
        """Ends a hold early; answers once the clipboard is closed."""
        return self.call("releaseclipboard")

    # System -----------------------------------------------------------------------------------

    def acp(self) -> int:
        return self.call("acp")["acp"]

    def screen(self) -> dict:
        return self.call("screen")

    def tick(self) -> int:
        return self.call("tick")["tick"]

    def hotkey_free(self, modifiers: int = MOD_CONTROL, vk: int = VK_F1) -> dict:
        return self.call("hotkey_free", modifiers, vk)

    def alive(self, pid: int) -> bool:
        return self.call("alive", pid)["alive"]

    def wait_exit(self, pid: int, timeout: float) -> dict:
        return self.call("waitexit", pid, int(timeout * 1000), timeout=timeout + 15)


# ---------------------------------------------------------------------------------------------
# Menus


def menu_label(text: str) -> str:
    """A menu caption as a person reads it: no "&" markers, no "\\t" shortcut part."""
    label = text.split("\t", 1)[0]
    return re.sub(r"&(.)", r"\1", label)


def _menu_matches(step: str, text: str) -> bool:
    label = menu_label(text)
    without_access_key = re.sub(r"\(.\)$", "", label).rstrip()
    return step in (text, label, without_access_key)


def menu_find(items: list[dict], *path: str) -> dict:
    """Follows captions down a menu tree. Each step matches an item's full text ("编辑(&E)"), its
    label ("编辑(E)") or its label without a trailing access-key mark ("编辑")."""
    item: dict = {"items": items}
    for step in path:
        for candidate in item.get("items", []):
            if _menu_matches(step, candidate["text"]):
                item = candidate
                break
        else:
            names = [candidate["text"] for candidate in item.get("items", [])]
            raise HarnessError(f"no menu item {step!r} among {names}")
    return item


# ---------------------------------------------------------------------------------------------
# The stand-in game


@dataclasses.dataclass
class Record:
    """One line of the stand-in game's log."""

    time: int
    # ready, ll, msg, activated, focus, chat_open, chat_cancel, chat, paste, paste_failed,
    # hotkey_registered, hotkey
    kind: str
    vk: int | None = None
    down: bool | None = None
    scan: int | None = None
    injected: bool | None = None
    text: str | None = None
    fields: dict = dataclasses.field(default_factory=dict)
    raw: str = ""


_KEY_LINE = re.compile(r"(ll|msg) (\d+) (down|up)(.*)$")


def parse_game_line(line: str) -> Record | None:
    time_text, _, rest = line.partition(" ")
    if not time_text.isdigit():
        return None
    stamp = int(time_text)
    key = _KEY_LINE.match(rest)
    if key:
        kind, vk, direction, tail = key.groups()
        fields = dict(pair.split("=", 1) for pair in tail.split() if "=" in pair)
        return Record(stamp, kind, vk=int(vk), down=direction == "down",
                      scan=int(fields["scan"]) if "scan" in fields else None,
                      injected=fields["injected"] == "1" if "injected" in fields else None,
                      fields=fields, raw=line)
    word, _, tail = rest.partition(" ")
    if word == "chat" and tail in ("open", "cancel"):
        return Record(stamp, "chat_" + tail, raw=line)
    if word in ("chat", "paste"):
        return Record(stamp, word, text=json.loads(tail), raw=line)
    if word == "paste-failed":
        reason, *pairs = tail.split()
        fields = dict(pair.split("=", 1) for pair in pairs if "=" in pair)
        return Record(stamp, "paste_failed", text=reason, fields=fields, raw=line)
    if word == "focus":
        return Record(stamp, "focus", fields={"on": tail == "1"}, raw=line)
    fields = dict(pair.split("=", 1) for pair in tail.split() if "=" in pair)
    words = [part for part in tail.split() if "=" not in part]
    return Record(stamp, word.replace("-", "_"), text=" ".join(words) or None, fields=fields,
                  raw=line)


def parse_game_log(data: bytes) -> list[Record]:
    """The records of the complete lines; a last line still being written is left for later."""
    complete, _, _ = data.rpartition(b"\n")
    lines = complete.decode("utf-8", errors="replace").split("\n") if complete else []
    parsed = (parse_game_line(line) for line in lines)
    return [record for record in parsed if record]


class Game:
    """kvgame.exe, the stand-in game window, and its parsed log."""

    TITLE = "KV Stand-in Game"

    def __init__(self, session: "Session", no_alt_tab: bool = False, hold_hotkey: bool = False,
                 exe: Path | None = None, extra_args: Iterable[str] = ()):
        self.session = session
        self.log_path = session.new_path("game", ".log")
        args = [str(exe or tools_dir() / "kvgame.exe"), windows_path(self.log_path)]
        if no_alt_tab:
            args.append("--no-alt-tab")
        if hold_hotkey:
            args.append("--hotkey")
        args.extend(extra_args)
        self.process = session.spawn(args, name="kvgame")
        ready = self.wait_for(lambda r: r.kind == "ready", timeout=2 * WAIT_TIMEOUT,
                              what="the game's ready line")
        self.hwnd = int(ready.fields["hwnd"])
        self.pid = int(ready.fields["pid"])

    def records(self) -> list[Record]:
        if not self.log_path.exists():
            return []
        return parse_game_log(self.log_path.read_bytes())

    def mark(self) -> int:
        """A position in the log; records(since=mark) are those written after it."""
        return len(self.records())

    def since(self, mark: int) -> list[Record]:
        return self.records()[mark:]

    def wait_for(self, predicate: Callable[[Record], bool], timeout: float = WAIT_TIMEOUT,
                 since: int = 0, what: str = "a game record") -> Record:
        def found() -> Record | None:
            if self.process.poll() is not None:
                raise HarnessError(f"the stand-in game ended (exit {self.process.returncode}) "
                                   f"while waiting for {what}; "
                                   f"{self.session.output_tail(self.process)}")
            return next((r for r in self.records()[since:] if predicate(r)), None)

        def last_records() -> list[str]:
            return [r.raw for r in self.records()[since:][-8:]]

        return wait_until(found, timeout, message=what, seen=last_records)

    def chats(self, since: int = 0) -> list[str]:
        """Texts sent on the game's chat line."""
        return [r.text for r in self.records()[since:] if r.kind == "chat"]

    def stop(self) -> None:
        stop_process(self.process)


# ---------------------------------------------------------------------------------------------
# The program under test


class App:
    """A copy of a Windows program run from its own fresh folder, or (in_place) the program run
    from the folder it is in, as a player runs an unpacked release."""

    def __init__(self, session: "Session", exe_path: Path, config_bytes: bytes | None,
                 args: Iterable[str] = (), in_place: bool = False):
        self.session = session
        if in_place:
            self.exe = Path(exe_path)
            self.folder = self.exe.parent
        else:
            self.folder = session.new_path("app", "")
            self.folder.mkdir()
            self.exe = self.folder / Path(exe_path).name
            shutil.copy2(exe_path, self.exe)
        if config_bytes is not None:
            (self.folder / "config.txt").write_bytes(config_bytes)
        self.process = session.spawn([str(self.exe), *args], name=self.exe.stem, cwd=self.folder)
        self.hwnd: int | None = None
        self.pid: int | None = None

    def wait_window(self, title_part: str, timeout: float = 2 * WAIT_TIMEOUT) -> dict:
        """Waits for the program's visible top-level window; remembers its hwnd and pid."""
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise HarnessError(f"{self.exe.name} ended (exit {self.process.returncode}) "
                                   f"before showing {title_part!r}; "
                                   f"{self.session.output_tail(self.process)}")
            answer = self.session.driver.call(
                "find", hex_text(title_part), 200, *([self.pid] if self.pid else []), check=False)
            if "hwnd" in answer:
                self.hwnd, self.pid = answer["hwnd"], answer["pid"]
                return answer
            if time.monotonic() >= deadline:
                shown = [w["title"] for w in self.session.driver.windows() if w["title"]]
                raise TimeoutError(f"no window titled {title_part!r} after {timeout}s; "
                                   f"the windows on screen: {shown}")

    @property
    def config_path(self) -> Path:
        return self.folder / "config.txt"

    def running(self) -> bool:
        return self.process.poll() is None

    def wait_exit(self, timeout: float = 10) -> int | None:
        """The exit code once the process has ended, None if it is still running."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self) -> None:
        stop_process(self.process)


# ---------------------------------------------------------------------------------------------
# The session


class Session:
    """One Xvfb display, one private prefix copy and one driver, shared by many tests."""

    def __init__(self, dpi: int | None = None):
        if dpi is not None and dpi not in SUPPORTED_DPIS:
            raise ValueError(f"dpi must be one of {SUPPORTED_DPIS}")
        require_tools()
        self.dpi = dpi
        self.dir = Path(tempfile.mkdtemp(prefix="kvchat-e2e-"))
        self._processes: list[subprocess.Popen] = []
        self._outputs: dict[int, Path] = {}  # process id -> the file of its output
        self._counter = 0
        self._xvfb: subprocess.Popen | None = None
        self._driver: Driver | None = None
        self.display = ""
        try:
            self._start_display()
            self.prefix = self.dir / "prefix"
            copy_prefix_template(self.prefix)
            self.env = _wine_env(self.prefix, self.display)
            if dpi is not None:
                _import_reg(self.prefix, _dpi_reg(dpi), self.env)
            self._driver = Driver(self)
            self._driver.call("warmup", timeout=2 * WAIT_TIMEOUT)
        except BaseException:
            self.close()
            raise

    # Set-up -----------------------------------------------------------------------------------

    def _start_display(self) -> None:
        read_end, write_end = os.pipe()
        try:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", SCREEN_GEOMETRY,
                 "-nolisten", "tcp", "-noreset"],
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

    # Processes --------------------------------------------------------------------------------

    def new_path(self, stem: str, suffix: str) -> Path:
        self._counter += 1
        return self.dir / f"{stem}-{self._counter}{suffix}"

    def spawn(self, command: list[str], name: str, cwd: Path | None = None,
              pipes: bool = False) -> subprocess.Popen:
        """Starts a Windows program under wine in this session; it is ended by close()."""
        log_path = self.new_path(name, ".out")
        log = open(log_path, "wb")
        process = subprocess.Popen(
            ["wine", *command], cwd=cwd or self.dir, env=self.env,
            stdin=subprocess.PIPE if pipes else subprocess.DEVNULL,
            stdout=subprocess.PIPE if pipes else log,
            stderr=log if pipes else subprocess.STDOUT)
        log.close()
        self._processes.append(process)
        self._outputs[process.pid] = log_path
        return process

    def output_tail(self, process: subprocess.Popen, lines: int = 10) -> str:
        """The last lines a spawned process wrote (Wine's own messages included), for reports."""
        path = self._outputs.get(process.pid)
        text = path.read_text(errors="replace") if path and path.exists() else ""
        tail = text.strip().splitlines()[-lines:]
        return "its output: " + (" | ".join(tail) if tail else "(none)")

    @property
    def driver(self) -> Driver:
        assert self._driver is not None
        return self._driver

    def start_app(self, exe_path: Path | str, config_bytes: bytes | None = None,
                  args: Iterable[str] = (), in_place: bool = False) -> App:
        """Runs a copy of exe_path from a fresh folder (with config.txt if given); in_place runs
        exe_path itself, from its own folder."""
        if not Path(exe_path).is_file():
            raise HarnessError(f"{exe_path} does not exist")
        return App(self, Path(exe_path), config_bytes, args, in_place)

    def start_game(self, no_alt_tab: bool = False, hold_hotkey: bool = False,
                   exe: Path | None = None, extra_args: Iterable[str] = ()) -> Game:
        """The stand-in game; no_alt_tab turns off its Alt+Tab emulation, hold_hotkey makes it
        register Ctrl+F1 as another program might. exe runs a copy of kvgame.exe under another
        name (another program to Windows); extra_args go to it as they are (--title, --top)."""
        return Game(self, no_alt_tab=no_alt_tab, hold_hotkey=hold_hotkey, exe=exe,
                    extra_args=extra_args)

    # Screen -----------------------------------------------------------------------------------

    def x_env(self) -> dict[str, str]:
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def screenshot(self, path: Path | str, crop: dict | None = None) -> Path:
        """A PNG of the whole virtual display, or of a rect {"left","top","width","height"}."""
        command = ["import", "-window", "root"]
        if crop:
            command += ["-crop", f"{crop['width']}x{crop['height']}+{crop['left']}+{crop['top']}",
                        "+repage"]
        subprocess.run([*command, str(path)], env=self.x_env(), check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return Path(path)

    def screenshot_window(self, hwnd: int, path: Path | str) -> Path:
        """A PNG of one window, frame included, cut from the display at its rect."""
        rect = dict(self.driver.info(hwnd)["rect"])
        rect["left"], rect["top"] = max(rect["left"], 0), max(rect["top"], 0)
        return self.screenshot(path, crop=rect)

    def xdotool(self, *args: Any) -> str:
        """Runs xdotool on this display (X-level mouse and keyboard)."""
        result = self._run_xdotool(*args)
        if result.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(map(str, args))} failed "
                               f"(exit {result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def _run_xdotool(self, *args: Any) -> subprocess.CompletedProcess:
        return subprocess.run(["xdotool", *map(str, args)], env=self.x_env(), timeout=30,
                              capture_output=True, text=True)

    def x_pointer(self) -> tuple[int, int]:
        """Where X's pointer is. xdotool also looks up the window under the pointer, and now
        and then fails while that window is going away: the position is waited for."""
        last_failure: list[str] = []

        def location() -> tuple[int, int] | None:
            result = self._run_xdotool("getmouselocation", "--shell")
            if result.returncode != 0:
                last_failure[:] = [result.stderr.strip()]
                return None
            here = dict(line.split("=", 1) for line in result.stdout.split())
            return int(here["X"]), int(here["Y"])

        return wait_until(location, message="X's pointer position", seen=lambda: last_failure)

    def x_move(self, x: int, y: int) -> None:
        """Moves the X pointer and waits for it; xdotool's --sync waits in vain for a move to
        where the pointer already is, so that move is skipped."""
        if self.x_pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def x_click(self, x: int, y: int, button: int = 1, repeat: int = 1) -> None:
        self.x_move(x, y)
        self.xdotool("click", "--repeat", repeat, button)

    # Keyboard ---------------------------------------------------------------------------------

    def settle_keyboard(self, *hwnds: int) -> None:
        """Lets the focus changes under way finish, so that keys sent next keep their modifiers.

        When a Wine window receives X's input focus, Wine sets its key state to what X reports
        for the keyboard (KeymapNotify). X never saw the keys the driver injects, so a held Ctrl
        or Alt is released there: a chord sent while a focus change is still on its way loses
        its modifier (Alt+N types an "n", Ctrl+F1 is a plain F1). The change is made by the
        thread of the window activated (the given windows and the foreground one) and completed
        by the thread of the window that X then gives the focus to; each takes them in.
        """
        foreground = self.driver.foreground()["hwnd"]
        for hwnd in dict.fromkeys((*hwnds, foreground)):
            if hwnd:
                self.driver.settle(hwnd)
        owner = self.x_focus_owner()
        if owner:
            self.driver.settle(owner)

    def x_focus_owner(self) -> int | None:
        """The Wine window whose X window has X's input focus, None for any other."""
        answer = self._run_xdotool("getwindowfocus", "-f")
        if answer.returncode != 0 or not answer.stdout.strip().isdigit():
            return None
        focused = int(answer.stdout.strip())
        return next((w["hwnd"] for w in self.driver.windows() if w["x11_window"] == focused),
                    None)

    # Tear-down --------------------------------------------------------------------------------

    def close(self) -> None:
        """Ends everything this session started, by process id, and its own wineserver."""
        if self._driver:
            self._driver.close()
            self._driver = None
        for process in reversed(self._processes):
            stop_process(process)
        self._processes.clear()
        if getattr(self, "prefix", None) and self.prefix.exists():
            _run_quiet(["wineserver", "-k"], _wine_env(self.prefix, None), timeout=30)
        if self._xvfb:
            stop_process(self._xvfb)
            self._xvfb = None
        if os.environ.get("KVCHAT_E2E_KEEP") != "1":
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


def _dpi_reg(dpi: int) -> str:
    return ("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
            f'"LogPixels"=dword:{dpi:08x}\n\n')


# ---------------------------------------------------------------------------------------------
# The shared session that test cases use


_shared: Session | None = None


def session() -> Session:
    """The run's shared session, started on first use and closed at exit (or by shutdown())."""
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


def driver() -> Driver:
    return session().driver


def start_app(exe_path: Path | str, config_bytes: bytes | None = None,
              args: Iterable[str] = ()) -> App:
    return session().start_app(exe_path, config_bytes, args)


def start_game(no_alt_tab: bool = False, hold_hotkey: bool = False) -> Game:
    return session().start_game(no_alt_tab, hold_hotkey)


def screenshot(path: Path | str) -> Path:
    return session().screenshot(path)
