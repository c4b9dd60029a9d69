// kvdrive's commands. Each command takes the words that followed its name on the input line and
// returns one JSON object, the answer line. Conventions:
//  - numbers are decimal (or 0x-prefixed hex); window handles are numbers;
//  - texts are hex of their UTF-8 bytes, "-" for the empty text;
//  - a failure answers {"error": "...", "code": <GetLastError, when there is one>}.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/json.h"

namespace kvdrive {

using kvtools::ErrorAnswer;
using kvtools::JsonArray;
using kvtools::JsonObject;

// The words of one command line after its name, with typed accessors. An accessor that meets a
// missing or malformed word records the first such problem and returns a neutral value; the
// handler then checks ok() once and answers BadArguments().
class Args {
  public:
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}

    size_t size() const { return words_.size(); }
    bool Has(size_t index) const { return index < words_.size(); }
    int64_t Int(size_t index);
    int64_t IntOr(size_t index, int64_t fallback);
    HWND Hwnd(size_t index) { return reinterpret_cast<HWND>(static_cast<intptr_t>(Int(index))); }
    std::u16string Text(size_t index);
    std::u16string TextOr(size_t index, std::u16string fallback);
    std::string Word(size_t index);
    std::vector<int64_t> IntList(size_t index);

    bool ok() const { return problem_.empty(); }
    JsonObject BadArguments() const { return ErrorAnswer("bad arguments: " + problem_); }

  private:
    void Fail(const std::string& problem);

    std::vector<std::string> words_;
    std::string problem_;
};

using Handler = JsonObject (*)(Args&);

struct Command {
    const char* name;
    const char* usage;
    Handler handler;
};

// The commands of each group, defined beside their handlers.
const std::vector<Command>& WindowCommands();
const std::vector<Command>& InputCommands();
const std::vector<Command>& ClipboardCommands();
const std::vector<Command>& SystemCommands();
const std::vector<Command>& MenuCommands();
const std::vector<Command>& WarmUpCommands();

// Shared helpers for the handlers.
JsonObject RectJson(const RECT& rect);
JsonObject LastErrorAnswer(const char* what);
int64_t HandleNumber(HWND hwnd);
std::u16string WindowCaption(HWND hwnd);
// WM_GETTEXT through SendMessageTimeout, so a hung target cannot stall the driver.
std::u16string WindowTextByMessage(HWND hwnd);
std::u16string ClassName(HWND hwnd);
DWORD WindowProcessId(HWND hwnd);

// The driver's message-only window: owner of the clipboard it sets and receiver of probe
// answers (WM_COPYDATA).
HWND DriverWindow();
// The last probe answer that arrived at DriverWindow(); emptied by TakeProbeAnswer().
std::string TakeProbeAnswer();

inline constexpr UINT kMessageTimeoutMs = 3000;

// GetProcAddress with the function's real type (through void(*)(), which silences
// -Wcast-function-type for this deliberate cast).
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace kvdrive
