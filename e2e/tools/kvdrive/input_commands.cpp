// Commands that synthesise keyboard and mouse input with SendInput, as a person's devices would.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"

namespace kvdrive {
namespace {

bool IsExtendedKey(WORD vk) {
    switch (vk) {
        case VK_RMENU:
        case VK_RCONTROL:
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_NUMLOCK:
        case VK_DIVIDE:
        case VK_SNAPSHOT:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
            return true;
        default:
            return false;
    }
}

INPUT KeyInput(WORD vk, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags =
        (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

INPUT UnicodeInput(char16_t unit, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
    return input;
}

JsonObject SendInputs(std::vector<INPUT>& inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) return LastErrorAnswer("SendInput");
    return JsonObject().Add("ok", true).Add("sent", sent);
}

bool ValidVk(int64_t vk) {
    return vk > 0 && vk < 255;
}

// key <vk> down|up
JsonObject Key(Args& args) {
    const int64_t vk = args.Int(0);
    const std::string direction = args.Word(1);
    if (!args.ok()) return args.BadArguments();
    if (!ValidVk(vk) || (direction != "down" && direction != "up")) {
        return ErrorAnswer("usage: key <vk 1..254> down|up");
    }
    std::vector<INPUT> inputs = {KeyInput(static_cast<WORD>(vk), direction == "down")};
    return SendInputs(inputs);
}

// keys <vk,vk,...>: presses in order, releases in reverse (a chord such as 17,86 for Ctrl+V).
JsonObject Keys(Args& args) {
    const std::vector<int64_t> vks = args.IntList(0);
    if (!args.ok()) return args.BadArguments();
    std::vector<INPUT> inputs;
    for (int64_t vk : vks) {
        if (!ValidVk(vk)) return ErrorAnswer("virtual-key codes are 1..254");
        inputs.push_back(KeyInput(static_cast<WORD>(vk), true));
    }
    for (auto vk = vks.rbegin(); vk != vks.rend(); ++vk) {
        inputs.push_back(KeyInput(static_cast<WORD>(*vk), false));
    }
    return SendInputs(inputs);
}

// type <hex>: each UTF-16 unit as a KEYEVENTF_UNICODE press and release.
JsonObject Type(Args& args) {
    const std::u16string text = args.Text(0);
    if (!args.ok()) return args.BadArguments();
    std::vector<INPUT> inputs;
    for (char16_t unit : text) {
        inputs.push_back(UnicodeInput(unit, true));
        inputs.push_back(UnicodeInput(unit, false));
    }
    if (inputs.empty()) return JsonObject().Add("ok", true).Add("sent", 0);
    return SendInputs(inputs);
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

// Absolute coordinates are 0..65535 across the primary screen. Wine maps them back to pixels as
// floor(d * (size - 1) / 65535), so the smallest d that lands on the pixel is the ceiling of the
// inverse; SendPointerTo() still checks the result and corrects the rare off-by-one.
LONG AbsoluteCoordinate(int pixel, int size) {
    if (size <= 1) return 0;
    const long long scaled = (static_cast<long long>(pixel) * 65535 + (size - 2)) / (size - 1);
    return static_cast<LONG>(std::clamp<long long>(scaled, 0, 65535));
}

INPUT MoveTo(LONG dx, LONG dy) {
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, dx, dy);
}

bool CursorAt(int x, int y) {
    POINT cursor{};
    return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
}

// Whether the pointer stays on (x, y) for a few checks: under Wine a late X motion event from an
// earlier pointer warp can put the pointer back where it was a moment ago.
bool CursorSettledAt(int x, int y) {
    constexpr int kChecks = 3;
    constexpr DWORD kCheckIntervalMs = 15;
    for (int check = 0; check < kChecks; ++check) {
        if (check > 0) Sleep(kCheckIntervalMs);
        if (!CursorAt(x, y)) return false;
    }
    return true;
}

// Moves the pointer onto the exact pixel and makes sure it stays there, nudging the absolute
// coordinate when the system's rounding lands one pixel off. Returns false if SendInput failed.
bool SendPointerTo(int x, int y) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    LONG dx = AbsoluteCoordinate(x, width);
    LONG dy = AbsoluteCoordinate(y, height);
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        INPUT move = MoveTo(dx, dy);
        if (SendInput(1, &move, sizeof move) != 1) return false;
        if (CursorSettledAt(x, y)) break;
        POINT cursor{};
        GetCursorPos(&cursor);
        if (std::abs(cursor.x - x) == 1)
            dx = std::clamp<LONG>(dx + (cursor.x < x ? 1 : -1), 0, 65535);
        if (std::abs(cursor.y - y) == 1)
            dy = std::clamp<LONG>(dy + (cursor.y < y ? 1 : -1), 0, 65535);
    }
    return true;
}

struct ButtonFlags {
    DWORD down;
    DWORD up;
};

bool ParseButton(const std::string& name, ButtonFlags& flags) {
    if (name == "left")
        flags = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    else if (name == "right")
        flags = {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};
    else if (name == "middle")
        flags = {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
    else
        return false;
    return true;
}

JsonObject MouseCommand(Args& args, int clicks) {
    const auto x = static_cast<int>(args.Int(0));
    const auto y = static_cast<int>(args.Int(1));
    const std::string button_name = args.Has(2) ? args.Word(2) : "left";
    if (!args.ok()) return args.BadArguments();
    ButtonFlags button{};
    if (!ParseButton(button_name, button)) return ErrorAnswer("button is left, right or middle");
    if (!SendPointerTo(x, y)) return LastErrorAnswer("SendInput");
    std::vector<INPUT> inputs;
    for (int click = 0; click < clicks; ++click) {
        inputs.push_back(MouseInput(button.down));
        inputs.push_back(MouseInput(button.up));
    }
    JsonObject answer =
        inputs.empty() ? JsonObject().Add("ok", true).Add("sent", 0) : SendInputs(inputs);
    POINT cursor{};
    GetCursorPos(&cursor);
    return answer.Add("x", cursor.x).Add("y", cursor.y);
}

// button down|up [left|right|middle]: presses or releases a button where the pointer is (drags).
JsonObject Button(Args& args) {
    const std::string direction = args.Word(0);
    const std::string button_name = args.Has(1) ? args.Word(1) : "left";
    if (!args.ok()) return args.BadArguments();
    ButtonFlags button{};
    if (!ParseButton(button_name, button) || (direction != "down" && direction != "up")) {
        return ErrorAnswer("usage: button down|up [left|right|middle]");
    }
    std::vector<INPUT> inputs = {MouseInput(direction == "down" ? button.down : button.up)};
    return SendInputs(inputs);
}

// mouse <x> <y>: moves the pointer (screen coordinates).
JsonObject Mouse(Args& args) {
    return MouseCommand(args, 0);
}
// click <x> <y> [left|right|middle]
JsonObject Click(Args& args) {
    return MouseCommand(args, 1);
}
// dblclick <x> <y> [left|right|middle]
JsonObject DoubleClick(Args& args) {
    return MouseCommand(args, 2);
}

// cursor: the pointer's screen position.
JsonObject Cursor(Args&) {
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return LastErrorAnswer("GetCursorPos");
    return JsonObject().Add("x", cursor.x).Add("y", cursor.y);
}

// keystate <vk>: whether the key is down now (GetAsyncKeyState), to catch keys left pressed.
JsonObject KeyState(Args& args) {
    const int64_t vk = args.Int(0);
    if (!args.ok()) return args.BadArguments();
    if (!ValidVk(vk)) return ErrorAnswer("virtual-key codes are 1..254");
    return JsonObject().Add("down", (GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0);
}

}  // namespace

const std::vector<Command>& InputCommands() {
    static const std::vector<Command> commands = {
        {"key", "<vk> down|up", Key},
        {"keys", "<vk,vk,...>", Keys},
        {"type", "<hex>", Type},
        {"mouse", "<x> <y>", Mouse},
        {"button", "down|up [left|right|middle]", Button},
        {"click", "<x> <y> [left|right|middle]", Click},
        {"dblclick", "<x> <y> [left|right|middle]", DoubleClick},
        {"cursor", "", Cursor},
        {"keystate", "<vk>", KeyState},
    };
    return commands;
}

}  // namespace kvdrive
