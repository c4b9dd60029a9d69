// Clipboard commands: read and set CF_UNICODETEXT, and keep the clipboard open from another
// thread to play a clipboard manager that holds it busy.
#include <string>
#include <vector>

#include "../common/clipboard.h"
#include "commands.h"

namespace kvdrive {
namespace {

constexpr int64_t kDefaultOpenTimeoutMs = 500;
constexpr DWORD kOpenRetryMs = 10;

bool OpenClipboardWithin(HWND owner, int64_t timeout_ms) {
    const ULONGLONG deadline =
        GetTickCount64() + static_cast<ULONGLONG>(std::max<int64_t>(timeout_ms, 0));
    for (;;) {
        if (OpenClipboard(owner)) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(kOpenRetryMs);
    }
}

JsonArray AvailableFormats() {
    JsonArray formats;
    for (UINT format = EnumClipboardFormats(0); format != 0;
         format = EnumClipboardFormats(format)) {
        formats.Push(format);
    }
    return formats;
}

// clipboard [timeout_ms]: {"text": ...} or {"text": null} when there is no text.
JsonObject ReadClipboard(Args& args) {
    const int64_t timeout = args.IntOr(0, kDefaultOpenTimeoutMs);
    if (!args.ok()) return args.BadArguments();
    if (!OpenClipboardWithin(DriverWindow(), timeout)) return LastErrorAnswer("OpenClipboard");
    JsonObject answer;
    if (const auto text = kvtools::OpenedClipboardText()) {
        answer.Add("text", *text);
    } else {
        answer.AddNull("text");
    }
    answer.Add("formats", AvailableFormats());
    CloseClipboard();
    return answer;
}

// setclipboard <hex> [timeout_ms]: empties the clipboard and puts the text there.
JsonObject SetClipboard(Args& args) {
    const std::u16string text = args.TextOr(0, u"");
    const int64_t timeout = args.IntOr(1, kDefaultOpenTimeoutMs);
    if (!args.ok()) return args.BadArguments();
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return LastErrorAnswer("GlobalAlloc");
    auto* target = static_cast<char16_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = u'\0';
    GlobalUnlock(memory);
    if (!OpenClipboardWithin(DriverWindow(), timeout)) {
        JsonObject failure = LastErrorAnswer("OpenClipboard");
        GlobalFree(memory);
        return failure;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory)) {
        JsonObject failure = LastErrorAnswer("SetClipboardData");
        CloseClipboard();
        GlobalFree(memory);
        return failure;
    }
    CloseClipboard();
    return JsonObject().Add("ok", true);
}

// emptyclipboard [timeout_ms]
JsonObject EmptyClipboardCommand(Args& args) {
    const int64_t timeout = args.IntOr(0, kDefaultOpenTimeoutMs);
    if (!args.ok()) return args.BadArguments();
    if (!OpenClipboardWithin(DriverWindow(), timeout)) return LastErrorAnswer("OpenClipboard");
    const bool emptied = EmptyClipboard() != FALSE;
    CloseClipboard();
    return JsonObject().Add("ok", emptied);
}

// clipboard_free: one OpenClipboard attempt, closed at once; {"ok":false,"code":N} when taken.
JsonObject ClipboardFree(Args&) {
    if (!OpenClipboard(DriverWindow())) {
        return JsonObject().Add("ok", false).Add("code", GetLastError());
    }
    CloseClipboard();
    return JsonObject().Add("ok", true);
}

struct Hold {
    DWORD milliseconds = 0;
    HANDLE release = nullptr;  // signalled to end the hold early
    HANDLE opened = nullptr;   // signalled once the clipboard is open (or opening failed)
    bool ok = false;
    DWORD error = 0;
};

// The hold in progress, if any: its thread and the event that ends it early.
struct HoldInProgress {
    HANDLE thread = nullptr;
    HANDLE release = nullptr;
};
HoldInProgress g_hold;

// Waits for the hold's thread to end (at most timeout_ms) and forgets the hold once it has.
bool HoldEnded(DWORD timeout_ms) {
    if (!g_hold.thread) return true;
    if (WaitForSingleObject(g_hold.thread, timeout_ms) != WAIT_OBJECT_0) return false;
    CloseHandle(g_hold.thread);
    CloseHandle(g_hold.release);
    g_hold = {};
    return true;
}

// Holds the clipboard open from its own thread and window, pumping messages meanwhile so that
// the rest of the system never waits on it for anything but the clipboard itself.
DWORD WINAPI HoldClipboardThread(void* parameter) {
    auto* hold = static_cast<Hold*>(parameter);
    const DWORD milliseconds = hold->milliseconds;
    const HANDLE release = hold->release;
    const HWND owner = CreateWindowExW(0, L"STATIC", L"kvdrive clipboard holder", 0, 0, 0, 0, 0,
                                       HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    hold->ok = OpenClipboard(owner) != FALSE;
    hold->error = hold->ok ? 0 : GetLastError();
    const bool held = hold->ok;
    SetEvent(hold->opened);  // `hold` belongs to the caller from here on
    if (held) {
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
            const DWORD woken = MsgWaitForMultipleObjects(
                1, &release, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
            if (woken == WAIT_OBJECT_0) break;
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        CloseClipboard();
    }
    if (owner) DestroyWindow(owner);
    return 0;
}

// holdclipboard <ms>: answers as soon as the clipboard is open; it is closed after <ms>, or
// earlier by releaseclipboard.
JsonObject HoldClipboard(Args& args) {
    const int64_t milliseconds = args.Int(0);
    if (!args.ok()) return args.BadArguments();
    if (milliseconds < 0 || milliseconds > 600000) return ErrorAnswer("hold 0..600000 ms");
    if (!HoldEnded(0)) return ErrorAnswer("the clipboard is held already");
    Hold hold;
    hold.milliseconds = static_cast<DWORD>(milliseconds);
    hold.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hold.opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, HoldClipboardThread, &hold, 0, nullptr);
    if (!thread) {
        CloseHandle(hold.opened);
        CloseHandle(hold.release);
        return LastErrorAnswer("CreateThread");
    }
    g_hold = {thread, hold.release};
    WaitForSingleObject(hold.opened, INFINITE);
    CloseHandle(hold.opened);
    if (!hold.ok) return ErrorAnswer("OpenClipboard failed", hold.error);
    return JsonObject().Add("ok", true).Add("ms", milliseconds);
}

// releaseclipboard: ends a hold early and answers once the clipboard is closed; "held" tells
// whether there was a hold left to end.
JsonObject ReleaseClipboard(Args&) {
    constexpr DWORD kCloseTimeoutMs = 5000;
    if (HoldEnded(0)) return JsonObject().Add("ok", true).Add("held", false);
    SetEvent(g_hold.release);
    if (!HoldEnded(kCloseTimeoutMs)) return ErrorAnswer("the holding thread did not end");
    return JsonObject().Add("ok", true).Add("held", true);
}

}  // namespace

const std::vector<Command>& ClipboardCommands() {
    static const std::vector<Command> commands = {
        {"clipboard", "[timeout_ms]", ReadClipboard},
        {"setclipboard", "<hex> [timeout_ms]", SetClipboard},
        {"emptyclipboard", "[timeout_ms]", EmptyClipboardCommand},
        {"clipboard_free", "", ClipboardFree},
        {"holdclipboard", "<ms>", HoldClipboard},
        {"releaseclipboard", "", ReleaseClipboard},
    };
    return commands;
}

}  // namespace kvdrive
