"""The window at 144 dpi (Xft.dpi 144, Qt's logical dpi), in a session of its own: the design
in twips becomes half as many pixels again, and the docking positions follow the real dpi
(10 twips per pixel: retracted at 1890, parked at 1880, popped out 30 px past the edge)."""

from __future__ import annotations

import unittest

import xsession
from program import PARK_TWIPS, RETRACT_TWIPS, KvChat, dock_left, requires_program
from test_docking import POINTER_AWAY, STRIP_INSET_X, STRIP_INSET_Y, popped_out_left
from test_window import assert_layout, png_size

DPI = 144


@requires_program
class HighDpiTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = xsession.Session(dpi=DPI)
        cls.session.move(*POINTER_AWAY)
        cls.kv = KvChat(session=cls.session)
        cls.opening_widgets = cls.kv.call("widgets")["widgets"]
        cls.opening = cls.kv.frame()
        cls.shot = cls.session.screenshot(cls.session.dir / "window-144dpi.png", crop=cls.opening)

    @classmethod
    def tearDownClass(cls):
        cls.kv.stop()
        cls.session.close()

    def test_every_control_is_in_place_at_the_real_dpi(self):
        self.assertEqual(self.kv.call("ping")["logicalDpi"], DPI)
        assert_layout(self, self.opening_widgets, DPI)
        frame = self.opening
        width = min(frame["right"], xsession.SCREEN_WIDTH) - max(frame["left"], 0)
        height = min(frame["top"] + frame["height"], xsession.SCREEN_HEIGHT) - max(frame["top"], 0)
        self.assertEqual(png_size(self.shot), (width, height), "the part on the display")

    def test_docking_positions_follow_the_dpi(self):
        strip = self.kv.widget("edgeStrip")["rect"]
        self.session.move(strip["x"] + STRIP_INSET_X, strip["y"] + STRIP_INSET_Y)
        retracted = round(dock_left(RETRACT_TWIPS, DPI))
        self.kv.wait_left(retracted)
        self.session.move(*POINTER_AWAY)
        self.session.move(retracted + STRIP_INSET_X, strip["y"] + STRIP_INSET_Y)
        self.kv.wait_left(popped_out_left(self.kv.full_width, DPI))
        self.kv.activate()
        self.session.key("alt+F4")
        parked = self.kv.wait_left(round(dock_left(PARK_TWIPS, DPI)))
        self.assertLessEqual(abs(parked["right"] - xsession.SCREEN_WIDTH), 1, parked)


if __name__ == "__main__":
    unittest.main()
