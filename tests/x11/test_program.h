#pragma once
// The program's desktop and main window, started once for all the tests as the program starts
// them, in the display that tests/x11/run-under-xvfb made.
#include "app/qt/main_window.h"
#include "platform/x11/x11_desktop.h"

namespace kvchat::test {

struct TestProgram {
    x11::X11Desktop desktop;
    qt::MainWindow window;
    TestProgram();
    // The handler the window gives the hotkey, for tests that borrow the hotkey and give it back.
    void restoreHotKeyHandler();
    x11::WindowId windowId() const;
    // Puts the whole window on the screen, 100 pixels from its left edge, and waits until the
    // window manager has done so and Qt has heard of it.
    void placeWholeOnScreen();
};

TestProgram& program();

}  // namespace kvchat::test
