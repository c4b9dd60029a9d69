"""Self-tests of the Linux e2e harness: the session with openbox, the stand-in game and its key
log, the X helpers and the probe (against a small Qt window with the program's object names),
so that a failing program test points at the program."""

from __future__ import annotations

import struct
import unittest

import program
import xlib
import xsession
from program import NO_ROLE, YES_ROLE, Probe, find_action
from xsession import parse_game_line, stop_process, wait_until

# Texts that stress the log's JSON, the clipboard and the input method path.
AWKWARD_TEXTS = [
    ("ascii", "hello world"),
    ("chinese", "大家好！聊天输入工具"),
    ("emoji", "ok 😀 ok"),
    ("json escapes", 'quote " backslash \\ slash /'),
    ("blanks", "  padded  "),
]


def png_size(path) -> tuple[int, int]:
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    return struct.unpack(">II", header[16:24])


class GameLogParsingTest(unittest.TestCase):
    def test_lines_become_records(self):
        cases = [
            ("12 rec Return down keycode=36",
             dict(time=12, kind="rec", keysym="Return", down=True, fields={"keycode": "36"})),
            ("13 key Alt_L up", dict(kind="key", keysym="Alt_L", down=False)),
            ('14 chat "a \\"quoted\\" 大家好"', dict(kind="chat", text='a "quoted" 大家好')),
            ('15 paste ""', dict(kind="paste", text="")),
            ("16 chat open", dict(kind="chat_open", text=None)),
            ("17 chat cancel", dict(kind="chat_cancel")),
            ("18 paste-failed CLIPBOARD selection doesn't exist",
             dict(kind="paste_failed", text="CLIPBOARD selection doesn't exist")),
            ("19 ready pid=32 recorder=1", dict(kind="ready", fields={"pid": "32",
                                                                     "recorder": "1"})),
            ("20 hotkey-grabbed ok=0", dict(kind="hotkey_grabbed", fields={"ok": "0"})),
            ("21 focus 0", dict(kind="focus", fields={"on": False})),
        ]
        for line, expected in cases:
            with self.subTest(line):
                record = parse_game_line(line)
                for field, value in expected.items():
                    self.assertEqual(getattr(record, field), value, field)

    def test_a_line_without_a_time_is_no_record(self):
        self.assertIsNone(parse_game_line("Traceback (most recent call last):"))
        self.assertEqual(xsession.parse_game_log(b"1 chat open\n2 chat op"),
                         [parse_game_line("1 chat open")])


class SessionTest(unittest.TestCase):
    def test_openbox_manages_the_display_at_96_dpi(self):
        session = xsession.session()
        check = session.x.numbers(session.x.root, "_NET_SUPPORTING_WM_CHECK")
        self.assertEqual(session.x.text(check[0], "_NET_WM_NAME"), "Openbox")
        resources = session.x.text(session.x.root, "RESOURCE_MANAGER") or ""
        self.assertIn("Xft.dpi:\t96", resources)
        self.assertEqual(session.x.geometry(session.x.root)["width"], xsession.SCREEN_WIDTH)

    def test_the_server_clock_is_the_monotonic_clock(self):
        session = xsession.session()
        game = session.start_game()
        self.addCleanup(game.stop)
        before = xlib.server_now()
        mark = game.mark()
        session.key("shift")
        record = game.wait_for(lambda r: r.kind == "rec", since=mark, what="the recorded key")
        self.assertLessEqual(before, record.time)
        self.assertLess(record.time - before, 2000)

    def test_a_screenshot_is_a_png_of_the_display(self):
        session = xsession.session()
        path = session.screenshot(session.new_path("shot", ".png"))
        self.assertEqual(png_size(path), (xsession.SCREEN_WIDTH, xsession.SCREEN_HEIGHT))
        crop = session.screenshot(session.new_path("shot", ".png"),
                                  {"left": 1900, "top": 10, "width": 50, "height": 30})
        self.assertEqual(png_size(crop), (20, 30), "cut at the edge of the display")


class GameTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = xsession.session()
        cls.game = cls.session.start_game()
        cls.other = cls.session.start_game(title="Other Game", window_class="OtherGame",
                                           geometry="500x300+700+100")

    @classmethod
    def tearDownClass(cls):
        cls.other.stop()
        cls.game.stop()

    def test_the_window_belongs_to_the_game_process(self):
        self.assertEqual(self.session.window_pid(self.game.window), self.game.pid)
        self.assertEqual(self.session.window_title(self.game.window), xsession.GAME_TITLE)

    def test_alt_tab_through_openbox_switches_and_the_keys_are_logged_with_server_times(self):
        self.other.activate()
        mark = self.game.mark()
        self.session.xdotool("key", "--delay", 50, "alt+Tab", "Return", "ctrl+v", "Return")
        self.game.wait_for(lambda r: r.kind == "chat", since=mark, what="the chat line")
        self.assertEqual(self.session.active_window(), self.game.window)
        records = self.game.since(mark)
        recorded = [(r.keysym, r.down) for r in records if r.kind == "rec"]
        self.assertEqual(recorded[:4], [("Alt_L", True), ("Tab", True), ("Alt_L", False),
                                        ("Tab", False)])
        received = [(r.keysym, r.down) for r in records if r.kind == "key"]
        self.assertNotIn(("Tab", True), received, "openbox takes Alt+Tab")
        self.assertIn(("Return", True), received)
        focus = next(r for r in records if r.kind == "focus")
        self.assertTrue(focus.fields["on"])
        # xdotool waits 50 ms between the combinations: the log shows that rhythm.
        returns = [r.time for r in records if r.kind == "rec" and r.keysym == "Return" and r.down]
        self.assertEqual(len(returns), 2)
        self.assertLessEqual(abs(returns[1] - returns[0] - 150), 40)

    def test_ctrl_v_pastes_the_clipboard_and_enter_sends_the_line(self):
        self.game.activate()
        for case, text in AWKWARD_TEXTS:
            with self.subTest(case):
                holder = self.session.keep_clipboard(text)
                self.addCleanup(holder.stop)
                mark = self.game.mark()
                self.session.key("Return", "ctrl+v", "Return")
                self.game.wait_for(lambda r: r.kind == "chat", since=mark, what="the chat line")
                self.assertEqual(self.game.chats(mark), [text])
                self.assertEqual([r.text for r in self.game.since(mark) if r.kind == "paste"],
                                 [text])

    def test_paste_without_a_clipboard_owner_is_logged_as_failed(self):
        self.game.activate()
        self.session.keep_clipboard("x").stop()
        wait_until(lambda: self.session.clipboard() is None, 5, message="no clipboard owner")
        mark = self.game.mark()
        self.session.key("Return", "ctrl+v", "Escape")
        self.game.wait_for(lambda r: r.kind == "chat_cancel", since=mark, what="the cancel")
        self.assertEqual([r.kind for r in self.game.since(mark) if r.kind.startswith("paste")],
                         ["paste_failed"])


class KeyGrabTest(unittest.TestCase):
    def test_a_held_grab_is_seen_as_taken_and_receives_the_key(self):
        session = xsession.session()
        self.assertFalse(xlib.key_grab_taken(session.display))
        holder = session.start_game(grab_hotkey=True)
        self.addCleanup(holder.stop)
        grabbed = holder.wait_for(lambda r: r.kind == "hotkey_grabbed", what="the grab")
        self.assertEqual(grabbed.fields, {"ok": "1"})
        self.assertTrue(xlib.key_grab_taken(session.display))
        for keys in ("ctrl+F1", "Num_Lock ctrl+F1 Num_Lock"):
            with self.subTest(keys):
                mark = holder.mark()
                session.key(*keys.split())
                holder.wait_for(lambda r: r.kind == "hotkey", since=mark, what="the hotkey")
        rival = session.start_game(grab_hotkey=True)
        self.addCleanup(rival.stop)
        self.assertEqual(rival.wait_for(lambda r: r.kind == "hotkey_grabbed").fields, {"ok": "0"})
        holder.stop()
        wait_until(lambda: not xlib.key_grab_taken(session.display), 5,
                   message="the grab to end with its client")


