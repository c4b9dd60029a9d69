"""The guards around a send and around config.txt: Alt+Tab that brings another program forward
than the game, a send started with Shift still held, a second start of the program, and
config.txt changed by another process while the program runs."""

from __future__ import annotations

import shutil
import unittest

import xlib
import xsession
from program import NO_ROLE, YES_ROLE, KvChat, gbk_lines, requires_program
from test_docking import retracted_left
from test_sending import family

OTHER_TITLE = "Other Program"


@requires_program
class WrongWindowTest(unittest.TestCase):
    """Two stand-ins of two programs (the other runs from its own copy of the interpreter, so
    its executable differs): the game, and another program that the user used in between."""

    def setUp(self):
        self.session = xsession.session()
        self.game = self.session.start_game()
        self.addCleanup(self.game.stop)
        other_program = self.session.new_path("kvother", "")
        shutil.copy2(xsession.tk_python(), other_program)
        self.other = self.session.start_game(title=OTHER_TITLE, window_class="OtherProgram",
                                             geometry="500x300+700+600",
                                             interpreter=str(other_program))
        self.addCleanup(self.other.stop)
        self.game.activate()
        self.kv = KvChat()
        self.addCleanup(self.kv.stop)
        self.addCleanup(self.kv.dismiss_boxes)

    def send(self, text: str, after: "xsession.Game") -> None:
        """`after` was in front just before the program: Alt+Tab goes back to it."""
        after.activate()
        self.kv.type_into_input(text)
        self.session.key("Return")

    def stopped_at_the_other_program(self, text: str) -> dict:
        other_mark, game_mark = self.other.mark(), self.game.mark()
        self.send(text, after=self.other)
        box = self.kv.wait_box()
        self.assertEqual(sorted(b["role"] for b in box["buttons"]), [YES_ROLE, NO_ROLE])
        received = [r for r in self.other.since(other_mark) if r.kind == "key"]
        self.assertNotIn("Return", [r.keysym for r in received], "no Enter reached it")
        self.assertEqual(self.other.chats(other_mark) + self.game.chats(game_mark), [])
        self.kv.wait_text(text)
        self.assertEqual(self.session.clipboard(), text)
        return box

    def test_a_send_that_would_go_to_another_program_stops_and_asks(self):
        mark = self.game.mark()
        self.send("第一句", after=self.game)
        self.game.wait_for(lambda r: r.kind == "chat", since=mark, what="the first send")
        self.assertEqual(self.game.chats(mark), ["第一句"])

        box = self.stopped_at_the_other_program("第二句")
        for part in (OTHER_TITLE, "kvother", xsession.GAME_TITLE, "没有发送"):
            self.assertIn(part, box["text"])

        self.kv.press_box_button(NO_ROLE)  # the game stays the game: the next send stops again
        self.stopped_at_the_other_program("第二句")
        self.kv.press_box_button(YES_ROLE)

        mark = self.other.mark()
        self.send("第三句", after=self.other)
        self.other.wait_for(lambda r: r.kind == "chat", since=mark, what="the send to the other")
        self.assertEqual(self.other.chats(mark), ["第三句"])
        self.assertEqual(self.kv.boxes(), [])


@requires_program
class HeldModifierTest(unittest.TestCase):
    def test_shift_still_held_from_shift_enter_is_released_before_the_sequence(self):
        session = xsession.session()
        game = session.start_game()
        self.addCleanup(game.stop)
        kv = KvChat()
        self.addCleanup(kv.stop)
        self.addCleanup(session.key_up, "shift")
        kv.type_into_input("shift held")
        mark = game.mark()
        session.key_down("shift")
        session.key("Return")  # Shift+Enter, and Shift stays down
        game.wait_for(lambda r: r.kind == "chat", since=mark, what="the chat line")
        self.assertEqual(game.chats(mark), ["shift held"])

        recorded = [r for r in game.since(mark) if r.kind == "rec"]
        alt_down = next(i for i, r in enumerate(recorded) if family(r) == "Alt" and r.down)
        held: set[str] = set()
        for record in recorded[:alt_down]:
            if family(record) in ("Shift", "Ctrl", "Alt", "Super"):
                (held.add if record.down else held.discard)(family(record))
        self.assertEqual(held, set(), "every modifier let go before Alt+Tab: "
                         f"{[r.raw for r in recorded[:alt_down]]}")
        self.assertNotIn("Shift", [family(r) for r in recorded[alt_down:]])


@requires_program
class SecondStartTest(unittest.TestCase):
    def test_a_second_start_brings_the_running_window_out_and_ends(self):
        session = xsession.session()
        kv = KvChat(gbk_lines("a"))
        self.addCleanup(kv.stop)
        kv.type_into_input("typed before")
        session.key("ctrl+F1")  # out at the opening place, so the hotkey retracts it
        kv.wait_left(retracted_left())
        game = session.start_game()
        self.addCleanup(game.stop)

        second = KvChat(folder=kv.folder, wait_ready=False)
        self.addCleanup(second.stop)
        self.assertEqual(second.wait_exit(15), 0)
        popped_out = xsession.SCREEN_WIDTH - kv.full_width + 20
        kv.wait_left(popped_out)
        kv.wait_for(lambda: session.active_window() == kv.window, "the running window in front")
        self.assertEqual(kv.text(), "typed before")
        windows = [w for w in session.clients() if "kvchat" in session.window_class(w)]
        self.assertEqual(windows, [kv.window])
        self.assertEqual(kv.config(), gbk_lines("a"))
        self.assertTrue(xlib.key_grab_taken(session.display), "the first keeps Ctrl+F1")


@requires_program
class OutsideEditTest(unittest.TestCase):
    def setUp(self):
        self.kv = KvChat(gbk_lines("gg", "集合"))
        self.addCleanup(self.kv.stop)
        self.addCleanup(self.kv.dismiss_boxes)

    def wait_items(self, expected: list[str]) -> None:
        self.kv.wait_for(lambda: self.kv.items() == expected, f"the list to show {expected}",
                         seen=self.kv.items)

    def test_a_line_added_by_another_process_appears_and_ctrl_n_keeps_it(self):
        with open(self.kv.config_path(), "ab") as config:  # this test is another process
            config.write(gbk_lines("外面加的"))
        self.wait_items(["1.gg", "2.集合", "3.外面加的"])
        self.assertEqual(self.kv.caption("QuickCommand3"), "语句...&3 ... 外面加的")

        self.kv.type_into_input("新的")
        self.kv.session.key("ctrl+n")
        self.kv.wait_for(lambda: self.kv.config() == gbk_lines("gg", "集合", "外面加的", "新的"),
                         "config.txt with both lines", seen=lambda: repr(self.kv.config()))
        self.wait_items(["1.gg", "2.集合", "3.外面加的", "4.新的"])


if __name__ == "__main__":
    unittest.main()
