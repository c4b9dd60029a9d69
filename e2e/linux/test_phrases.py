"""The phrase store through the window: config.txt in, the list and the quick-command captions
out, and create / edit / delete through real key presses, compared byte for byte; where the
file lives (beside the program, or under $XDG_CONFIG_HOME) and its encoding kept."""

from __future__ import annotations

import os
import unittest
from pathlib import Path

import xsession
from program import ACCEPT_ROLE, KvChat, gbk_lines, requires_program

# A phrase file with a leading blank line (dropped), a gap (kept) and a line of blanks.
FIXTURE = b"\r\n" + gbk_lines("gg", "", "集合！大家快来这里集合，准备开团了兄弟们", "   ")
LONG = "集合！大家快来这里集合，准备开团了兄弟们"


@requires_program
class PhraseStoreTest(unittest.TestCase):
    def setUp(self):
        self.kv = KvChat(FIXTURE)
        self.addCleanup(self.kv.stop)
        self.addCleanup(self.kv.dismiss_boxes)
        self.session = self.kv.session

    def wait_config(self, expected: bytes) -> None:
        self.kv.wait_for(lambda: self.kv.config() == expected, f"config.txt to be {expected!r}",
                         seen=lambda: repr(self.kv.config()))

    def select(self, index: int) -> None:
        self.kv.activate()
        self.kv.click_list_item(index)
        self.kv.wait_for(lambda: self.kv.list_state()["current"] == index, f"item {index}")

    def test_start_up_lists_the_phrases_and_fills_the_quick_commands(self):
        self.assertEqual(self.kv.items(), ["1.gg", "3." + LONG, "4.   "])
        self.assertEqual([self.kv.caption(f"QuickCommand{i}") for i in (1, 2, 3, 4, 11)],
                         ["语句...&1 ... gg", "语句...&2 ", "语句...&3 ... " + LONG[:15],
                          "语句...&4 ...    ", "语句11...&1"])

    def test_create_edit_and_delete_rewrite_config_txt(self):
        self.kv.type_into_input("新的一句")
        self.session.key("ctrl+n")
        self.wait_config(gbk_lines("gg", "", LONG, "   ", "新的一句"))
        self.kv.wait_text("")
        self.assertEqual(self.kv.items()[-1], "5.新的一句")
        self.assertEqual(self.kv.caption("QuickCommand5"), "语句...&5 ... 新的一句")

        self.select(0)  # fills the input box with "gg"
        self.kv.wait_text("gg")
        self.kv.focus_input()
        self.session.key("End")
        self.session.type_text(" wp")
        self.kv.wait_text("gg wp")
        self.session.key("ctrl+s")
        self.wait_config(gbk_lines("gg wp", LONG, "   ", "新的一句"))
        self.assertEqual(self.kv.items(), ["1.gg wp", "2." + LONG, "3.   ", "4.新的一句"])

        self.select(2)
        self.session.key("shift+Delete")
        self.wait_config(gbk_lines("gg wp", LONG, "新的一句"))
        self.assertEqual(self.kv.items(), ["1.gg wp", "2." + LONG, "3.新的一句"])
        # Delete leaves the quick-command captions as they were: position 3 is empty now.
        self.assertEqual(self.kv.caption("QuickCommand4"), "语句...&4 ... 新的一句")
        self.assertTrue(self.kv.action("ClickFillsInput")["checked"])

    def test_a_read_only_phrase_file_is_left_intact_and_the_program_goes_on(self):
        os.chmod(self.kv.config_path(), 0o444)
        os.chmod(self.kv.folder, 0o555)
        self.addCleanup(os.chmod, self.kv.folder, 0o755)
        self.kv.type_into_input("不会保存")
        self.session.key("ctrl+n")
        box = self.kv.wait_box()
        self.assertIn("config.txt", box["text"])
        self.kv.press_box_button(ACCEPT_ROLE)
        self.assertEqual(self.kv.config(), FIXTURE)
        self.assertTrue(self.kv.running())
        self.assertEqual(self.kv.text(), "不会保存")
        self.assertEqual(len(self.kv.items()), 3)
        self.assertEqual(sorted(p.name for p in self.kv.folder.iterdir()
                                if p.name != "kvchat"), ["config.txt"])


@requires_program
class PhraseFileTest(unittest.TestCase):
    def test_a_utf8_file_is_read_as_utf8_and_saved_in_utf8(self):
        kv = KvChat(b"\xef\xbb\xbf" + "你好\r\n😀 emoji\r\n".encode())
        self.addCleanup(kv.stop)
        self.assertEqual(kv.items(), ["1.你好", "2.😀 emoji"])
        kv.type_into_input("再见")
        kv.session.key("ctrl+n")
        expected = b"\xef\xbb\xbf" + "你好\r\n😀 emoji\r\n再见\r\n".encode()
        kv.wait_for(lambda: kv.config() == expected, "config.txt saved in UTF-8",
                    seen=lambda: repr(kv.config()))

    def test_without_a_config_txt_beside_it_the_phrases_go_under_xdg_config_home(self):
        session = xsession.session()
        xdg_file = Path(session.env["XDG_CONFIG_HOME"]) / "kvchat" / "config.txt"
        self.assertFalse(xdg_file.exists())
        kv = KvChat()
        self.addCleanup(kv.stop)
        self.addCleanup(lambda: xdg_file.unlink(missing_ok=True))
        kv.type_into_input("放在用户目录")
        session.key("ctrl+n")
        # An empty store is a lone CR LF, so the new phrase follows a blank first line.
        kv.wait_for(lambda: xdg_file.is_file() and xdg_file.read_bytes() ==
                    b"\r\n" + gbk_lines("放在用户目录"), f"{xdg_file} written",
                    seen=lambda: xdg_file.read_bytes() if xdg_file.exists() else "no file")
        self.assertFalse(kv.config_path().exists(), "nothing written beside the program")


if __name__ == "__main__":
    unittest.main()
