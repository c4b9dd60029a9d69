// Commands that find windows and read or change their state from outside the process.
#include <string>
#include <vector>

#include "commands.h"

namespace kvdrive {
namespace {

constexpr DWORD kPollIntervalMs = 20;

std::vector<HWND> VisibleTopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND hwnd, LPARAM list) -> BOOL {
            if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND FindTitleContaining(const std::u16string& part, DWORD pid) {
    for (HWND hwnd : VisibleTopLevelWindows()) {
        if (pid != 0 && WindowProcessId(hwnd) != pid) continue;
        if (WindowCaption(hwnd).find(part) != std::u16string::npos) return hwnd;
    }
    return nullptr;
}

// The X window that Wine's X11 driver made for a top-level window (0 elsewhere, as on Windows):
// the tests compare it with X's input focus.
int64_t X11Window(HWND hwnd) {
    return static_cast<int64_t>(
        reinterpret_cast<uintptr_t>(GetPropW(hwnd, L"__wine_x11_whole_window")));
}

JsonObject WindowSummary(HWND hwnd) {
    JsonObject json;
    json.Add("hwnd", HandleNumber(hwnd))
        .Add("pid", WindowProcessId(hwnd))
        .Add("class", ClassName(hwnd))
        .Add("title", WindowCaption(hwnd))
        .Add("x11_window", X11Window(hwnd));
    return json;
}

// find <hex title part> <timeout_ms> [pid]
JsonObject Find(Args& args) {
    const std::u16string part = args.Text(0);
    const int64_t timeout = args.IntOr(1, 0);
    const auto pid = static_cast<DWORD>(args.IntOr(2, 0));
    if (!args.ok()) return args.BadArguments();
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(std::max<int64_t>(timeout, 0));
    for (;;) {
        if (HWND hwnd = FindTitleContaining(part, pid)) return WindowSummary(hwnd);
        if (GetTickCount64() >= deadline) return ErrorAnswer("no window with that title");
        Sleep(kPollIntervalMs);
    }
}

// windows [pid]: every visible top-level window, top of the z-order first.
JsonObject Windows(Args& args) {
    const auto pid = static_cast<DWORD>(args.IntOr(0, 0));
    if (!args.ok()) return args.BadArguments();
    JsonArray list;
    for (HWND hwnd : VisibleTopLevelWindows()) {
        if (pid == 0 || WindowProcessId(hwnd) == pid) list.Push(WindowSummary(hwnd));
    }
    return JsonObject().Add("windows", list);
}

RECT ClientRectOnScreen(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

UINT WindowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto get_dpi =
        ProcAddress<GetDpiForWindowFn>(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    return get_dpi ? get_dpi(hwnd) : 0;
}

// info <hwnd>
JsonObject Info(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    RECT window{};
    GetWindowRect(hwnd, &window);
    DWORD pid = 0;
    const DWORD tid = GetWindowThreadProcessId(hwnd, &pid);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const bool have_gui = GetGUIThreadInfo(tid, &gui);
    const auto exstyle = static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    JsonObject json;
    json.Add("hwnd", HandleNumber(hwnd))
        .Add("caption", WindowCaption(hwnd))
        .Add("class", ClassName(hwnd))
        .Add("pid", pid)
        .Add("tid", tid)
        .Add("rect", RectJson(window))
        .Add("client", RectJson(ClientRectOnScreen(hwnd)))
        .Add("style", static_cast<uint32_t>(GetWindowLongPtrW(hwnd, GWL_STYLE)))
        .Add("exstyle", exstyle)
        .Add("topmost", (exstyle & WS_EX_TOPMOST) != 0)
        .Add("visible", IsWindowVisible(hwnd) != FALSE)
        .Add("enabled", IsWindowEnabled(hwnd) != FALSE)
        .Add("iconic", IsIconic(hwnd) != FALSE)
        .Add("foreground", HandleNumber(GetForegroundWindow()))
        .Add("active", HandleNumber(have_gui ? gui.hwndActive : nullptr))
        .Add("focus", HandleNumber(have_gui ? gui.hwndFocus : nullptr))
        .Add("capture", HandleNumber(have_gui ? gui.hwndCapture : nullptr))
        .Add("menu_mode", have_gui && (gui.flags & GUI_INMENUMODE) != 0)
        .Add("popup_menu", have_gui && (gui.flags & GUI_POPUPMENUMODE) != 0)
        .Add("dpi", WindowDpi(hwnd))
        .Add("x11_window", X11Window(hwnd));
    return json;
}

RECT RectInParentClient(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

JsonObject ChildJson(HWND child) {
    JsonObject json;
    json.Add("hwnd", HandleNumber(child))
        .Add("class", ClassName(child))
        .Add("id", static_cast<int64_t>(GetWindowLongPtrW(child, GWLP_ID)))
        .Add("rect", RectJson(RectInParentClient(child)))
        .Add("text", WindowTextByMessage(child))
        .Add("style", static_cast<uint32_t>(GetWindowLongPtrW(child, GWL_STYLE)))
        .Add("exstyle", static_cast<uint32_t>(GetWindowLongPtrW(child, GWL_EXSTYLE)))
        .Add("visible", IsWindowVisible(child) != FALSE)
        .Add("enabled", IsWindowEnabled(child) != FALSE);
    return json;
}

// children <hwnd>: direct children, top of the z-order first.
JsonObject Children(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    JsonArray list;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        list.Push(ChildJson(child));
    }
    return JsonObject().Add("children", list);
}

LRESULT SendOrFail(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool& ok) {
    DWORD_PTR result = 0;
    ok = SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_NORMAL, kMessageTimeoutMs,
                             &result) != 0;
    return static_cast<LRESULT>(result);
}

std::u16string ListItemText(HWND list, int index, bool& ok) {
    const LRESULT length = SendOrFail(list, LB_GETTEXTLEN, index, 0, ok);
    if (!ok || length == LB_ERR) return {};
    std::u16string text(length + 1, u'\0');
    const LRESULT copied =
        SendOrFail(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()), ok);
    text.resize(copied == LB_ERR ? 0 : std::min<LRESULT>(copied, length));
    return text;
}

// list <hwnd>: a LISTBOX's items, selection and item rectangles (listbox client coordinates).
JsonObject List(Args& args) {
    const HWND list = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(list)) return ErrorAnswer("no such window");
    bool ok = true;
    const LRESULT count = SendOrFail(list, LB_GETCOUNT, 0, 0, ok);
    if (!ok || count == LB_ERR) return ErrorAnswer("LB_GETCOUNT failed");
    JsonArray items;
    for (int index = 0; index < count && ok; ++index) {
        RECT rect{};
        const std::u16string text = ListItemText(list, index, ok);
        SendOrFail(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect), ok);
        items.Push(JsonObject().Add("text", text).Add("rect", RectJson(rect)));
    }
    if (!ok) return ErrorAnswer("listbox did not answer");
    const LRESULT selection = SendOrFail(list, LB_GETCURSEL, 0, 0, ok);
    const LRESULT top = SendOrFail(list, LB_GETTOPINDEX, 0, 0, ok);
    JsonObject json;
    json.Add("count", static_cast<int64_t>(count))
        .Add("selection", static_cast<int64_t>(selection))
        .Add("top", static_cast<int64_t>(top))
        .Add("items", items);
    return json;
}

