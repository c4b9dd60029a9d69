// The conversation between kvdrive and kvprobe.dll, the hook library that works from inside
// the target's thread (reads the menus Wine keeps per process, makes the thread take in its
// pending events): kvdrive hooks the target window's thread with WH_CALLWNDPROC, sends it the
// request message below, and the hook answers from inside the target's process with
// WM_COPYDATA to kvdrive's message window.
#pragma once

#include <windows.h>

namespace kvprobe {

// Registered message sent to the target window. wParam: the HWND that receives the answer;
// lParam: one of the request codes below.
inline constexpr wchar_t kRequestMessageName[] = L"KvProbe.Request.1";

// Name of the exported WH_CALLWNDPROC procedure in kvprobe.dll.
inline constexpr char kHookProcName[] = "KvProbeCallWndProc";

// Request codes. The answer's COPYDATASTRUCT::dwData repeats the code; lpData holds one JSON
// object in UTF-8, e.g. {"menu":[...]} or {"error":"..."}.
inline constexpr LPARAM kReadMenuBar = 1;
// Makes the thread take in the window-system events waiting for it now: {"ok":true}.
inline constexpr LPARAM kTakeInPendingEvents = 2;

}  // namespace kvprobe
