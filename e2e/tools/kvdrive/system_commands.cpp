// Commands about the session and processes: code page, screen, the global hotkey, process life.
#include <string>
#include <vector>

#include "commands.h"

namespace kvdrive {
namespace {

// ping: a liveness check that also tells the driver's Windows process id.
JsonObject Ping(Args&) {
    return JsonObject().Add("ok", true).Add("pid", GetCurrentProcessId());
}

// acp: the ANSI and OEM code pages (936 under the zh_CN locale).
JsonObject Acp(Args&) {
    return JsonObject().Add("acp", GetACP()).Add("oemcp", GetOEMCP());
}

// screen: primary screen size and the system DPI.
JsonObject Screen(Args&) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return JsonObject()
        .Add("width", GetSystemMetrics(SM_CXSCREEN))
        .Add("height", GetSystemMetrics(SM_CYSCREEN))
        .Add("dpi", dpi);
}

// hotkey_free [modifiers vk]: whether a hotkey (default Ctrl+F1) can be registered right now.
JsonObject HotkeyFree(Args& args) {
    const auto modifiers = static_cast<UINT>(args.IntOr(0, MOD_CONTROL));
    const auto vk = static_cast<UINT>(args.IntOr(1, VK_F1));
    if (!args.ok()) return args.BadArguments();
    constexpr int kProbeId = 1;
    if (!RegisterHotKey(nullptr, kProbeId, modifiers, vk)) {
        return JsonObject().Add("ok", false).Add("code", GetLastError());
    }
    UnregisterHotKey(nullptr, kProbeId);
    return JsonObject().Add("ok", true);
}

HANDLE OpenForWaiting(DWORD pid) {
    return OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
}

// alive <pid>
JsonObject Alive(Args& args) {
    const auto pid = static_cast<DWORD>(args.Int(0));
    if (!args.ok()) return args.BadArguments();
    const HANDLE process = OpenForWaiting(pid);
    if (!process) return JsonObject().Add("alive", false);
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return JsonObject().Add("alive", running);
}

// waitexit <pid> <timeout_ms>: {"exited":true,"code":N}, or exited false after the timeout.
JsonObject WaitExit(Args& args) {
    const auto pid = static_cast<DWORD>(args.Int(0));
    const int64_t timeout = args.Int(1);
    if (!args.ok()) return args.BadArguments();
    const HANDLE process = OpenForWaiting(pid);
    if (!process) return JsonObject().Add("exited", true).AddNull("code");
    const DWORD waited =
        WaitForSingleObject(process, static_cast<DWORD>(std::max<int64_t>(timeout, 0)));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) return JsonObject().Add("exited", false);
    return JsonObject().Add("exited", true).Add("code", code);
}

// tick: GetTickCount, the clock of key event and message times in the game's log.
JsonObject Tick(Args&) {
    return JsonObject().Add("tick", static_cast<uint64_t>(GetTickCount()));
}

// sleep <ms>: waits inside the driver (keeps timing between queued commands exact).
JsonObject SleepCommand(Args& args) {
    const int64_t milliseconds = args.Int(0);
    if (!args.ok()) return args.BadArguments();
    if (milliseconds < 0 || milliseconds > 60000) return ErrorAnswer("sleep 0..60000 ms");
    Sleep(static_cast<DWORD>(milliseconds));
    return JsonObject().Add("ok", true);
}

}  // namespace

const std::vector<Command>& SystemCommands() {
    static const std::vector<Command> commands = {
        {"ping", "", Ping},        {"acp", "", Acp},
        {"screen", "", Screen},    {"hotkey_free", "[modifiers vk]", HotkeyFree},
        {"alive", "<pid>", Alive}, {"waitexit", "<pid> <timeout_ms>", WaitExit},
        {"tick", "", Tick},        {"sleep", "<ms>", SleepCommand},
    };
    return commands;
}

}  // namespace kvdrive
