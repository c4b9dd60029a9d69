// kvdrive.exe: the e2e tests' hands and eyes inside Wine. One persistent process reads one
// command per line on stdin and writes one JSON answer per line on stdout (see commands.h and
// e2e/README.md). The main thread keeps pumping window messages between commands, so probe
// answers and clipboard messages sent to the driver's window never wait on stdin.
#include <windows.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"

namespace kvdrive {
namespace {

std::string g_probe_answer;
HWND g_driver_window = nullptr;

// Lines read by the stdin thread, handed to the main thread.
struct LineQueue {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool closed = false;
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};
LineQueue g_queue;

DWORD WINAPI ReadStdin(void*) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::lock_guard lock(g_queue.mutex);
            g_queue.lines.push_back(std::move(line));
            SetEvent(g_queue.ready);
        }
    }
    std::lock_guard lock(g_queue.mutex);
    g_queue.closed = true;
    SetEvent(g_queue.ready);
    return 0;
}

void WriteLine(const std::string& json) {
    const std::string line = json + "\n";
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    // WriteFile is unbuffered; FlushFileBuffers on a pipe would wait for the reader.
    WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

LRESULT CALLBACK DriverWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        g_probe_answer.assign(static_cast<const char*>(data->lpData), data->cbData);
        return TRUE;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND CreateDriverWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DriverWindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"KvDriveWindow";
    RegisterClassW(&window_class);
    return CreateWindowExW(0, window_class.lpszClassName, L"kvdrive", 0, 0, 0, 0, 0, HWND_MESSAGE,
                           nullptr, window_class.hInstance, nullptr);
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos) {
        const size_t end = line.find_first_of(" \t", start);
        words.push_back(line.substr(start, end == std::string::npos ? end : end - start));
        start = line.find_first_not_of(" \t", end);
    }
    return words;
}

const std::map<std::string, Command>& CommandTable() {
    static const std::map<std::string, Command> table = [] {
        std::map<std::string, Command> all;
        for (const auto* group : {&WindowCommands(), &InputCommands(), &ClipboardCommands(),
                                  &SystemCommands(), &MenuCommands(), &WarmUpCommands()}) {
            for (const Command& command : *group) all.emplace(command.name, command);
        }
        return all;
    }();
    return table;
}

JsonObject HelpAnswer() {
    JsonArray commands;
    for (const auto& [name, command] : CommandTable()) {
        commands.Push(std::u16string(name.begin(), name.end()) + u" " +
                      std::u16string(command.usage, command.usage + strlen(command.usage)));
    }
    JsonObject answer;
    answer.Add("commands", commands);
    return answer;
}

// Runs one line; returns false for "quit".
bool RunLine(const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return true;
    const std::string name = words.front();
    words.erase(words.begin());
    if (name == "quit") {
        WriteLine(JsonObject().Add("ok", true).Str());
        return false;
    }
    if (name == "help") {
        WriteLine(HelpAnswer().Str());
        return true;
    }
    const auto found = CommandTable().find(name);
    if (found == CommandTable().end()) {
        WriteLine(ErrorAnswer("unknown command: " + name).Str());
        return true;
    }
    Args args(std::move(words));
    WriteLine(found->second.handler(args).Str());
    return true;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Returns the next line, pumping messages while waiting; false once stdin is closed.
bool NextLine(std::string& line) {
    for (;;) {
        {
            std::lock_guard lock(g_queue.mutex);
            if (!g_queue.lines.empty()) {
                line = std::move(g_queue.lines.front());
                g_queue.lines.pop_front();
                return true;
            }
            if (g_queue.closed) return false;
        }
        MsgWaitForMultipleObjectsEx(1, &g_queue.ready, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        PumpMessages();
    }
}

}  // namespace

HWND DriverWindow() {
    return g_driver_window;
}

std::string TakeProbeAnswer() {
    return std::exchange(g_probe_answer, {});
}

}  // namespace kvdrive

int wmain() {
    // Coordinates in and out are physical pixels whatever the session's DPI.
    SetProcessDPIAware();
    kvdrive::g_driver_window = kvdrive::CreateDriverWindow();
    CloseHandle(CreateThread(nullptr, 0, kvdrive::ReadStdin, nullptr, 0, nullptr));
    std::string line;
    while (kvdrive::NextLine(line)) {
        if (!kvdrive::RunLine(line)) break;
    }
    return 0;
}
