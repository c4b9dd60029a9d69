"""Self-tests of the e2e harness: the driver, the stand-in game and the session, checked against
Wine's own notepad and the game, so that a failing program test points at the program."""

from __future__ import annotations

import struct
import unittest

import harness
from harness import (VK_CONTROL, VK_ESCAPE, VK_MENU, VK_RETURN, VK_TAB, DriverError, HarnessError,
                     menu_find, menu_label, vk_of)

EM_GETSEL = 0x00B0
WM_CLOSE = 0x0010
WM_NCHITTEST = 0x0084
HTCLOSE = 20
ERROR_HOTKEY_ALREADY_REGISTERED = 1409
NOTEPAD_TITLE = "记事本"
# A clipboard hold that only release_clipboard() ends, in practice.
HOLD_UNTIL_RELEASED_MS = 120_000

# Texts that stress the hex arguments, the JSON answers and the clipboard: CJK, a surrogate
# pair, JSON's escapes, control characters, line breaks and the empty text.
AWKWARD_TEXTS = [
    ("ascii", "hello world"),
    ("chinese", "大家好！聊天输入工具"),
    ("emoji", "ok 😀 ok"),
    ("json escapes", 'quote " backslash \\ slash /'),
    ("control characters", "tab\there\x01\x1f"),
    ("line breaks", "first\r\nsecond\r\n"),
    ("menu markers", "语句...&1\t"),
    ("blanks", "  padded  "),
    ("empty", ""),
]


def png_size(path) -> tuple[int, int]:
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    return struct.unpack(">II", header[16:24])


class Notepad:
    """Wine's notepad, the known-good program the harness is checked against."""

    def __init__(self, *args: str):
        self.session = harness.session()
        self.process = self.session.spawn(["notepad", *args], name="notepad")
        window = self.session.driver.find(NOTEPAD_TITLE, timeout=2 * harness.WAIT_TIMEOUT)
        self.hwnd, self.pid = window["hwnd"], window["pid"]

    @property
    def edit(self) -> int:
        return self.session.driver.child(self.hwnd, "Edit")["hwnd"]

    def stop(self) -> None:
        harness.stop_process(self.process)
        harness.wait_for_value(lambda: self.session.driver.alive(self.pid), False,
                               "notepad alive")


class GameLogParsingTest(unittest.TestCase):
    def test_lines_become_records(self):
        cases = [
            ("12 ll 65 down scan=30 injected=1",
             dict(time=12, kind="ll", vk=65, down=True, scan=30, injected=True)),
            ("13 msg 13 up", dict(time=13, kind="msg", vk=13, down=False)),
            ('14 chat "a \\"quoted\\" \\u0001 大家好"',
             dict(kind="chat", text='a "quoted" \x01 大家好')),
            ('15 paste ""', dict(kind="paste", text="")),
            ("16 chat open", dict(kind="chat_open", text=None)),
            ("17 chat cancel", dict(kind="chat_cancel")),
            ("18 paste-failed busy code=5", dict(kind="paste_failed", text="busy",
                                                  fields={"code": "5"})),
            ("19 activated fg=1", dict(kind="activated", fields={"fg": "1"})),
            ("20 ready hwnd=65616 pid=32 alt_tab=1 hook=1",
             dict(kind="ready", fields={"hwnd": "65616", "pid": "32", "alt_tab": "1",
                                        "hook": "1"})),
            ("21 hotkey 1", dict(kind="hotkey", text="1")),
            ("22 focus 0", dict(kind="focus", fields={"on": False})),
        ]
        for line, expected in cases:
            with self.subTest(line):
                record = harness.parse_game_line(line)
                for name, value in expected.items():
                    self.assertEqual(getattr(record, name), value, name)

    def test_a_line_still_being_written_is_left_out(self):
        whole = '1 chat open\n2 chat "大家好"\n'.encode("utf-8")
        cut_in_a_character = whole + '3 chat "好'.encode("utf-8")[:-1]
        for data, kinds in [(b"", []), (whole, ["chat_open", "chat"]),
                            (cut_in_a_character, ["chat_open", "chat"])]:
            with self.subTest(data=data):
                records = harness.parse_game_log(data)
                self.assertEqual([r.kind for r in records], kinds)
                if kinds:
                    self.assertEqual(records[-1].text, "大家好")