@unittest.skipUnless((program.probe_library().parent / "probe_fixture").is_file(),
                     "the probe is not built (cmake -S e2e/linux/probe -B build/e2e-linux)")
class ProbeTest(unittest.TestCase):
    """The probe inside a small Qt window with the program's object names."""

    def setUp(self):
        self.session = xsession.session()
        socket_path = self.session.new_path("probe", ".sock")
        self.process = self.session.spawn(
            [str(program.probe_library().parent / "probe_fixture"), "探针 测试"], name="fixture",
            env={"LD_PRELOAD": str(program.probe_library()),
                 "KVCHAT_PROBE_SOCKET": str(socket_path)})
        self.addCleanup(stop_process, self.process)
        self.probe = Probe(socket_path, self.process)
        self.addCleanup(self.probe.close)
        self.window = self.session.wait_client(
            lambda w: self.session.window_pid(w) == self.process.pid, what="the fixture")
        self.session.activate(self.window)

    def test_reads_the_window_its_widgets_and_its_menus(self):
        state = self.probe.call("window")
        self.assertEqual((state["name"], state["title"]), ("mainWindow", "探针 测试"))
        self.assertEqual(int(state["winId"]), self.window)
        frame = self.session.frame_rect(self.window)
        self.assertEqual((state["frame"]["x"], state["frame"]["width"]),
                         (frame["left"], frame["width"]))
        self.assertEqual(self.probe.call("input")["text"], "大家好！")
        self.assertEqual([i["text"] for i in self.probe.call("list")["items"]], ["1.gg", "2.大家好"])
        on_top = find_action(self.probe.call("menus")["menus"], "KeepOnTop")
        self.assertEqual((on_top["text"], on_top["shortcut"], on_top["checked"]),
                         ("窗口置于顶层", "F5", True))
        self.assertEqual(find_action(self.probe.call("menus")["menus"], "Exit")["shortcut"],
                         "Ctrl+Q")

    def test_a_click_on_a_list_item_lands_on_the_reported_rectangle(self):
        item = self.probe.call("list")["items"][1]["rect"]
        self.session.click(item["x"] + 10, item["y"] + item["height"] // 2)
        wait_until(lambda: self.probe.call("list")["current"] == 1, 5, message="row 1 current")

    def test_input_method_text_arrives_in_the_focused_box(self):
        box = self.probe.call("widgets")["widgets"]["inputBox"]["rect"]
        self.session.click(box["x"] + 10, box["y"] + 10)
        wait_until(lambda: self.probe.call("window")["focus"]["name"] == "inputBox", 5,
                   message="the input box focused")
        self.session.key("ctrl+a", "BackSpace")
        for case, text in AWKWARD_TEXTS:
            with self.subTest(case):
                self.probe.call("commit", text=text)
                self.assertTrue(self.probe.call("input")["text"].endswith(text))

    def test_a_question_box_is_read_and_answered_with_the_pointer(self):
        for role, answer in ((YES_ROLE, "yes"), (NO_ROLE, "no")):
            with self.subTest(answer):
                self.session.key("ctrl+b")
                box = wait_until(lambda: next(iter(self.probe.call("boxes")["boxes"]), None), 5,
                                 message="the question")
                self.assertEqual((box["title"], box["text"]), ("probe fixture", "发送到这个窗口？"))
                button = next(b for b in box["buttons"] if b["role"] == role)
                rect = button["rect"]
                self.session.click(rect["x"] + rect["width"] // 2, rect["y"] + rect["height"] // 2)
                wait_until(lambda: self.probe.call("input")["text"] == answer, 5,
                           message=f"the answer {answer!r} in the input box")
                self.assertEqual(self.probe.call("boxes")["boxes"], [])

    def test_ctrl_q_ends_the_fixture(self):
        self.session.key("ctrl+q")
        self.assertEqual(self.process.wait(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
