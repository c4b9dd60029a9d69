#include "platform/win32/hotkey_hook.h"

#include "platform/hotkey.h"
#include "platform/win32/win32_util.h"

namespace kvchat::hotkey_hook {

namespace {
WNDPROC previousProc = nullptr;  // the procedure the window had before windowProc
HotKeyRegistration registered;   // id, modifiers and key of the registered hotkey
std::function<void()> onHotKey;
}  // namespace

void setHandler(std::function<void()> handler) {
    onHotKey = std::move(handler);
}

void install(HWND window, int modifiers, int virtualKey, int id) {
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProc)));
    if (!previousProc) win32::logFailure(L"SetWindowLongPtrW");
    registered = {id, modifiers, virtualKey};
    if (!RegisterHotKey(window, id, static_cast<UINT>(modifiers), static_cast<UINT>(virtualKey))) {
        win32::logFailure(L"RegisterHotKey");  // taken by another program: run without it
    }
}

void remove(HWND window) {
    if (previousProc) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
        previousProc = nullptr;
    }
    UnregisterHotKey(window, registered.id);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isHotKeyMessage(message, wParam, lParam, registered) && onHotKey) onHotKey();
    if (!previousProc) return DefWindowProcW(window, message, wParam, lParam);
    return CallWindowProcW(previousProc, window, message, wParam, lParam);
}

}  // namespace kvchat::hotkey_hook
