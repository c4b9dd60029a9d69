#include "platform/hotkey.h"

namespace kvchat {

bool isHotKeyMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam,
                     const HotKeyRegistration& hotKey) {
    if (message != kWmHotKey) return false;
    const auto low = static_cast<std::int16_t>(lParam & 0xFFFF);
    const auto high = static_cast<std::int16_t>((lParam >> 16) & 0xFFFF);
    return wParam == static_cast<std::uint64_t>(hotKey.id) && low == hotKey.modifiers &&
           high == hotKey.virtualKey;
}

}  // namespace kvchat