// foreground
JsonObject Foreground(Args&) {
    const HWND hwnd = GetForegroundWindow();
    if (!hwnd) return JsonObject().Add("hwnd", 0).Add("title", u"").Add("pid", 0);
    return WindowSummary(hwnd);
}

// activate <hwnd> [timeout_ms]: plain SetForegroundWindow, as a click on a task bar button
// would do. Under Wine another process's window comes forward asynchronously, so this waits
// (default 1000 ms) until it is the foreground window.
JsonObject Activate(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const int64_t timeout = args.IntOr(1, 1000);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    const bool called = SetForegroundWindow(hwnd) != FALSE;
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(std::max<int64_t>(timeout, 0));
    while (GetForegroundWindow() != hwnd && GetTickCount64() < deadline) Sleep(kPollIntervalMs);
    const HWND foreground = GetForegroundWindow();
    return JsonObject()
        .Add("ok", called && foreground == hwnd)
        .Add("foreground", HandleNumber(foreground));
}

// post <hwnd> <msg> <wparam> <lparam>
JsonObject Post(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const auto message = static_cast<UINT>(args.Int(1));
    const auto wparam = static_cast<WPARAM>(args.IntOr(2, 0));
    const auto lparam = static_cast<LPARAM>(args.IntOr(3, 0));
    if (!args.ok()) return args.BadArguments();
    if (!PostMessageW(hwnd, message, wparam, lparam)) return LastErrorAnswer("PostMessageW");
    return JsonObject().Add("ok", true);
}

// send <hwnd> <msg> <wparam> <lparam>: SendMessageTimeout with numeric parameters only.
JsonObject Send(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const auto message = static_cast<UINT>(args.Int(1));
    const auto wparam = static_cast<WPARAM>(args.IntOr(2, 0));
    const auto lparam = static_cast<LPARAM>(args.IntOr(3, 0));
    if (!args.ok()) return args.BadArguments();
    bool ok = true;
    const LRESULT result = SendOrFail(hwnd, message, wparam, lparam, ok);
    if (!ok) return LastErrorAnswer("SendMessageTimeoutW");
    return JsonObject().Add("ok", true).Add("result", static_cast<int64_t>(result));
}

