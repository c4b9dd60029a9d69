"""First contact with the program: it starts from a fresh folder and shows its window.

Skipped until the program is built (build/win64/src/app/win32/kvchat.exe or $KVCHAT_APP).
"""

from __future__ import annotations

import unittest

import harness

TITLE = "《KESTRELVORN》聊天输入工具"


@harness.skip_unless_app
class AppStartTest(unittest.TestCase):
    def test_window_opens_topmost_with_its_menu_bar(self):
        app = harness.start_app(harness.app_exe())
        try:
            window = app.wait_window(TITLE)
            driver = harness.driver()
            info = driver.info(window["hwnd"])
            self.assertTrue(info["caption"].startswith(TITLE), info["caption"])
            self.assertTrue(info["topmost"])
            self.assertEqual(harness.menu_find(driver.menu(window["hwnd"]), "菜单")["text"],
                             "菜单(&M)")
        finally:
            app.stop()


if __name__ == "__main__":
    unittest.main()
