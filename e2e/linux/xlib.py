"""The few Xlib calls the tests need that no command-line tool offers, through ctypes: a
recorder of every key event the X server processes (the RECORD extension, like a low-level
keyboard hook on Windows), a test whether another client may grab a key on the root window,
and a key grab that reports its presses.

Times are X server times in milliseconds. Xvfb takes them from CLOCK_MONOTONIC, the clock of
Python's time.monotonic(), so they can be compared with the tests' own readings (server_now()).

Python standard library only; needs libX11 and libXtst (present wherever xdotool is).
"""

from __future__ import annotations

import ctypes
import ctypes.util
import threading
import time
from typing import Callable

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

KEY_PRESS, KEY_RELEASE = 2, 3
SHIFT_MASK, LOCK_MASK, CONTROL_MASK, MOD1_MASK, MOD2_MASK = 1, 2, 4, 8, 16
GRAB_MODE_ASYNC = 1
BAD_ACCESS = 10
# The lock modifiers a grab must also cover, or the key does nothing while one is on:
# none, Caps Lock, Num Lock (Mod2 under every common layout) and both.
LOCK_VARIANTS = (0, LOCK_MASK, MOD2_MASK, LOCK_MASK | MOD2_MASK)

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToString.restype = ctypes.c_char_p
_x11.XKeysymToString.argtypes = [ctypes.c_ulong]
_x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
_x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
_x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                          ctypes.c_int, ctypes.c_int, ctypes.c_int]
_x11.XUngrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_x11.XFree.argtypes = [ctypes.c_void_p]


class XError(RuntimeError):
    """A display could not be opened, or an X request failed."""


class _ErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_ErrorEvent))
_errors: list[int] = []
_errors_lock = threading.Lock()


@_ERROR_HANDLER
def _collect_error(_display, event):
    # Xlib's default handler ends the process on any error; a refused grab is an answer here.
    _errors.append(event.contents.error_code)
    return 0


_x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
_x11.XSetErrorHandler(ctypes.cast(_collect_error, ctypes.c_void_p))


def open_display(name: str | None) -> int:
    display = _x11.XOpenDisplay(name.encode() if name else None)
    if not display:
        raise XError(f"cannot open X display {name!r}")
    return display


def keysym_name(display: int, keycode: int) -> str:
    """The name of a key's unshifted keysym ("Return", "Alt_L", "v"), or "keycode<N>"."""
    keysym = _x11.XkbKeycodeToKeysym(display, keycode, 0, 0)
    name = _x11.XKeysymToString(keysym) if keysym else None
    return name.decode() if name else f"keycode{keycode}"


def keycode_of(display: int, keysym_text: str) -> int:
    keysym = _x11.XStringToKeysym(keysym_text.encode())
    keycode = _x11.XKeysymToKeycode(display, keysym) if keysym else 0
    if not keycode:
        raise XError(f"no key for {keysym_text!r}")
    return keycode


def _grab_all_variants(display: int, keycode: int, modifiers: int) -> list[int]:
    """Grabs the key on the root window with every lock variant; the X errors it caused."""
    root = _x11.XDefaultRootWindow(display)
    with _errors_lock:
        _errors.clear()
        for lock in LOCK_VARIANTS:
            _x11.XGrabKey(display, keycode, modifiers | lock, root, 0, GRAB_MODE_ASYNC,
                          GRAB_MODE_ASYNC)
        _x11.XSync(display, 0)
        return list(_errors)


def key_grab_taken(display_name: str, keysym_text: str = "F1",
                   modifiers: int = CONTROL_MASK) -> bool:
    """Whether another client holds a grab of the key on the root window (with any lock
    variant): X refuses a second passive grab of the same combination with BadAccess."""
    display = open_display(display_name)
    try:
        keycode = keycode_of(display, keysym_text)
        errors = _grab_all_variants(display, keycode, modifiers)
        root = _x11.XDefaultRootWindow(display)
        for lock in LOCK_VARIANTS:
            _x11.XUngrabKey(display, keycode, modifiers | lock, root)
        _x11.XSync(display, 0)
        return BAD_ACCESS in errors
    finally:
        _x11.XCloseDisplay(display)


_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetAtomName.restype = ctypes.c_void_p
_x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
    ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p)]
_x11.XGetGeometry.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
    ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
_x11.XTranslateCoordinates.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
_x11.XQueryTree.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_uint)]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
PROP_MODE_REPLACE = 0
_x11.XGetSelectionOwner.restype = ctypes.c_ulong
_x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


