// The program: one window, and its message loop. One copy runs per user session; a second start
// brings the running window forward and ends.
#include <windows.h>

#include <string>

#include "app/texts.h"
#include "app/win32/main_window.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/win32_util.h"

namespace {
constexpr wchar_t kInstanceName[] = L"Local\\KvChat.SingleInstance";
constexpr DWORD kHandOverTimeoutMs = 5000;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using kvchat::win32::MainWindow;
    using kvchat::win32::SingleInstance;
    SingleInstance single(kInstanceName);
    if (!single.first()) {
        switch (single.handOver(MainWindow::kClassName, MainWindow::secondStartMessage(),
                                MainWindow::kSecondStartAnswer, kHandOverTimeoutMs)) {
            case SingleInstance::Handover::Handed:
                return 0;
            case SingleInstance::Handover::NoAnswer: {
                const std::wstring title = kvchat::win32::wide(kvchat::kAppTitle);
                MessageBoxW(nullptr, L"本工具已经在运行，但它的窗口没有响应。请稍后再试。",
                            title.c_str(), MB_OK);
                return 1;
            }
            case SingleInstance::Handover::TookOver:
                break;
        }
    }
    MainWindow window(instance);
    if (!window.create(showCommand)) return 1;
    return window.run();
}
