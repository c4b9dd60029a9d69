#pragma once
// The global hotkey as registered, and the test that picks its message out of all the others.
#include <cstdint>

namespace kvchat {

inline constexpr std::uint32_t kWmHotKey = 0x0312;
inline constexpr int kModControl = 0x0002;
inline constexpr int kVkF1Key = 0x70;

struct HotKeyRegistration {
    int id = 0;
    int modifiers = 0;
    int virtualKey = 0;
};

// True for the hotkey message of this registration: the id in wParam, the modifiers in the low
// and the key in the high 16 bits of lParam, each half read as a signed 16-bit number.
bool isHotKeyMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                     const HotKeyRegistration& hotKey);

}  // namespace kvchat