class WaitTest(unittest.TestCase):
    """A wait returns what it waited for; one that gives up says what it expected and the
    value it last read."""

    def test_the_value_that_arrived_is_returned(self):
        values = iter([1, 2, 3, 4])
        self.assertEqual(harness.wait_for_value(lambda: next(values), 2, "a value"), 2)
        self.assertEqual(harness.wait_for_value(lambda: next(values), lambda v: v > 3, "more"), 4)

    def test_giving_up_reports_the_expected_and_the_last_value_read(self):
        reads: list[int] = []

        def read() -> int:
            reads.append(len(reads))
            return reads[-1]

        with self.assertRaises(TimeoutError) as caught:
            harness.wait_for_value(read, -1, "the counter", timeout=0.1)
        self.assertRegex(str(caught.exception),
                         rf"waiting for the counter \(expected -1\); last seen: {reads[-1]}$")

    def test_a_state_that_cannot_be_read_any_more_still_reports_the_timeout(self):
        def gone() -> None:
            raise HarnessError("no such window")

        with self.assertRaisesRegex(TimeoutError,
                                    r"last seen: \(could not be read: no such window\)"):
            harness.wait_until(lambda: False, 0.05, message="a window", seen=gone)


class DriverProtocolTest(unittest.TestCase):
    def setUp(self):
        self.driver = harness.driver()

    def test_session_runs_with_the_chinese_code_page(self):
        self.assertEqual(self.driver.acp(), 936)

    def test_screen_is_the_virtual_display(self):
        self.assertEqual(self.driver.screen(), {"width": 1920, "height": 1080, "dpi": 96})

    def test_malformed_commands_answer_errors_and_the_driver_goes_on(self):
        cases = [
            ("unknown command", "frobnicate", ()),
            ("odd hex length", "type", ("abc",)),
            ("non-hex text", "type", ("zz",)),
            ("invalid UTF-8", "type", ("ff",)),
            ("missing argument", "info", ()),
            ("not a number", "info", ("12x",)),
            ("no such window", "info", (12345678,)),
            ("bad key direction", "key", (65, "sideways")),
            ("key code out of range", "keys", ("17,300",)),
            ("bad mouse button", "click", (10, 10, "fourth")),
        ]
        for name, command, args in cases:
            with self.subTest(name):
                answer = self.driver.call(command, *args, check=False)
                self.assertIn("error", answer)
                self.assertEqual(self.driver.call("ping")["ok"], True)

    def test_error_answers_raise_when_checked(self):
        with self.assertRaises(DriverError) as caught:
            self.driver.info(12345678)
        self.assertIn("no such window", str(caught.exception))

    def test_find_gives_up_after_its_timeout(self):
        # The driver must answer by itself: a late answer would make the call time out with a
        # HarnessError instead of this DriverError.
        with self.assertRaises(DriverError):
            self.driver.find("no window has this title 无此窗口", timeout=0.3)


