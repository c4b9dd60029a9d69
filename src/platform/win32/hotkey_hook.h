#pragma once
// The window hook of the global hotkey: puts windowProc in front of the main window's own
// procedure, so that the hotkey's message can be caught, and registers the hotkey.
#include <windows.h>

#include <functional>

namespace kvchat::hotkey_hook {

// Installs windowProc on the window, then registers the hotkey (in that order, so that no
// hotkey message can arrive unseen).
void install(HWND window, int modifiers, int virtualKey, int id);
// Restores the previous window procedure, then unregisters the hotkey.
void remove(HWND window);
// Sees every message of the hooked window; runs the hotkey handler on the registered hotkey
// and passes every message, that one included, on to the previous procedure.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the hotkey does (the main window's toggle).
void setHandler(std::function<void()> handler);

}  // namespace kvchat::hotkey_hook
