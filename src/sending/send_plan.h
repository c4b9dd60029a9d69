#pragma once
// A send as a list of steps: the clipboard, the history, the input box, the twelve key events
// with their waits, and the park at the end. Built once per send, then run by the executor.
#include <cstdint>
#include <string>
#include <vector>

namespace kvchat {

enum class SendStepKind : std::uint8_t {
    ClearClipboard,
    SetClipboardText,  // text
    RecordHistory,     // text; present only when the history flag is set
    SetHistoryFlag,
    EmptyInputBox,
    KeyPress,    // value: virtual-key code
    KeyRelease,  // value: virtual-key code
    Wait,        // value: milliseconds
    Park,
};

struct SendStep {
    SendStepKind kind;
    std::u16string text;
    int value = 0;
    friend bool operator==(const SendStep&, const SendStep&) = default;
};

// 26 steps with the record step, 25 without it.
std::vector<SendStep> buildSendPlan(const std::u16string& text, bool record);

}  // namespace kvchat
