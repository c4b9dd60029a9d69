#pragma once
// Module1: the window hook. It puts WindowProc in front of the main window's own procedure,
// so that the global hotkey's message can be caught, and registers the hotkey.
#include <windows.h>

#include <functional>

namespace kvchat::Module1 {

// Installs WindowProc on the window, then registers the hotkey (in that order, so that no
// hotkey message can arrive unseen).
void HookHotKey(HWND hWnd, int modifiers, int vk, int id);
// Restores the previous window procedure, then unregisters the hotkey.
void UnhookHotKey(HWND hWnd);
// Sees every message of the hooked window; runs the hotkey handler on the registered hotkey
// and passes every message, that one included, on to the previous procedure.
LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// What the hotkey does (the main window's toggle).
void SetHotKeyHandler(std::function<void()> handler);

}  // namespace kvchat::Module1
