// kvgame.exe <log file> [--no-alt-tab] [--hotkey] [--title <text>] [--top <y>]: a stand-in for
// the full-screen game that the chat tool sends to. It logs every key event of the system
// (low-level hook) and every key message that reached its own window, emulates the system's Alt+Tab
// (Wine has no task switcher) and a chat line: Enter opens it, Ctrl+V pastes the clipboard, Enter
// sends it, Escape cancels it. With --hotkey it also registers Ctrl+F1 (id 1), to play another
// program that holds it.
// --title and --top give a second stand-in (another program, say a browser) a name and a place
// of its own. Posting it WM_APP + 2 with wParam 0 or 1 turns its Alt+Tab emulation off or on.
//
// Log lines (UTF-8, one write per line):
//   <tick> ready hwnd=<n> pid=<n> alt_tab=<0|1> hook=<0|1>
//   <time> ll <vk> down|up scan=<n> injected=<0|1>    every key event on the system
//   <tick> activated fg=<0|1>                         the emulated Alt+Tab brought us forward
//   <time> msg <vk> down|up                           WM_(SYS)KEYDOWN/UP that reached the window
//   <tick> focus 1|0                                  the window got or lost the keyboard focus
//   <time> chat open | chat cancel | chat "<text>"   the chat line opened, dropped, or was sent
//   <time> paste "<text>" | paste-failed busy code=<n> | paste-failed no-text
//   <tick> hotkey-registered ok=<0|1> [code=<n>]      with --hotkey
//   <time> hotkey <id>                                WM_HOTKEY arrived
//   <tick> alt-tab on|off                             the emulation was switched
#include <windows.h>

#include <string>

#include "../common/clipboard.h"
#include "../common/text.h"

