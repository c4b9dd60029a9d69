// The X11 layer's tests run in one Qt application, like the program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QWindow>
#include <memory>

#include "app/texts.h"
#include "platform/x11/x11_windows.h"
#include "test_program.h"
#include "x11_support.h"

namespace kvchat::test {

TestProgram::TestProgram()
    : desktop(x11::openDisplay(), std::u16string(kAppTitle)), window(desktop) {}

void TestProgram::restoreHotKeyHandler() {
    desktop.setHotKeyHandler([this] { window.handle([this] { window.form().onHotKey(); }); });
}

x11::WindowId TestProgram::windowId() const {
    return desktop.windowId();
}

std::unique_ptr<TestProgram> started;

void TestProgram::placeWholeOnScreen() {
    const double twipsPerPixel = 1440.0 / desktop.dpi();
    desktop.setWindowLeftTwips(100 * twipsPerPixel);
    OtherClient client;
    waitUntil([&] {
        const Box box = frameBox(client.display(), windowId());
        return box.left == 100 && box.width * twipsPerPixel == desktop.windowWidthTwips() &&
               desktop.windowLeftTwips() == 100 * twipsPerPixel;
    });
}

TestProgram& program() {
    if (!started) {
        started = std::make_unique<TestProgram>();
        if (!started->window.start()) std::abort();
        // The tests measure the window as framed: wait until the window manager has told Qt
        // its frame, as it has long done when a player first docks the window.
        waitUntil([] { return started->window.windowHandle()->frameMargins() != QMargins(); });
    }
    return *started;
}

}  // namespace kvchat::test

int main(int argc, char** argv) {
    // As the program sets them for itself (src/app/qt/main.cpp).
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    kvchat::test::started.reset();  // while Qt is still there
    return status;
}
