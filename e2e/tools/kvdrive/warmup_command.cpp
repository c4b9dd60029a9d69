// warmup: shows and paints, once, a window made of what the program's window is made of (a menu
// bar, a list and an edit, Chinese text in the UI fonts that the prefix maps to a CJK font),
// then destroys it. The first such window in a new Wine session reads the font files, builds
// the font caches and loads the control and menu code; paying for that here, before the first
// test case, keeps it out of the cases' own waits.
#include <string>
#include <vector>

#include "commands.h"

namespace kvdrive {
namespace {

constexpr wchar_t kClassName[] = L"KvDriveWarmUp";
constexpr wchar_t kChinese[] = L"大家好！集合，准备开团了 12.ab.cd";

HMENU WarmUpMenuBar() {
    const HMENU bar = CreateMenu();
    const HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING | MF_CHECKED, 1, L"窗口置于顶层\tF5");
    AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(popup, MF_STRING, 2, L"退出&1\tCtrl+Q");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"菜单(&M)");
    AppendMenuW(bar, MF_STRING, 3, L"帮助(&H)");
    return bar;
}

// Measures the text in a font, so that the font's file is opened and its glyphs are rendered.
void MeasureIn(HDC dc, HFONT font) {
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, kChinese, static_cast<int>(wcslen(kChinese)), &size);
    TextOutW(dc, 0, 0, kChinese, static_cast<int>(wcslen(kChinese)));
    SelectObject(dc, old);
}

JsonObject WarmUp(Args&) {
    const ULONGLONG started = GetTickCount64();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = instance;
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    const HWND window = CreateWindowExW(0, kClassName, kChinese, WS_OVERLAPPED | WS_CAPTION, 0, 0,
                                        480, 360, nullptr, WarmUpMenuBar(), instance, nullptr);
    if (!window) return LastErrorAnswer("CreateWindowExW");
    const HFONT song = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                   0, 0, 0, L"宋体");
    const HWND edit =
        CreateWindowExW(0, L"EDIT", kChinese, WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 8,
                        8, 440, 80, window, nullptr, instance, nullptr);
    const HWND list = CreateWindowExW(0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 8,
                                      96, 440, 180, window, nullptr, instance, nullptr);
    for (HWND control : {edit, list}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(song), FALSE);
    }
    for (int item = 0; item < 20; ++item) {
        const std::wstring text = std::to_wstring(item + 1) + L"." + kChinese;
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Shown without taking the keyboard from anybody; painted with its children now.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const HDC dc = GetDC(window);
    MeasureIn(dc, song);
    MeasureIn(dc, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    ReleaseDC(window, dc);
    DestroyWindow(window);  // its menu and controls with it
    DeleteObject(song);
    UnregisterClassW(kClassName, instance);
    return JsonObject()
        .Add("ok", true)
        .Add("ms", static_cast<uint64_t>(GetTickCount64() - started));
}

}  // namespace

const std::vector<Command>& WarmUpCommands() {
    static const std::vector<Command> commands = {
        {"warmup", "", WarmUp},
    };
    return commands;
}

}  // namespace kvdrive