class NotepadTest(unittest.TestCase):
    """Window reading, typing, mouse and menus, against Wine's notepad."""

    @classmethod
    def setUpClass(cls):
        cls.driver = harness.driver()
        cls.notepad = Notepad()

    @classmethod
    def tearDownClass(cls):
        cls.notepad.stop()

    def setUp(self):
        self.assertTrue(self.driver.activate(self.notepad.hwnd)["ok"])
        self.driver.set_text(self.notepad.edit, "")

    def test_find_by_chinese_title_and_info(self):
        found = self.driver.find(NOTEPAD_TITLE)
        self.assertEqual(found["hwnd"], self.notepad.hwnd)
        info = self.driver.info(self.notepad.hwnd)
        self.assertIn(NOTEPAD_TITLE, info["caption"])
        self.assertEqual(info["class"], "Notepad")
        self.assertEqual(info["pid"], self.notepad.pid)
        self.assertFalse(info["topmost"])
        self.assertTrue(info["visible"])
        self.assertEqual(info["foreground"], self.notepad.hwnd)
        self.assertEqual(info["focus"], self.notepad.edit)
        self.assertEqual(info["dpi"], 96)
        rect, client = info["rect"], info["client"]
        self.assertTrue(rect["left"] <= client["left"] < client["right"] <= rect["right"])
        self.assertTrue(rect["top"] < client["top"] < client["bottom"] <= rect["bottom"])
        self.assertEqual(client["right"] - client["left"], client["width"])

    def test_children_in_z_order_with_client_rects(self):
        children = self.driver.children(self.notepad.hwnd)
        self.assertEqual([c["class"] for c in children], ["Edit", "msctls_statusbar32"])
        client = self.driver.info(self.notepad.hwnd)["client"]
        edit, status = children
        self.assertEqual((edit["rect"]["left"], edit["rect"]["top"]), (0, 0))
        self.assertEqual(edit["rect"]["width"], client["width"])
        self.assertEqual(status["rect"]["bottom"], client["height"])
        self.assertTrue(edit["visible"] and status["visible"])
        self.assertIn("行", status["text"])

    def test_typed_text_reaches_the_edit(self):
        self.driver.type_text("Hello 你好 😀 end")
        harness.wait_for_value(lambda: self.driver.get_text(self.notepad.edit),
                               "Hello 你好 😀 end", "notepad's text")

    def test_text_round_trips_through_settext_and_children(self):
        for name, text in AWKWARD_TEXTS:
            with self.subTest(name):
                self.driver.set_text(self.notepad.edit, text)
                self.assertEqual(self.driver.get_text(self.notepad.edit), text)
                edit = self.driver.child(self.notepad.hwnd, "Edit")
                self.assertEqual(edit["text"], text)

    def test_long_text_is_read_whole(self):
        text = "长文本" * 3000 + "end"
        self.driver.set_text(self.notepad.edit, text)
        self.assertEqual(self.driver.get_text(self.notepad.edit), text)

    def test_clicks_place_the_caret(self):
        self.driver.set_text(self.notepad.edit, "first line\r\nsecond line")
        client = self.driver.info(self.notepad.hwnd)["client"]
        left, top = client["left"], client["top"]
        clickers = [
            ("SendInput", lambda x, y: self.driver.click(x, y)),
            ("xdotool", lambda x, y: self.notepad.session.x_click(x, y)),
        ]
        for name, click in clickers:
            with self.subTest(name):
                click(left + 400, top + 30)  # right of the second line's end
                harness.wait_for_value(self.caret, (23, 23), "the caret after a click")
                click(left + 5, top + 8)  # before the first character
                harness.wait_for_value(self.caret, (0, 0), "the caret after a click")

    def test_double_click_selects_a_word(self):
        word = "doubleclickedword" * 3
        self.driver.set_text(self.notepad.edit, f"{word} other words")
        client = self.driver.info(self.notepad.hwnd)["client"]
        # Inside the first word, yet far from other tests' clicks so that no earlier click
        # pairs with this one.
        self.driver.double_click(client["left"] + 80, client["top"] + 8)
        harness.wait_for_value(self.caret, lambda caret: caret[0] == 0 and caret[1] >= len(word),
                               "the first word selected")

    def test_pointer_position_is_exact(self):
        for x, y in [(0, 0), (1, 1), (959, 540), (1919, 1079), (777, 333)]:
            with self.subTest(x=x, y=y):
                self.driver.mouse(x, y)
                self.assertEqual(self.driver.cursor(), (x, y))

    def caret(self) -> tuple[int, int]:
        selection = self.driver.send(self.notepad.edit, EM_GETSEL) & 0xFFFFFFFF
        return selection & 0xFFFF, selection >> 16

    def test_menu_tree_keeps_full_texts_ids_and_separators(self):
        menu = self.driver.menu(self.notepad.hwnd)
        self.assertEqual([item["text"] for item in menu],
                         ["文件(&F)", "编辑(&E)", "搜索(&S)", "视图(&V)", "帮助(&H)"])
        edit_menu = menu_find(menu, "编辑")
        self.assertIs(menu_find(menu, "编辑(&E)"), edit_menu)
        self.assertIs(menu_find(menu, "编辑(E)"), edit_menu)
        with self.assertRaises(harness.HarnessError):
            menu_find(menu, "编")
        paste = menu_find(menu, "编辑", "粘贴")
        self.assertEqual(paste["text"], "粘贴(&P)\tCtrl+V")
        self.assertEqual(menu_label(paste["text"]), "粘贴(P)")
        self.assertGreater(paste["id"], 0)
        self.assertTrue(any(item["separator"] for item in edit_menu["items"]))
        self.assertIn("rect", menu[0])  # menu bar items are on screen
        self.assertTrue(menu_find(menu, "视图", "状态栏")["checked"])

    def test_word_wrap_check_mark_follows_the_menu_command(self):
        def word_wrap_checked() -> bool:
            return menu_find(self.driver.menu(self.notepad.hwnd), "编辑", "自动换行")["checked"]

        before = word_wrap_checked()
        for expected in (not before, before):
            self.driver.keys(VK_MENU, vk_of("E"))  # Alt+E opens 编辑(&E)
            harness.wait_for_value(lambda: self.driver.info(self.notepad.hwnd)["menu_mode"],
                                   True, "the edit menu open")
            self.driver.keys(vk_of("W"))  # 自动换行(&W)
            harness.wait_for_value(word_wrap_checked, expected, "the check mark of word wrap")

    def test_menu_of_a_window_without_one_is_an_error(self):
        with self.assertRaises(DriverError):
            self.driver.menu(self.notepad.edit)