namespace {

constexpr wchar_t kTitle[] = L"KV Stand-in Game";
constexpr int kLeft = 0;
constexpr int kTop = 80;
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr UINT kActivateMessage = WM_APP + 1;
constexpr UINT kSwitchAltTabMessage = WM_APP + 2;

struct Game {
    HANDLE log = INVALID_HANDLE_VALUE;
    std::wstring title = kTitle;
    int top = kTop;
    HWND window = nullptr;
    HFONT font = nullptr;
    bool emulate_alt_tab = true;
    bool hold_hotkey = false;
    bool alt_down = false;
    bool swallowing_tab = false;
    bool chat_open = false;
    std::u16string chat_line;
    std::u16string last_sent;
    bool last_sent_valid = false;
};
Game g_game;

void LogLine(unsigned long time, const std::string& rest) {
    const std::string line = std::to_string(time) + " " + rest + "\n";
    DWORD written = 0;
    WriteFile(g_game.log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

bool IsAltKey(DWORD vk) {
    return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
}

// Returns true when the event is taken by the emulated task switcher, as Windows takes the Tab
// of Alt+Tab: the foreground program never sees it.
bool EmulateAltTab(const KBDLLHOOKSTRUCT& key, bool down) {
    if (IsAltKey(key.vkCode)) g_game.alt_down = down;
    if (key.vkCode != VK_TAB || !g_game.emulate_alt_tab) return false;
    if (down && (g_game.alt_down || (key.flags & LLKHF_ALTDOWN))) {
        g_game.swallowing_tab = true;
        // Activate from the message loop, not inside the hook: the sender waits for the hook.
        PostMessageW(g_game.window, kActivateMessage, 0, 0);
        return true;
    }
    if (!down && g_game.swallowing_tab) {
        g_game.swallowing_tab = false;
        return true;
    }
    return false;
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
        const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
        LogLine(key.time, "ll " + std::to_string(key.vkCode) + (down ? " down" : " up") +
                              " scan=" + std::to_string(key.scanCode) +
                              " injected=" + ((key.flags & LLKHF_INJECTED) ? "1" : "0"));
        if (EmulateAltTab(key, down)) return 1;
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

bool ReadClipboardText(std::u16string& text, std::string& failure) {
    if (!OpenClipboard(g_game.window)) {
        failure = "busy code=" + std::to_string(GetLastError());
        return false;
    }
    const auto clipboard_text = kvtools::OpenedClipboardText();
    CloseClipboard();
    if (!clipboard_text) {
        failure = "no-text";
        return false;
    }
    text = *clipboard_text;
    return true;
}

void Paste(unsigned long time) {
    std::u16string text;
    std::string failure;
    if (ReadClipboardText(text, failure)) {
        g_game.chat_line += text;
        LogLine(time, "paste " + kvtools::JsonString(text));
    } else {
        LogLine(time, "paste-failed " + failure);
    }
}

void OnEnter(unsigned long time) {
    if (!g_game.chat_open) {
        g_game.chat_open = true;
        g_game.chat_line.clear();
        LogLine(time, "chat open");
        return;
    }
    LogLine(time, "chat " + kvtools::JsonString(g_game.chat_line));
    g_game.last_sent = g_game.chat_line;
    g_game.last_sent_valid = true;
    g_game.chat_open = false;
    g_game.chat_line.clear();
}

void OnKeyDown(WPARAM vk, unsigned long time) {
    if (vk == VK_RETURN) {
        OnEnter(time);
    } else if (vk == 'V' && g_game.chat_open && GetKeyState(VK_CONTROL) < 0) {
        Paste(time);
    } else if (vk == VK_ESCAPE && g_game.chat_open) {
        g_game.chat_open = false;
        g_game.chat_line.clear();
        LogLine(time, "chat cancel");
    } else {
        return;
    }
    InvalidateRect(g_game.window, nullptr, TRUE);
}

void OnChar(WPARAM unit) {
    if (!g_game.chat_open || unit < 0x20 || unit == 0x7F) return;
    g_game.chat_line += static_cast<char16_t>(unit);
    InvalidateRect(g_game.window, nullptr, TRUE);
}

void DrawLine(HDC dc, int y, const std::u16string& text) {
    TextOutW(dc, 16, y, reinterpret_cast<const wchar_t*>(text.c_str()),
             static_cast<int>(text.size()));
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd, &paint);
    const HGDIOBJ old_font = SelectObject(dc, g_game.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 230, 230));
    DrawLine(dc, 16,
             g_game.emulate_alt_tab ? u"KV Stand-in Game (Alt+Tab emulated)"
                                    : u"KV Stand-in Game (no Alt+Tab)");
    DrawLine(dc, 60, g_game.chat_open ? u"Chat> " + g_game.chat_line + u"_" : u"Chat: closed");
    if (g_game.last_sent_valid) DrawLine(dc, 104, u"Sent: " + g_game.last_sent);
    SelectObject(dc, old_font);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto time = static_cast<unsigned long>(GetMessageTime());
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            LogLine(time, "msg " + std::to_string(wparam) + " down");
            if (message == WM_KEYDOWN) OnKeyDown(wparam, time);
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            LogLine(time, "msg " + std::to_string(wparam) + " up");
            break;
        case WM_CHAR:
            OnChar(wparam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            LogLine(GetTickCount(), message == WM_SETFOCUS ? "focus 1" : "focus 0");
            break;
        case WM_HOTKEY:
            LogLine(time, "hotkey " + std::to_string(wparam));
            return 0;
        case kActivateMessage: {
            SetForegroundWindow(hwnd);
            LogLine(GetTickCount(),
                    std::string("activated fg=") + (GetForegroundWindow() == hwnd ? "1" : "0"));
            return 0;
        }
        case kSwitchAltTabMessage:
            g_game.emulate_alt_tab = wparam != 0;
            LogLine(GetTickCount(), g_game.emulate_alt_tab ? "alt-tab on" : "alt-tab off");
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND CreateGameWindow(HINSTANCE instance) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = CreateSolidBrush(RGB(20, 40, 60));
    window_class.lpszClassName = L"KvStandInGame";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, window_class.lpszClassName, g_game.title.c_str(),
                           WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, kLeft, g_game.top, kWidth,
                           kHeight, nullptr, nullptr, instance, nullptr);
}

void RegisterCtrlF1() {
    constexpr int kHotkeyId = 1;
    if (RegisterHotKey(g_game.window, kHotkeyId, MOD_CONTROL, VK_F1)) {
        LogLine(GetTickCount(), "hotkey-registered ok=1");
    } else {
        LogLine(GetTickCount(), "hotkey-registered ok=0 code=" + std::to_string(GetLastError()));
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    for (int i = 2; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--no-alt-tab") g_game.emulate_alt_tab = false;
        if (arg == L"--hotkey") g_game.hold_hotkey = true;
        if (arg == L"--title" && i + 1 < argc) g_game.title = argv[++i];
        if (arg == L"--top" && i + 1 < argc) g_game.top = _wtoi(argv[++i]);
    }
    g_game.log = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_game.log == INVALID_HANDLE_VALUE) return 3;
    SetProcessDPIAware();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    g_game.font = CreateFontW(-22, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                              0, 0, L"Microsoft YaHei");
    g_game.window = CreateGameWindow(instance);
    if (!g_game.window) return 4;
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, instance, 0);
    ShowWindow(g_game.window, SW_SHOWNORMAL);
    UpdateWindow(g_game.window);
    LogLine(GetTickCount(),
            "ready hwnd=" + std::to_string(reinterpret_cast<intptr_t>(g_game.window)) +
                " pid=" + std::to_string(GetCurrentProcessId()) +
                " alt_tab=" + (g_game.emulate_alt_tab ? "1" : "0") + " hook=" + (hook ? "1" : "0"));
    if (g_game.hold_hotkey) RegisterCtrlF1();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (hook) UnhookWindowsHookEx(hook);
    CloseHandle(g_game.log);
    return 0;
}
