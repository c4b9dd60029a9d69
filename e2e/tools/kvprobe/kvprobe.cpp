// kvprobe.dll: loaded into the target process by a thread hook, it reads the window's menu bar
// in-process (Wine keeps menus per process, so another process cannot walk them) and sends the
// tree back to kvdrive as JSON; and it makes the target's thread take in its pending events.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "../common/json.h"
#include "../common/probe_protocol.h"

namespace {

using kvtools::JsonArray;
using kvtools::JsonObject;

constexpr int kMaxMenuDepth = 8;

std::u16string ItemText(HMENU menu, UINT position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info) || info.cch == 0) return {};
    std::vector<wchar_t> buffer(info.cch + 1);
    info.dwTypeData = buffer.data();
    info.cch = static_cast<UINT>(buffer.size());
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), info.cch);
}

// Screen rectangle of an item that is on screen: menu bar items always, popup items while their
// menu is open. nullopt otherwise.
std::optional<RECT> ItemRect(HWND owner, HMENU menu, int position) {
    RECT rect{};
    if (!GetMenuItemRect(owner, menu, position, &rect) || IsRectEmpty(&rect)) return std::nullopt;
    return rect;
}

JsonObject RectJson(const RECT& rect) {
    JsonObject json;
    json.Add("left", rect.left)
        .Add("top", rect.top)
        .Add("right", rect.right)
        .Add("bottom", rect.bottom);
    return json;
}

JsonArray ReadMenu(HWND owner, HMENU menu, int depth) {
    JsonArray items;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, position, TRUE, &info)) continue;
        JsonObject item;
        item.Add("text", ItemText(menu, position))
            .Add("id", static_cast<uint32_t>(info.wID))
            .Add("checked", (info.fState & MFS_CHECKED) != 0)
            .Add("disabled", (info.fState & (MFS_DISABLED | MFS_GRAYED)) != 0)
            .Add("default", (info.fState & MFS_DEFAULT) != 0)
            .Add("separator", (info.fType & MFT_SEPARATOR) != 0)
            .Add("radio", (info.fType & MFT_RADIOCHECK) != 0);
        if (const auto rect = ItemRect(owner, menu, position)) item.Add("rect", RectJson(*rect));
        if (info.hSubMenu && depth < kMaxMenuDepth) {
            item.Add("items", ReadMenu(nullptr, info.hSubMenu, depth + 1));
        }
        items.Push(item);
    }
    return items;
}

std::string MenuBarAnswer(HWND target) {
    const HMENU bar = GetMenu(target);
    if (!bar || !IsMenu(bar)) return kvtools::ErrorAnswer("window has no menu bar").Str();
    JsonObject answer;
    answer.Add("menu", ReadMenu(target, bar, 0));
    return answer.Str();
}

// Wine's X11 driver reads a thread's X events (a FocusIn, and the key state X reports after it)
// and sends its queued requests (a focus change) only when the thread looks for messages and
// finds none. A peek for a message that is never posted does exactly that, now.
std::string TakeInPendingEvents() {
    static const UINT never_posted = RegisterWindowMessageW(L"KvProbe.NeverPosted");
    MSG message;
    PeekMessageW(&message, nullptr, never_posted, never_posted, PM_NOREMOVE);
    return JsonObject().Add("ok", true).Str();
}

std::string Answer(HWND target, LPARAM request) {
    switch (request) {
        case kvprobe::kReadMenuBar:
            return MenuBarAnswer(target);
        case kvprobe::kTakeInPendingEvents:
            return TakeInPendingEvents();
        default:
            return kvtools::ErrorAnswer("unknown probe request").Str();
    }
}

void Reply(HWND target, HWND reply_to, LPARAM request) {
    std::string json = Answer(target, request);
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(request);
    data.cbData = static_cast<DWORD>(json.size());
    data.lpData = json.data();
    DWORD_PTR result = 0;
    SendMessageTimeoutW(reply_to, WM_COPYDATA, reinterpret_cast<WPARAM>(target),
                        reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 5000, &result);
}

UINT RequestMessage() {
    static const UINT message = RegisterWindowMessageW(kvprobe::kRequestMessageName);
    return message;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    KvProbeCallWndProc(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (call->message == RequestMessage() && call->message != 0) {
            Reply(call->hwnd, reinterpret_cast<HWND>(call->wParam), call->lParam);
        }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}