class DialogAndProcessTest(unittest.TestCase):
    def setUp(self):
        self.driver = harness.driver()

    def test_message_box_is_listed_with_its_texts_and_buttons(self):
        # Notepad asks in a message box whether to create a file that does not exist.
        missing = harness.session().dir / "missing-file.txt"
        notepad = Notepad(harness.windows_path(missing))
        try:
            dialogs = harness.wait_until(lambda: self.driver.dialogs(notepad.pid),
                                         message="notepad's message box")
            self.assertEqual(len(dialogs), 1)
            box = dialogs[0]
            self.assertTrue(any("missing-file.txt" in text for text in box["statics"]), box)
            self.assertGreaterEqual(len(box["buttons"]), 2)
            self.assertTrue(all(button["text"] for button in box["buttons"]))
            self.driver.activate(box["hwnd"])
            self.driver.keys(VK_ESCAPE)
            harness.wait_for_value(lambda: self.driver.dialogs(notepad.pid), [],
                                   "notepad's message boxes")
        finally:
            notepad.stop()

    def test_alive_and_waitexit_follow_a_process(self):
        game = harness.start_game()
        try:
            self.assertTrue(self.driver.alive(game.pid))
            self.assertEqual(self.driver.wait_exit(game.pid, 0.1), {"exited": False})
            self.driver.post(game.hwnd, WM_CLOSE)
            self.assertEqual(self.driver.wait_exit(game.pid, harness.WAIT_TIMEOUT),
                             {"exited": True, "code": 0})
            self.assertFalse(self.driver.alive(game.pid))
        finally:
            game.stop()


class AppLaunchTest(unittest.TestCase):
    """start_app(), with the stand-in game's .exe playing the program."""

    def test_program_runs_from_a_fresh_folder_with_its_config(self):
        session = harness.session()
        config = "大家好！\r\n第二句\r\n".encode("gbk")
        log = session.new_path("launched", ".log")
        app = session.start_app(harness.tools_dir() / "kvgame.exe", config_bytes=config,
                                args=[harness.windows_path(log)])
        try:
            self.assertEqual(sorted(p.name for p in app.folder.iterdir()),
                             ["config.txt", "kvgame.exe"])
            self.assertEqual(app.config_path.read_bytes(), config)
            window = app.wait_window(harness.Game.TITLE)
            self.assertEqual((app.hwnd, app.pid), (window["hwnd"], window["pid"]))
            self.assertTrue(app.running())
        finally:
            app.stop()
        self.assertFalse(app.running())

    def test_a_program_that_ends_early_is_reported_at_once(self):
        app = harness.start_app(harness.tools_dir() / "kvgame.exe")  # no log path: exits with 2
        with self.assertRaisesRegex(harness.HarnessError, r"ended \(exit 2\)"):
            app.wait_window(harness.Game.TITLE)

    def test_a_missing_program_is_refused(self):
        with self.assertRaises(harness.HarnessError):
            harness.start_app(harness.tools_dir() / "no-such-program.exe")


