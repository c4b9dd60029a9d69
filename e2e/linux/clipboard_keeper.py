#!/usr/bin/env python3
"""Another program that owns the CLIPBOARD selection, as a clipboard manager does.

    clipboard_keeper.py LOG TEXT [--retake]

It takes the selection at the server's current time and serves TEXT (UTF8_STRING, STRING,
TARGETS). With --retake it takes the selection back the moment another client takes it, as a
clipboard manager that insists on keeping it would: a later taker whose request carries an
earlier time (the time of its last input event, as Qt uses) is then refused by the server.
LOG gets "<time> owned", "<time> lost", "<time> served <target>" lines.
"""

from __future__ import annotations

import argparse
import ctypes
import os

import xlib
from xlib import _x11

SELECTION_REQUEST, SELECTION_CLEAR, SELECTION_NOTIFY = 30, 29, 31
CURRENT_TIME, NONE = 0, 0


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("request", _SelectionRequest),
                ("pad", ctypes.c_long * 24)]


_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.c_void_p]


class Keeper:
    def __init__(self, log_path: str, text: str, retake: bool):
        self.log = open(log_path, "a", encoding="utf-8")
        self.x = xlib.Connection(os.environ["DISPLAY"])
        self.text = text.encode("utf-8")
        self.retake = retake
        self.window = _x11.XCreateSimpleWindow(self.x.display, self.x.root, 0, 0, 1, 1, 0, 0, 0)
        self.clipboard = self.x.atom("CLIPBOARD")

    def write(self, line: str) -> None:
        self.log.write(f"{xlib.server_now()} {line}\n")
        self.log.flush()

    def take(self) -> None:
        _x11.XSetSelectionOwner(self.x.display, self.clipboard, self.window, CURRENT_TIME)
        _x11.XSync(self.x.display, 0)
        owned = self.x.selection_owner() == self.window
        self.write("owned" if owned else "refused")

    def serve(self, request: _SelectionRequest) -> None:
        target = self.x.atom_name(request.target)
        reply = _SelectionNotify(type=SELECTION_NOTIFY, send_event=1, display=self.x.display,
                                 requestor=request.requestor, selection=request.selection,
                                 target=request.target, property=NONE, time=request.time)
        prop = request.property or request.target
        if target == "TARGETS":
            atoms = (ctypes.c_long * 3)(self.x.atom("TARGETS"), self.x.atom("UTF8_STRING"),
                                        self.x.atom("STRING"))
            _x11.XChangeProperty(self.x.display, request.requestor, prop, self.x.atom("ATOM"), 32,
                                 xlib.PROP_MODE_REPLACE, ctypes.cast(atoms, ctypes.c_void_p), 3)
            reply.property = prop
        elif target in ("UTF8_STRING", "STRING", "TEXT"):
            data = ctypes.create_string_buffer(self.text, len(self.text))
            _x11.XChangeProperty(self.x.display, request.requestor, prop, request.target, 8,
                                 xlib.PROP_MODE_REPLACE, ctypes.cast(data, ctypes.c_void_p),
                                 len(self.text))
            reply.property = prop
        _x11.XSendEvent(self.x.display, request.requestor, 0, 0, ctypes.byref(reply))
        _x11.XFlush(self.x.display)
        self.write(f"served {target}")

    def run(self) -> None:
        self.take()
        event = _Event()
        while True:
            _x11.XNextEvent(self.x.display, ctypes.byref(event))
            if event.type == SELECTION_REQUEST:
                self.serve(event.request)
            elif event.type == SELECTION_CLEAR:
                self.write("lost")
                if self.retake:
                    self.take()


def main() -> None:
    parser = argparse.ArgumentParser(description="a program that owns the CLIPBOARD")
    parser.add_argument("log")
    parser.add_argument("text")
    parser.add_argument("--retake", action="store_true")
    options = parser.parse_args()
    Keeper(options.log, options.text, options.retake).run()


if __name__ == "__main__":
    main()
