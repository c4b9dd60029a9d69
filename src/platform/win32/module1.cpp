#include "platform/win32/module1.h"

#include "platform/hotkey.h"
#include "platform/win32/win32_util.h"

namespace kvchat::Module1 {

namespace {
WNDPROC PrevWndProc = nullptr;  // the procedure the window had before WindowProc
HotKeyRegistration HotKey;      // id, modifiers and key of the registered hotkey
std::function<void()> OnHotKey;
}  // namespace

void SetHotKeyHandler(std::function<void()> handler) {
    OnHotKey = std::move(handler);
}

void HookHotKey(HWND hWnd, int modifiers, int vk, int id) {
    PrevWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
    if (!PrevWndProc) win32::logFailure(L"SetWindowLongPtrW");
    HotKey = {id, modifiers, vk};
    if (!RegisterHotKey(hWnd, id, static_cast<UINT>(modifiers), static_cast<UINT>(vk))) {
        win32::logFailure(L"RegisterHotKey");  // taken by another program: run without it
    }
}

void UnhookHotKey(HWND hWnd) {
    if (PrevWndProc) {
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PrevWndProc));
        PrevWndProc = nullptr;
    }
    UnregisterHotKey(hWnd, HotKey.id);
}

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (isHotKeyMessage(message, wParam, lParam, HotKey) && OnHotKey) OnHotKey();
    if (!PrevWndProc) return DefWindowProcW(hWnd, message, wParam, lParam);
    return CallWindowProcW(PrevWndProc, hWnd, message, wParam, lParam);
}

}  // namespace kvchat::Module1
