// The docking positions in pixels at the screen's DPI, as the window manager really places the
// window: a position that would put part of the window past the right edge narrows the window
// to what shows, and the full window is reported at that left edge.
#include "docking/docking.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "test_program.h"
#include "x11_support.h"

namespace kvchat::test {
namespace {

class Docking : public ::testing::Test {
  protected:
    void SetUp() override {
        dpi = desktop.dpi();
        RecordProperty("dpi", dpi);
        screenPixels = QGuiApplication::primaryScreen()->geometry().width();
        fullWidth = static_cast<int>(std::lround(desktop.windowWidthTwips() * dpi / 1440));
        program().placeWholeOnScreen();
    }
    void TearDown() override { program().placeWholeOnScreen(); }

    // Waits until the window manager has put the window where asked, and Qt has heard of it
    // (the program reads the window back the next time the player docks it, long after).
    Box waitForPlace(int left, int width) {
        Box box;
        waitUntil([&] {
            box = frameBox(client.display(), program().windowId());
            return box.left == left && box.width == width &&
                   desktop.windowLeftTwips() == left * 1440.0 / dpi;
        });
        return box;
    }

    x11::X11Desktop& desktop = program().desktop;
    OtherClient client;
    int dpi = 96;
    int screenPixels = 0;
    int fullWidth = 0;
};

TEST_F(Docking, ScreenAndWindowAreMeasuredInTwipsAtTheScreensDpi) {
    const double twipsPerPixel = 1440.0 / dpi;
    EXPECT_DOUBLE_EQ(desktop.screenWidthTwips(), screenPixels * twipsPerPixel);
    EXPECT_DOUBLE_EQ(desktop.windowWidthTwips(), fullWidth * twipsPerPixel);
    const Box box = frameBox(client.display(), program().windowId());
    EXPECT_DOUBLE_EQ(desktop.windowLeftTwips(), box.left * twipsPerPixel);
}

TEST_F(Docking, EachPositionIsWhereTheRulesPutItAndReadsBack) {
    const std::int32_t screen = wholeScreenTwips(desktop.screenWidthTwips());
    const double width = desktop.windowWidthTwips();
    const double twipsPerPixel = 1440.0 / dpi;
    struct Case {
        const char* what;
        double left;
        bool retracted;
    };
    const Case cases[] = {
        {"retract", retractPosition(screen), true},
        {"park", parkPosition(screen), false},
        {"pop out", popOutPosition(screen, width), false},
        {"retract again", retractPosition(screen), true},
        {"opening position", 10680 - 4 * twipsPerPixel, false},
    };
    const int top = frameBox(client.display(), program().windowId()).top;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.what << " at " << c.left << " twips, " << dpi << " dpi");
        desktop.setWindowLeftTwips(c.left);
        const int left = static_cast<int>(std::ceil(c.left / twipsPerPixel - 1e-6));
        const int shows = std::min(fullWidth, screenPixels - left);
        const Box box = waitForPlace(left, shows);
        EXPECT_EQ(box.left, left) << "the window manager left the window where it was put";
        EXPECT_EQ(box.width, shows) << "the part that shows, and all of it when it fits";
        EXPECT_EQ(box.top, top) << "moves sideways only";

        EXPECT_DOUBLE_EQ(desktop.windowLeftTwips(), left * twipsPerPixel);
        EXPECT_DOUBLE_EQ(desktop.windowWidthTwips(), width) << "the full window is reported";
        EXPECT_EQ(isRetracted(desktop.windowLeftTwips(), screen), c.retracted);
    }
}

TEST_F(Docking, TheStripsAreTheDesignedTwipsInPixels) {
    const std::int32_t screen = wholeScreenTwips(desktop.screenWidthTwips());
    desktop.setWindowLeftTwips(retractPosition(screen));
    const int retracted = 300 * dpi / 1440;  // 20 px at 96 dpi, 30 at 144
    EXPECT_EQ(waitForPlace(screenPixels - retracted, retracted).width, retracted);
    desktop.setWindowLeftTwips(parkPosition(screen));
    const int parkedLeft = static_cast<int>(std::ceil((screen - 400) * dpi / 1440.0));
    const int parked = screenPixels - parkedLeft;  // 26 px at 96 dpi, 40 at 144
    EXPECT_EQ(waitForPlace(parkedLeft, parked).width, parked);
}

}  // namespace
}  // namespace kvchat::test
