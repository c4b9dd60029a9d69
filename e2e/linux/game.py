#!/usr/bin/env python3
"""The stand-in game: a separate X11 program (Tk) with a chat line like the real game's.

    game.py LOG [--title T] [--class C] [--geometry WxH+X+Y] [--grab-hotkey] [--no-record]

Enter opens the chat line, Ctrl+V pastes the CLIPBOARD selection into it, characters typed
while it is open are added, the next Enter sends it (Escape drops it). Everything goes to LOG,
UTF-8, one complete line per write:

    <time> ready pid=<n> recorder=<0|1>
    <time> rec <keysym> down|up keycode=<n>   every key event the X server processed (RECORD)
    <time> key <keysym> down|up               a key event that reached this window
    <time> focus 1|0                          this window got or lost the keyboard focus
    <time> chat open | chat cancel | chat "<json>"
    <time> paste "<json>" | paste-failed <reason>
    <time> hotkey-grabbed ok=<0|1>            with --grab-hotkey: Ctrl+F1 grabbed on the root
    <time> hotkey                             that grab saw Ctrl+F1 pressed

Times are X server milliseconds (see xlib.py): key records carry their event's own time, so
the gaps between a sender's key events are measured where the server handled them.
"""

from __future__ import annotations

import argparse
import json
import os
import threading
import tkinter

import xlib

CJK_FONT = ("WenQuanYi Micro Hei", 14)


class Log:
    def __init__(self, path: str):
        self._file = open(path, "a", encoding="utf-8")
        self._lock = threading.Lock()

    def write(self, stamp: int, text: str) -> None:
        with self._lock:
            self._file.write(f"{stamp} {text}\n")
            self._file.flush()


class Game:
    def __init__(self, options: argparse.Namespace):
        self.log = Log(options.log)
        self.display = os.environ["DISPLAY"]
        self.recorder = None
        if not options.no_record:
            self.recorder = xlib.KeyRecorder(self.display, self.recorded)
            self.recorder.ready.wait(10)
        self.root = tkinter.Tk(className=options.window_class)
        self.root.title(options.title)
        self.root.geometry(options.geometry)
        self.root.configure(background="#203040")
        self.status = tkinter.Label(self.root, text="聊天栏关闭", font=CJK_FONT, fg="white",
                                    bg="#203040", anchor="w")
        self.status.pack(fill="x", padx=12, pady=(12, 4))
        self.line = tkinter.Label(self.root, text="", font=CJK_FONT, fg="yellow", bg="black",
                                  anchor="w")
        self.line.pack(fill="x", padx=12)
        self.sent = tkinter.Listbox(self.root, font=CJK_FONT, height=10, takefocus=0)
        self.sent.pack(fill="both", expand=True, padx=12, pady=12)
        self.chat: str | None = None
        self.root.bind("<KeyPress>", lambda event: self.key(event, True))
        self.root.bind("<KeyRelease>", lambda event: self.key(event, False))
        self.root.bind("<FocusIn>", lambda event: self.focus(event, True))
        self.root.bind("<FocusOut>", lambda event: self.focus(event, False))
        self.grab = None
        if options.grab_hotkey:
            self.grab = xlib.KeyGrab(self.display, "F1", xlib.CONTROL_MASK,
                                     lambda stamp: self.log.write(stamp, "hotkey"))
            self.log.write(xlib.server_now(), f"hotkey-grabbed ok={int(self.grab.taken)}")
        self.root.update()
        self.announce_pid()
        self.log.write(xlib.server_now(),
                       f"ready pid={os.getpid()} recorder={int(self.recorder is not None)}")

    def announce_pid(self) -> None:
        """Sets _NET_WM_PID on the window the window manager manages (Tk's wrapper, the parent
        of the toplevel's own window), as programs commonly do and Tk does not."""
        connection = xlib.Connection(self.display)
        try:
            wrapper = connection.parent(self.root.winfo_id())
            connection.set_cardinal(wrapper, "_NET_WM_PID", os.getpid())
        finally:
            connection.close()

    def recorded(self, stamp: int, keysym: str, down: bool, keycode: int) -> None:
        self.log.write(stamp, f"rec {keysym} {'down' if down else 'up'} keycode={keycode}")

    def focus(self, event: tkinter.Event, on: bool) -> None:
        if event.widget is self.root:
            self.log.write(xlib.server_now(), f"focus {int(on)}")

    def key(self, event: tkinter.Event, down: bool) -> None:
        self.log.write(event.time, f"key {event.keysym} {'down' if down else 'up'}")
        if down:
            self.chat_key(event)

    def chat_key(self, event: tkinter.Event) -> None:
        control = bool(event.state & xlib.CONTROL_MASK)
        if event.keysym in ("Return", "KP_Enter"):
            if self.chat is None:
                self.chat = ""
                self.log.write(event.time, "chat open")
            else:
                self.log.write(event.time, "chat " + json.dumps(self.chat, ensure_ascii=False))
                self.sent.insert("end", self.chat)
                self.chat = None
        elif self.chat is None:
            pass
        elif event.keysym == "Escape":
            self.chat = None
            self.log.write(event.time, "chat cancel")
        elif control and event.keysym.lower() == "v":
            self.paste(event.time)
        elif event.char and event.char.isprintable() and not control:
            self.chat += event.char
        self.show_chat()

    def paste(self, stamp: int) -> None:
        try:
            text = self.root.clipboard_get(type="UTF8_STRING")
        except tkinter.TclError as problem:
            self.log.write(stamp, "paste-failed " + str(problem).replace("\n", " "))
            return
        self.chat += text
        self.log.write(stamp, "paste " + json.dumps(text, ensure_ascii=False))

    def show_chat(self) -> None:
        self.status.configure(text="聊天栏打开" if self.chat is not None else "聊天栏关闭")
        self.line.configure(text=self.chat or "")


def main() -> None:
    parser = argparse.ArgumentParser(description="the stand-in game")
    parser.add_argument("log")
    parser.add_argument("--title", default="KV Stand-in Game")
    parser.add_argument("--class", dest="window_class", default="KvGame")
    parser.add_argument("--geometry", default="640x400+0+80")
    parser.add_argument("--grab-hotkey", action="store_true")
    parser.add_argument("--no-record", action="store_true")
    Game(parser.parse_args()).root.mainloop()


if __name__ == "__main__":
    main()