class ClipboardTest(unittest.TestCase):
    def setUp(self):
        self.driver = harness.driver()

    def test_text_round_trips(self):
        for name, text in AWKWARD_TEXTS:
            with self.subTest(name):
                self.driver.set_clipboard(text)
                self.assertEqual(self.driver.clipboard(), text)

    def test_empty_clipboard_has_no_text(self):
        self.driver.set_clipboard("something")
        self.driver.empty_clipboard()
        self.assertIsNone(self.driver.clipboard())

    def test_held_clipboard_refuses_others_until_released(self):
        self.driver.set_clipboard("before the hold")
        self.assertEqual(self.driver.clipboard_free(), {"ok": True})
        self.driver.hold_clipboard(HOLD_UNTIL_RELEASED_MS)
        self.addCleanup(self.driver.release_clipboard)
        refused = self.driver.clipboard_free()
        self.assertFalse(refused["ok"])
        self.assertNotEqual(refused.get("code", 0), 0)
        with self.assertRaises(DriverError):
            self.driver.set_clipboard("during the hold", timeout_ms=0)
        with self.assertRaises(DriverError):
            self.driver.hold_clipboard(100)  # one hold at a time
        self.assertEqual(self.driver.release_clipboard(), {"ok": True, "held": True})
        self.assertEqual(self.driver.clipboard_free(), {"ok": True})
        self.assertEqual(self.driver.clipboard(), "before the hold")
        self.assertEqual(self.driver.release_clipboard(), {"ok": True, "held": False})

    def test_a_hold_ends_by_itself_after_its_time(self):
        self.driver.hold_clipboard(300)
        harness.wait_for_value(lambda: self.driver.clipboard_free()["ok"], True,
                               "the clipboard free after the hold")
        self.assertEqual(self.driver.release_clipboard(), {"ok": True, "held": False})


