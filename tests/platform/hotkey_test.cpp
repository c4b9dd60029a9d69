#include "platform/hotkey.h"

#include <gtest/gtest.h>

namespace kvchat {
namespace {

std::int64_t makeLParam(int low, int high) {
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                     static_cast<std::uint32_t>(low & 0xFFFF));
}

TEST(HotKeyFilter, OnlyTheRegisteredHotKeyMatches) {
    const HotKeyRegistration ctrlF1{1, kModControl, kVkF1Key};
    struct Case {
        const char* name;
        std::uint32_t message;
        std::uint64_t wParam;
        std::int64_t lParam;
        bool matches;
    };
    const Case cases[] = {
        {"Ctrl+F1 under id 1", kWmHotKey, 1, makeLParam(kModControl, kVkF1Key), true},
        {"other id", kWmHotKey, 2, makeLParam(kModControl, kVkF1Key), false},
        {"other modifiers", kWmHotKey, 1, makeLParam(kModControl | 0x4, kVkF1Key), false},
        {"no modifiers", kWmHotKey, 1, makeLParam(0, kVkF1Key), false},
        {"other key", kWmHotKey, 1, makeLParam(kModControl, 0x71), false},
        {"halves swapped", kWmHotKey, 1, makeLParam(kVkF1Key, kModControl), false},
        {"another message", 0x0100, 1, makeLParam(kModControl, kVkF1Key), false},
        {"bits above the low 32 of lParam are ignored", kWmHotKey, 1,
         makeLParam(kModControl, kVkF1Key) | (std::int64_t{1} << 40), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isHotKeyMessage(c.message, c.wParam, c.lParam, ctrlF1), c.matches) << c.name;
    }
}

TEST(HotKeyFilter, HalvesAreComparedAsSigned16BitNumbers) {
    const HotKeyRegistration negative{1, -1, -2};
    EXPECT_TRUE(isHotKeyMessage(kWmHotKey, 1, makeLParam(0xFFFF, 0xFFFE), negative));
}

}  // namespace
}  // namespace kvchat