// settext <hwnd> <hex>
JsonObject SetText(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const std::u16string text = args.TextOr(1, u"");
    if (!args.ok()) return args.BadArguments();
    bool ok = true;
    const LRESULT result =
        SendOrFail(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), ok);
    if (!ok) return LastErrorAnswer("WM_SETTEXT");
    return JsonObject().Add("ok", result != 0);
}

// gettext <hwnd>: WM_GETTEXT (the whole text of an EDIT, for example).
JsonObject GetText(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    return JsonObject().Add("text", WindowTextByMessage(hwnd));
}

// select <hwnd> <index>: LB_SETCURSEL (no LBN_SELCHANGE is sent, as with any program call).
JsonObject Select(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const int64_t index = args.Int(1);
    if (!args.ok()) return args.BadArguments();
    bool ok = true;
    const LRESULT result = SendOrFail(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0, ok);
    if (!ok) return LastErrorAnswer("LB_SETCURSEL");
    return JsonObject()
        .Add("ok", result != LB_ERR || index == -1)
        .Add("result", static_cast<int64_t>(result));
}

// move <hwnd> <x> <y>: screen position of the window's top-left corner; size and z-order kept.
JsonObject Move(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    const auto x = static_cast<int>(args.Int(1));
    const auto y = static_cast<int>(args.Int(2));
    if (!args.ok()) return args.BadArguments();
    if (!SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        return LastErrorAnswer("SetWindowPos");
    }
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return JsonObject().Add("ok", true).Add("rect", RectJson(rect));
}

JsonObject DialogJson(HWND dialog) {
    JsonArray statics;
    JsonArray buttons;
    JsonArray controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::u16string cls = ClassName(child);
        const std::u16string text = WindowTextByMessage(child);
        const auto id = static_cast<int64_t>(GetWindowLongPtrW(child, GWLP_ID));
        if (_wcsicmp(reinterpret_cast<const wchar_t*>(cls.c_str()), L"Static") == 0) {
            if (!text.empty()) statics.Push(text);
        } else if (_wcsicmp(reinterpret_cast<const wchar_t*>(cls.c_str()), L"Button") == 0) {
            buttons.Push(
                JsonObject().Add("hwnd", HandleNumber(child)).Add("id", id).Add("text", text));
        }
        controls.Push(ChildJson(child));
    }
    RECT rect{};
    GetWindowRect(dialog, &rect);
    JsonObject json;
    json.Add("hwnd", HandleNumber(dialog))
        .Add("title", WindowCaption(dialog))
        .Add("rect", RectJson(rect))
        .Add("statics", statics)
        .Add("buttons", buttons)
        .Add("controls", controls);
    return json;
}

// dialogs <pid>: visible top-level dialog boxes (#32770) of a process, e.g. message boxes.
JsonObject Dialogs(Args& args) {
    const auto pid = static_cast<DWORD>(args.Int(0));
    if (!args.ok()) return args.BadArguments();
    JsonArray list;
    for (HWND hwnd : VisibleTopLevelWindows()) {
        if (WindowProcessId(hwnd) == pid && ClassName(hwnd) == u"#32770")
            list.Push(DialogJson(hwnd));
    }
    return JsonObject().Add("dialogs", list);
}

// winat <x> <y>: the window under a screen point and its top-level window.
JsonObject WindowAt(Args& args) {
    const POINT point{static_cast<LONG>(args.Int(0)), static_cast<LONG>(args.Int(1))};
    if (!args.ok()) return args.BadArguments();
    const HWND hwnd = WindowFromPoint(point);
    JsonObject json;
    json.Add("hwnd", HandleNumber(hwnd))
        .Add("class", hwnd ? ClassName(hwnd) : u"")
        .Add("root", HandleNumber(hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr));
    return json;
}

}  // namespace

const std::vector<Command>& WindowCommands() {
    static const std::vector<Command> commands = {
        {"find", "<hex title part> <timeout_ms> [pid]", Find},
        {"windows", "[pid]", Windows},
        {"info", "<hwnd>", Info},
        {"children", "<hwnd>", Children},
        {"list", "<hwnd>", List},
        {"foreground", "", Foreground},
        {"activate", "<hwnd> [timeout_ms]", Activate},
        {"post", "<hwnd> <msg> <wparam> <lparam>", Post},
        {"send", "<hwnd> <msg> <wparam> <lparam>", Send},
        {"settext", "<hwnd> <hex>", SetText},
        {"gettext", "<hwnd>", GetText},
        {"select", "<hwnd> <index>", Select},
        {"move", "<hwnd> <x> <y>", Move},
        {"dialogs", "<pid>", Dialogs},
        {"winat", "<x> <y>", WindowAt},
    };
    return commands;
}

}  // namespace kvdrive
