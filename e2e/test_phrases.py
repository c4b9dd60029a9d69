"""The phrase store through the window: config.txt in, the list and the quick-command captions
out, and create / edit / delete through real key presses, compared byte for byte."""

from __future__ import annotations

import os
import unittest

import harness
from harness import VK_CONTROL, VK_DELETE, VK_SHIFT, vk_of
from kvchat import KvChat, gbk_lines, requires_program

# A phrase file with a leading blank line (dropped), a gap (kept) and a line of blanks.
FIXTURE = b"\r\n" + gbk_lines("gg", "", "集合！大家快来这里集合，准备开团了兄弟们", "   ")


@requires_program
class PhraseStoreTest(unittest.TestCase):
    def setUp(self):
        self.kv = KvChat(FIXTURE)
        self.driver = self.kv.driver

    def tearDown(self):
        self.kv.stop()

    def quick_caption(self, menu_name: str, index: int) -> str:
        return harness.menu_find(self.kv.menu(), menu_name)["items"][index]["text"]

    def type_text(self, text: str) -> None:
        self.driver.set_text(self.kv.input_box, "")
        self.kv.activate()
        if self.kv.focus() != "input box":
            self.driver.keys(harness.VK_TAB)  # from the list to the input box
        harness.wait_for_value(self.kv.focus, "input box", "the focus after Tab")
        self.driver.type_text(text)
        self.kv.wait_text(text)

    def select(self, index: int) -> None:
        self.kv.activate()
        self.driver.select(self.kv.phrase_list, index)

    def wait_config(self, expected: bytes) -> None:
        harness.wait_for_value(self.kv.config, expected, "config.txt")

    def wait_items(self, expected: list[str]) -> None:
        """The list shows the phrases again; the program rewrites it after the file."""
        harness.wait_for_value(self.kv.items, expected, "the phrase list")

    def test_start_up_lists_the_phrases_and_fills_the_quick_commands(self):
        self.assertEqual(self.kv.items(), ["1.gg", "3.集合！大家快来这里集合，准备开团了兄弟们", "4.   "])
        self.assertEqual(self.quick_caption("快捷命令1+", 0), "语句...&1 ... gg")
        self.assertEqual(self.quick_caption("快捷命令1+", 1), "语句...&2 ")
        self.assertEqual(self.quick_caption("快捷命令1+", 2), "语句...&3 ... 集合！大家快来这里集合，准备开")
        self.assertEqual(self.quick_caption("快捷命令1+", 3), "语句...&4 ...    ")
        self.assertEqual(self.quick_caption("快捷命令10+", 0), "语句11...&1")

    def test_create_edit_and_delete_rewrite_config_txt(self):
        self.type_text("新的一句")
        self.driver.keys(VK_CONTROL, vk_of("N"))
        self.wait_config(gbk_lines("gg", "", "集合！大家快来这里集合，准备开团了兄弟们", "   ", "新的一句"))
        self.kv.wait_text("")
        self.assertEqual(self.kv.items()[-1], "5.新的一句")
        self.assertEqual(self.quick_caption("快捷命令1+", 4), "语句...&5 ... 新的一句")

        self.select(0)
        self.type_text("改过的")
        self.driver.keys(VK_CONTROL, vk_of("S"))
        self.wait_config(gbk_lines("改过的", "集合！大家快来这里集合，准备开团了兄弟们", "   ", "新的一句"))
        self.wait_items(["1.改过的", "2.集合！大家快来这里集合，准备开团了兄弟们", "3.   ", "4.新的一句"])

        self.select(2)
        self.kv.activate()
        self.driver.keys(VK_SHIFT, VK_DELETE)
        self.wait_config(gbk_lines("改过的", "集合！大家快来这里集合，准备开团了兄弟们", "新的一句"))
        self.wait_items(["1.改过的", "2.集合！大家快来这里集合，准备开团了兄弟们", "3.新的一句"])
        # Delete leaves the quick-command captions as they were: position 3 is empty now.
        self.assertEqual(self.quick_caption("快捷命令1+", 3), "语句...&4 ... 新的一句")

    def test_a_read_only_phrase_file_is_left_intact_and_the_program_goes_on(self):
        os.chmod(self.kv.app.config_path, 0o444)
        self.type_text("不会保存")
        self.driver.keys(VK_CONTROL, vk_of("N"))
        box = self.kv.wait_message_box()
        self.assertIn("config.txt", "".join(box["statics"]))
        self.kv.close_message_box(box)
        self.assertEqual(self.kv.config(), FIXTURE)
        self.assertTrue(self.kv.app.running())
        self.assertEqual(self.kv.text(), "不会保存")
        self.assertEqual(len(self.kv.items()), 3)
        self.assertEqual(sorted(os.listdir(self.kv.app.folder)), ["config.txt", "kvchat.exe"])


@requires_program
class Utf8PhraseFileTest(unittest.TestCase):
    def test_a_utf8_file_is_read_as_utf8_and_saved_in_utf8(self):
        kv = KvChat(b"\xef\xbb\xbf" + "你好\r\n😀 emoji\r\n".encode())
        try:
            self.assertEqual(kv.items(), ["1.你好", "2.😀 emoji"])
            kv.driver.set_text(kv.input_box, "再见")
            kv.keys(VK_CONTROL, vk_of("N"))
            expected = b"\xef\xbb\xbf" + "你好\r\n😀 emoji\r\n再见\r\n".encode()
            harness.wait_for_value(kv.config, expected, "config.txt")
        finally:
            kv.stop()


if __name__ == "__main__":
    unittest.main()
