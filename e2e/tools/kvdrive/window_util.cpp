#include "commands.h"

namespace kvdrive {

JsonObject RectJson(const RECT& rect) {
    JsonObject json;
    json.Add("left", rect.left)
        .Add("top", rect.top)
        .Add("right", rect.right)
        .Add("bottom", rect.bottom)
        .Add("width", rect.right - rect.left)
        .Add("height", rect.bottom - rect.top);
    return json;
}

JsonObject LastErrorAnswer(const char* what) {
    const DWORD code = GetLastError();
    return ErrorAnswer(std::string(what) + " failed", code == 0 ? 1 : code);
}

int64_t HandleNumber(HWND hwnd) {
    return reinterpret_cast<intptr_t>(hwnd);
}

std::u16string WindowCaption(HWND hwnd) {
    wchar_t buffer[1024] = {};
    const int length = GetWindowTextW(hwnd, buffer, 1024);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length > 0 ? length : 0);
}

std::u16string WindowTextByMessage(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kMessageTimeoutMs,
                             &length)) {
        return {};
    }
    std::u16string text(length + 1, u'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, kMessageTimeoutMs, &copied)) {
        return {};
    }
    text.resize(std::min<size_t>(copied, length));
    return text;
}

std::u16string ClassName(HWND hwnd) {
    wchar_t buffer[256] = {};
    const int length = GetClassNameW(hwnd, buffer, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), length > 0 ? length : 0);
}

DWORD WindowProcessId(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

}  // namespace kvdrive
