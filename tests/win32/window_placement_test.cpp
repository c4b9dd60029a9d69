// The window's position in twips through the Desktop port, at the window's real DPI: the docking
// positions must read back as the position they stand for, or the toggles would misjudge
// whether the window is retracted.
#include <gtest/gtest.h>

#include <cmath>

#include "docking/docking.h"
#include "platform/win32/win32_desktop.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

class WindowPlacement : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.handle());
        desktop.attach(window.handle());
        dpi = static_cast<int>(GetDpiForWindow(window.handle()));
        twipsPerPixel = 1440.0 / dpi;
        RecordProperty("dpi", dpi);
        RecordProperty("screen_pixels", GetSystemMetrics(SM_CXSCREEN));
    }

    RECT rect() const {
        RECT r{};
        GetWindowRect(window.handle(), &r);
        return r;
    }

    // About the size of the main window, somewhere on the screen.
    test::TestWindow window{L"KvChatTestWindow", DefWindowProcW, {300, 120, 922, 820}};
    Win32Desktop desktop{u""};
    int dpi = 96;
    double twipsPerPixel = 15;
};

TEST_F(WindowPlacement, ScreenAndWindowSizesAreInTwipsAtTheWindowsDpi) {
    const RECT r = rect();
    EXPECT_DOUBLE_EQ(desktop.screenWidthTwips(), GetSystemMetrics(SM_CXSCREEN) * twipsPerPixel);
    EXPECT_DOUBLE_EQ(desktop.windowWidthTwips(), (r.right - r.left) * twipsPerPixel);
    EXPECT_DOUBLE_EQ(desktop.windowLeftTwips(), r.left * twipsPerPixel);
}

TEST_F(WindowPlacement, DockingPositionsReadBackAsWhatTheyStandFor) {
    const std::int32_t screen = wholeScreenTwips(desktop.screenWidthTwips());
    const double width = desktop.windowWidthTwips();
    struct Case {
        const char* what;
        double left;
        bool retracted;
    };
    const Case cases[] = {
        {"retract", retractPosition(screen), true},
        {"park", parkPosition(screen), false},
        {"pop out", popOutPosition(screen, width), false},
        {"opening position", 10680 - 4 * twipsPerPixel, false},
    };
    const RECT before = rect();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.what << " at " << c.left << " twips, " << dpi << " dpi");
        desktop.setWindowLeftTwips(c.left);

        const double left = desktop.windowLeftTwips();
        EXPECT_NEAR(left, c.left, twipsPerPixel) << "within a pixel of the request";
        const double pixels = c.left / twipsPerPixel;
        if (std::abs(pixels - std::round(pixels)) < 1e-9) {
            EXPECT_DOUBLE_EQ(left, c.left) << "a whole pixel: exactly";
        }
        EXPECT_EQ(isRetracted(left, screen), c.retracted);
        const RECT after = rect();
        EXPECT_EQ(after.top, before.top) << "moves sideways only";
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    }
}

// The left edge in whole pixels reads back exactly: where the docking positions are whole
// pixels (the retract position at 96, 120 and 144 dpi), what is written is what is read.
TEST_F(WindowPlacement, WholePixelPositionsReadBackExactly) {
    for (int pixels : {0, 1, 712, GetSystemMetrics(SM_CXSCREEN) - 20}) {
        const double twips = pixels * twipsPerPixel;
        desktop.setWindowLeftTwips(twips);
        EXPECT_EQ(rect().left, pixels);
        EXPECT_DOUBLE_EQ(desktop.windowLeftTwips(), twips);
    }
}

}  // namespace
}  // namespace kvchat::win32