class GameTest(unittest.TestCase):
    """The stand-in game: key logging, emulated Alt+Tab and the chat line."""

    def setUp(self):
        self.driver = harness.driver()
        self.games: list[harness.Game] = []

    def tearDown(self):
        for game in self.games:
            game.stop()

    def start_game(self, **options) -> harness.Game:
        game = harness.start_game(**options)
        self.games.append(game)
        return game

    def foreground_other_window(self, game: harness.Game) -> int:
        """Brings a second game window forward, to switch away from with Alt+Tab."""
        other = self.start_game(no_alt_tab=True)
        self.assertTrue(self.driver.activate(other.hwnd)["ok"])
        self.assertNotEqual(self.driver.foreground()["hwnd"], game.hwnd)
        return other.hwnd

    def test_key_events_are_logged_with_scan_codes_and_times(self):
        game = self.start_game()
        self.driver.activate(game.hwnd)
        mark = game.mark()
        self.driver.key(vk_of("A"), down=True)
        self.driver.call("sleep", 60)
        self.driver.key(vk_of("A"), down=False)
        up = game.wait_for(lambda r: r.kind == "msg" and r.vk == vk_of("A") and not r.down,
                           since=mark, what="A released in the game")
        hooked = [r for r in game.since(mark) if r.kind == "ll" and r.vk == vk_of("A")]
        self.assertEqual([r.down for r in hooked], [True, False])
        self.assertTrue(all(r.injected and r.scan == 30 for r in hooked))  # A's scan code
        self.assertGreaterEqual(hooked[1].time - hooked[0].time, 50)
        reached = [r for r in game.since(mark) if r.kind == "msg" and r.vk == vk_of("A")]
        self.assertEqual([r.down for r in reached], [True, False])
        self.assertEqual(reached[-1].time, up.time)
        self.assertLessEqual(abs(self.driver.tick() - up.time), 60000)

    def test_alt_tab_brings_the_game_forward(self):
        game = self.start_game()
        self.foreground_other_window(game)
        mark = game.mark()
        self.driver.key(VK_MENU, down=True)
        self.driver.keys(VK_TAB)
        self.driver.key(VK_MENU, down=False)
        activated = game.wait_for(lambda r: r.kind == "activated", since=mark,
                                  what="the emulated Alt+Tab")
        self.assertEqual(activated.fields, {"fg": "1"})
        harness.wait_for_value(self.driver.foreground, lambda w: w["hwnd"] == game.hwnd,
                               "the game in front")
        # The switcher takes the Tab: no program sees it, as under Windows.
        self.assertFalse([r for r in game.since(mark) if r.kind == "msg" and r.vk == VK_TAB])

    def test_without_alt_tab_emulation_the_foreground_stays(self):
        game = self.start_game(no_alt_tab=True)
        other = self.foreground_other_window(game)
        mark = game.mark()
        self.driver.key(VK_MENU, down=True)
        self.driver.keys(VK_TAB)
        self.driver.key(VK_MENU, down=False)
        game.wait_for(lambda r: r.kind == "ll" and r.vk == VK_MENU and not r.down, since=mark,
                      what="Alt released")
        self.assertFalse([r for r in game.since(mark) if r.kind == "activated"])
        self.assertEqual(self.driver.foreground()["hwnd"], other)

    def test_chat_line_sends_the_pasted_text(self):
        game = self.start_game()
        self.driver.activate(game.hwnd)
        for name, text in AWKWARD_TEXTS:
            with self.subTest(name):
                self.driver.set_clipboard(text)
                mark = game.mark()
                self.driver.keys(VK_RETURN)
                self.driver.keys(VK_CONTROL, vk_of("V"))
                self.driver.keys(VK_RETURN)
                sent = game.wait_for(lambda r: r.kind == "chat", since=mark, what="chat line")
                kinds = [r.kind for r in game.since(mark) if r.kind.startswith(("chat", "paste"))]
                self.assertEqual(kinds, ["chat_open", "paste", "chat"])
                self.assertEqual(sent.text, text)

    def test_escape_cancels_and_typing_adds_to_the_chat_line(self):
        game = self.start_game()
        self.driver.activate(game.hwnd)
        mark = game.mark()
        self.driver.keys(VK_RETURN)
        self.driver.type_text("dropped")
        self.driver.keys(VK_ESCAPE)
        game.wait_for(lambda r: r.kind == "chat_cancel", since=mark, what="chat cancelled")
        self.driver.keys(VK_RETURN)
        self.driver.type_text("你好 typed")
        self.driver.keys(VK_RETURN)
        sent = game.wait_for(lambda r: r.kind == "chat", since=mark, what="typed chat")
        self.assertEqual(sent.text, "你好 typed")

    def test_paste_while_the_clipboard_is_held_is_logged_as_failed(self):
        game = self.start_game()
        self.driver.activate(game.hwnd)
        self.driver.set_clipboard("unused")
        mark = game.mark()
        self.driver.keys(VK_RETURN)
        self.driver.hold_clipboard(HOLD_UNTIL_RELEASED_MS)
        self.addCleanup(self.driver.release_clipboard)
        self.driver.keys(VK_CONTROL, vk_of("V"))
        failed = game.wait_for(lambda r: r.kind.startswith("paste"), since=mark, what="paste")
        self.assertEqual((failed.kind, failed.text), ("paste_failed", "busy"))

    def test_sender_sequence_from_another_window_reaches_the_chat(self):
        """The key sequence a sender uses, with its waits: Alt+Tab, Enter, Ctrl+V, Enter."""
        game = self.start_game()
        self.foreground_other_window(game)
        self.driver.set_clipboard("大家好！")
        mark = game.mark()
        steps = [("key", VK_MENU, "down"), ("sleep", 50), ("key", VK_TAB, "down"),
                 ("key", VK_TAB, "up"), ("sleep", 50), ("key", VK_MENU, "up"), ("sleep", 100),
                 ("keys", VK_RETURN), ("sleep", 50), ("key", VK_CONTROL, "down"),
                 ("key", vk_of("V"), "down"), ("sleep", 50), ("key", vk_of("V"), "up"),
                 ("key", VK_CONTROL, "up"), ("sleep", 100), ("keys", VK_RETURN)]
        for step in steps:
            self.driver.call(*step)
        sent = game.wait_for(lambda r: r.kind == "chat", since=mark, what="the sent chat")
        self.assertEqual(sent.text, "大家好！")
        self.assertEqual(self.driver.foreground()["hwnd"], game.hwnd)
        for vk in (VK_MENU, VK_CONTROL, vk_of("V"), VK_RETURN):
            self.assertFalse(self.driver.key_down_now(vk), f"key {vk} left down")


class FocusChangeTest(unittest.TestCase):
    """What Session.settle_keyboard() builds on: each window Wine shows has an X window that the
    driver can name, X's input focus follows an activation to it, and the X focus change
    releases an injected modifier that is held (why a chord must not overlap one)."""

    def setUp(self):
        self.driver = harness.driver()
        self.first = harness.start_game()
        self.addCleanup(self.first.stop)
        self.second = harness.start_game(no_alt_tab=True)
        self.addCleanup(self.second.stop)

    def test_x_focus_follows_activation(self):
        for game in (self.first, self.second, self.first):
            with self.subTest(game=game.pid):
                self.assertTrue(self.driver.activate(game.hwnd)["ok"])
                self.assertNotEqual(self.driver.info(game.hwnd)["x11_window"], 0)
                self.assertEqual(harness.session().x_focus_owner(), game.hwnd)

    def test_activation_returns_with_the_focus_change_complete_key_state_included(self):
        self.driver.activate(self.first.hwnd)
        self.driver.key(VK_CONTROL, down=True)
        self.addCleanup(self.driver.key, VK_CONTROL, False)
        # The key state changes once the low-level keyboard hooks (the stand-in games') have seen
        # the key, which after an earlier test's games have ended can take a moment.
        harness.wait_until(lambda: self.driver.key_down_now(VK_CONTROL), message="Ctrl held")
        self.driver.activate(self.second.hwnd)
        self.assertFalse(self.driver.key_down_now(VK_CONTROL),
                         "X knows no injected key: the focus change releases it in Wine")