class Connection:
    """A connection for looking at windows: properties, geometry, selection owners.

    Used from one thread. Requests about a window that is gone answer None or [] rather than
    ending the process (see _collect_error).
    """

    def __init__(self, display_name: str):
        self.display = open_display(display_name)
        self.root = _x11.XDefaultRootWindow(self.display)
        self._atoms: dict[str, int] = {}

    def close(self) -> None:
        if self.display:
            _x11.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = _x11.XInternAtom(self.display, name.encode(), 0)
        return self._atoms[name]

    def atom_name(self, atom: int) -> str:
        pointer = _x11.XGetAtomName(self.display, atom) if atom else None
        if not pointer:
            return ""
        try:
            return ctypes.string_at(pointer).decode("latin-1")
        finally:
            _x11.XFree(pointer)

    def property(self, window: int, name: str) -> tuple[str, int, bytes] | None:
        """(type name, format, raw data) of a window property; None when it is not set.

        Items of format 32 are C longs in the data, as Xlib returns them."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _x11.XGetWindowProperty(
            self.display, window, self.atom(name), 0, 1 << 24, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or not actual_type.value:
            return None
        try:
            unit = {8: 1, 16: ctypes.sizeof(ctypes.c_short), 32: ctypes.sizeof(ctypes.c_long)}
            size = count.value * unit[actual_format.value]
            raw = ctypes.string_at(data, size) if data.value else b""
        finally:
            if data.value:
                _x11.XFree(data)
        return self.atom_name(actual_type.value), actual_format.value, raw

    def numbers(self, window: int, name: str) -> list[int]:
        """The items of a format-32 property (CARDINAL, WINDOW, ATOM), [] when unset."""
        found = self.property(window, name)
        if not found or found[1] != 32:
            return []
        size = ctypes.sizeof(ctypes.c_long)
        raw = found[2]
        return [int.from_bytes(raw[i:i + size], "little", signed=False) & 0xFFFFFFFF
                for i in range(0, len(raw), size)]

    def atom_names(self, window: int, name: str) -> list[str]:
        return [self.atom_name(atom) for atom in self.numbers(window, name)]

    def text(self, window: int, name: str) -> str | None:
        found = self.property(window, name)
        if not found:
            return None
        encoding = "utf-8" if found[0] == "UTF8_STRING" else "latin-1"
        return found[2].decode(encoding, errors="replace")

    def geometry(self, window: int) -> dict | None:
        """The window's rectangle in root coordinates, borders excluded; None when it is gone."""
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), \
            ctypes.c_uint()
        if not _x11.XGetGeometry(self.display, window, ctypes.byref(root), ctypes.byref(x),
                                 ctypes.byref(y), ctypes.byref(width), ctypes.byref(height),
                                 ctypes.byref(border), ctypes.byref(depth)):
            return None
        root_x, root_y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        if not _x11.XTranslateCoordinates(self.display, window, self.root, 0, 0,
                                          ctypes.byref(root_x), ctypes.byref(root_y),
                                          ctypes.byref(child)):
            return None
        return {"left": root_x.value, "top": root_y.value, "width": width.value,
                "height": height.value}

    def parent(self, window: int) -> int:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.c_void_p(), ctypes.c_uint()
        if not _x11.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return 0
        if children.value:
            _x11.XFree(children)
        return parent.value

    def set_cardinal(self, window: int, name: str, value: int) -> None:
        data = (ctypes.c_long * 1)(value)
        _x11.XChangeProperty(self.display, window, self.atom(name), self.atom("CARDINAL"), 32,
                             PROP_MODE_REPLACE, ctypes.cast(data, ctypes.c_void_p), 1)
        _x11.XSync(self.display, 0)

    def selection_owner(self, selection: str = "CLIPBOARD") -> int:
        return _x11.XGetSelectionOwner(self.display, self.atom(selection))


class _KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("root", ctypes.c_ulong), ("subwindow", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("key", _KeyEvent), ("pad", ctypes.c_long * 24)]


