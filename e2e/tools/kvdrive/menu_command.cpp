// The commands that kvprobe.dll answers from inside the target's thread (see probe_protocol.h).
// menu <hwnd>: the target's whole menu bar; Wine keeps menus per process, so only the target's
// own process can read it.
// settle <hwnd>: the target's thread takes in the window-system events waiting for it, so that
// a focus change it has made or been told of is complete, key state included.
#include <string>
#include <vector>

#include "../common/probe_protocol.h"
#include "commands.h"

namespace kvdrive {
namespace {

constexpr UINT kProbeTimeoutMs = 5000;

std::wstring ProbeLibraryPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    full.erase(full.find_last_of(L"\\/") + 1);
    return full + L"kvprobe.dll";
}

HOOKPROC ProbeHookProc(HMODULE& module) {
    static HMODULE loaded = LoadLibraryW(ProbeLibraryPath().c_str());
    module = loaded;
    return loaded ? ProcAddress<HOOKPROC>(loaded, kvprobe::kHookProcName) : nullptr;
}

JsonObject AskProbe(HWND target, LPARAM request) {
    HMODULE module = nullptr;
    const HOOKPROC proc = ProbeHookProc(module);
    if (!proc) return LastErrorAnswer("loading kvprobe.dll");
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (!hook) return LastErrorAnswer("SetWindowsHookExW");
    static const UINT request_message = RegisterWindowMessageW(kvprobe::kRequestMessageName);
    TakeProbeAnswer();
    DWORD_PTR ignored = 0;
    const bool delivered =
        SendMessageTimeoutW(target, request_message, reinterpret_cast<WPARAM>(DriverWindow()),
                            request, SMTO_NORMAL, kProbeTimeoutMs, &ignored) != 0;
    UnhookWindowsHookEx(hook);
    const std::string answer = TakeProbeAnswer();
    if (!delivered) return LastErrorAnswer("probe request");
    if (answer.empty()) return ErrorAnswer("the probe did not answer");
    // The probe's answer is a complete JSON object already: hand it on as it is.
    return JsonObject::FromText(answer);
}

JsonObject Menu(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    return AskProbe(hwnd, kvprobe::kReadMenuBar);
}

JsonObject Settle(Args& args) {
    const HWND hwnd = args.Hwnd(0);
    if (!args.ok()) return args.BadArguments();
    if (!IsWindow(hwnd)) return ErrorAnswer("no such window");
    return AskProbe(hwnd, kvprobe::kTakeInPendingEvents);
}

}  // namespace

const std::vector<Command>& MenuCommands() {
    static const std::vector<Command> commands = {
        {"menu", "<hwnd>", Menu},
        {"settle", "<hwnd>", Settle},
    };
    return commands;
}

}  // namespace kvdrive
