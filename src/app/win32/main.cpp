// The program: one window, and its message loop.
#include <windows.h>

#include "app/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    kvchat::win32::MainWindow window(instance);
    if (!window.create(showCommand)) return 1;
    return window.run();
}