class KeyGrab:
    """Holds a grab of a key on the root window, as another program's global hotkey would, and
    calls on_press(server_time) from its own thread for each press."""

    def __init__(self, display_name: str, keysym_text: str, modifiers: int,
                 on_press: Callable[[int], None]):
        self._display = open_display(display_name)
        self._keycode = keycode_of(self._display, keysym_text)
        self.taken = BAD_ACCESS not in _grab_all_variants(self._display, self._keycode, modifiers)
        self._on_press = on_press
        if self.taken:
            threading.Thread(target=self._read, name="key-grab", daemon=True).start()

    def _read(self) -> None:
        event = _Event()
        while True:
            _x11.XNextEvent(self._display, ctypes.byref(event))
            if event.type == KEY_PRESS:
                self._on_press(event.key.time)


# ---------------------------------------------------------------------------------------------
# RECORD: every key event the server processes, whoever receives it


class _Range8(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ubyte), ("last", ctypes.c_ubyte)]


class _Range16(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ushort), ("last", ctypes.c_ushort)]


class _ExtRange(ctypes.Structure):
    _fields_ = [("ext_major", _Range8), ("ext_minor", _Range16)]


class _RecordRange(ctypes.Structure):
    _fields_ = [("core_requests", _Range8), ("core_replies", _Range8),
                ("ext_requests", _ExtRange), ("ext_replies", _ExtRange),
                ("delivered_events", _Range8), ("device_events", _Range8),
                ("errors", _Range8), ("client_started", ctypes.c_int),
                ("client_died", ctypes.c_int)]


class _InterceptData(ctypes.Structure):
    _fields_ = [("id_base", ctypes.c_ulong), ("server_time", ctypes.c_ulong),
                ("client_seq", ctypes.c_ulong), ("category", ctypes.c_int),
                ("client_swapped", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("data_len", ctypes.c_ulong)]


_RECORD_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(_InterceptData))
_RECORD_FROM_SERVER = 0
_RECORD_START_OF_DATA = 4
_RECORD_ALL_CLIENTS = 3

_xtst.XRecordAllocRange.restype = ctypes.POINTER(_RecordRange)
_xtst.XRecordCreateContext.restype = ctypes.c_ulong
_xtst.XRecordCreateContext.argtypes = [
    ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong), ctypes.c_int,
    ctypes.POINTER(ctypes.POINTER(_RecordRange)), ctypes.c_int]
_xtst.XRecordEnableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong, _RECORD_CALLBACK,
                                       ctypes.c_void_p]
_xtst.XRecordFreeData.argtypes = [ctypes.POINTER(_InterceptData)]


class KeyRecorder:
    """Calls on_key(server_time, keysym_name, down, keycode) from its own thread for every key
    press and release the X server processes, real or synthetic (XTest), before any grab or
    focus decides who gets it. ready is set once recording runs."""

    def __init__(self, display_name: str, on_key: Callable[[int, str, bool, int], None]):
        self._on_key = on_key
        self._control = open_display(display_name)
        self._data = open_display(display_name)
        self.ready = threading.Event()
        key_range = _xtst.XRecordAllocRange()
        key_range.contents.device_events.first = KEY_PRESS
        key_range.contents.device_events.last = KEY_RELEASE
        clients = ctypes.c_ulong(_RECORD_ALL_CLIENTS)
        self._context = _xtst.XRecordCreateContext(self._control, 0, ctypes.byref(clients), 1,
                                                   ctypes.byref(key_range), 1)
        _x11.XFree(key_range)
        if not self._context:
            raise XError("the X server refused a RECORD context")
        _x11.XSync(self._control, 0)
        self._callback = _RECORD_CALLBACK(self._intercepted)  # kept alive with the recorder
        threading.Thread(target=self._run, name="key-recorder", daemon=True).start()

    def _run(self) -> None:
        _xtst.XRecordEnableContext(self._data, self._context, self._callback, None)

    def _intercepted(self, _closure, data_pointer) -> None:
        data = data_pointer.contents
        try:
            if data.category == _RECORD_START_OF_DATA:
                self.ready.set()
            elif data.category == _RECORD_FROM_SERVER and data.data_len >= 2:
                raw = bytes(data.data[:8])
                kind, keycode = raw[0] & 0x7F, raw[1]
                if kind in (KEY_PRESS, KEY_RELEASE):
                    stamp = int.from_bytes(raw[4:8], "little")
                    self._on_key(stamp, keysym_name(self._control, keycode), kind == KEY_PRESS,
                                 keycode)
        finally:
            _xtst.XRecordFreeData(data_pointer)


def server_now() -> int:
    """The X server's current time in milliseconds (see the module's note on the clock)."""
    return int(time.monotonic() * 1000) & 0xFFFFFFFF