class HotkeyTest(unittest.TestCase):
    def setUp(self):
        self.driver = harness.driver()

    def test_ctrl_f1_is_free_until_another_program_holds_it(self):
        self.assertEqual(self.driver.hotkey_free(), {"ok": True})
        self.assertEqual(self.driver.hotkey_free(), {"ok": True}, "the probe must release it")
        game = harness.start_game(hold_hotkey=True)
        try:
            game.wait_for(lambda r: r.kind == "hotkey_registered", what="hotkey registration")
            self.assertEqual(self.driver.hotkey_free(),
                             {"ok": False, "code": ERROR_HOTKEY_ALREADY_REGISTERED})
            mark = game.mark()
            self.driver.keys(VK_CONTROL, harness.VK_F1)
            pressed = game.wait_for(lambda r: r.kind == "hotkey", since=mark, what="WM_HOTKEY")
            self.assertEqual(pressed.text, "1")
        finally:
            game.stop()
        harness.wait_for_value(self.driver.hotkey_free, {"ok": True},
                               "Ctrl+F1 after its holder ended")


class WindowFrameTest(unittest.TestCase):
    def test_wine_draws_frames_that_answer_the_pointer(self):
        driver = harness.driver()
        game = harness.start_game()
        try:
            driver.activate(game.hwnd)
            info = driver.info(game.hwnd)
            rect, client = info["rect"], info["client"]
            caption_height = client["top"] - rect["top"]
            self.assertGreater(caption_height, 15)
            grab = (rect["left"] + 100, rect["top"] + caption_height // 2)
            self.assertEqual(driver.window_at(*grab)["root"], game.hwnd)
            # A person drags the caption: the window follows the pointer.
            driver.mouse(*grab)
            driver.button(down=True)
            for step in range(1, 6):
                driver.mouse(grab[0] + 20 * step, grab[1] + 10 * step)
            driver.button(down=False)
            harness.wait_for_value(lambda: driver.info(game.hwnd)["rect"]["left"],
                                   rect["left"] + 100, "the window's left edge after the drag")
            self.assertEqual(driver.info(game.hwnd)["rect"]["top"], rect["top"] + 50)
            # The close box, found by hit-testing along the caption, closes the window.
            rect = driver.info(game.hwnd)["rect"]
            y = rect["top"] + caption_height // 2
            close_x = next(x for x in range(rect["right"] - 1, rect["left"], -1)
                           if self.hit_test(game.hwnd, x, y) == HTCLOSE)
            driver.click(close_x - 2, y)
            self.assertEqual(driver.wait_exit(game.pid, harness.WAIT_TIMEOUT),
                             {"exited": True, "code": 0})
        finally:
            game.stop()

    @staticmethod
    def hit_test(hwnd: int, x: int, y: int) -> int:
        return harness.driver().send(hwnd, WM_NCHITTEST, 0, (y << 16) | x)


class ScreenshotTest(unittest.TestCase):
    def test_display_and_window_screenshots(self):
        session = harness.session()
        game = session.start_game()
        try:
            whole = session.screenshot(session.new_path("screen", ".png"))
            self.assertEqual(png_size(whole), (1920, 1080))
            window = session.screenshot_window(game.hwnd, session.new_path("game", ".png"))
            rect = session.driver.info(game.hwnd)["rect"]
            self.assertEqual(png_size(window), (rect["width"], rect["height"]))
        finally:
            game.stop()


class DpiSessionTest(unittest.TestCase):
    def test_a_session_can_run_at_another_dpi(self):
        with harness.Session(dpi=120) as session:
            self.assertEqual(session.driver.screen()["dpi"], 120)
            self.assertEqual(session.driver.acp(), 936)


if __name__ == "__main__":
    unittest.main()
