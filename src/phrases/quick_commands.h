#pragma once
// The quick-command items: three menus of ten items, item k standing for the phrase at position
// k (0..29) of the phrase text. Each shows its design caption until a phrase fills it.
#include <array>
#include <string_view>

namespace kvchat {

inline constexpr int kQuickCommandCount = 30;

// The "&" marks the digit that chooses the item once its menu is open (Alt+1, Alt+2, Alt+3).
// Item 1 keeps the blank at the end of its caption.
inline constexpr std::array<std::u16string_view, kQuickCommandCount> kQuickCommandDesignCaptions{
    u"语句...&1",   u"语句...&2 ",  u"语句...&3",   u"语句...&4",   u"语句...&5",   u"语句...&6",
    u"语句...&7",   u"语句...&8",   u"语句...&9",   u"语句...&0",   u"语句11...&1", u"语句12...&2",
    u"语句13...&3", u"语句14...&4", u"语句15...&5", u"语句16...&6", u"语句17...&7", u"语句18...&8",
    u"语句19...&9", u"语句20...&0", u"语句21...&1", u"语句22...&2", u"语句23...&3", u"语句24...&4",
    u"语句25...&5", u"语句26...&6", u"语句27...&7", u"语句28...&8", u"语句29...&9", u"语句30...&0",
};

}  // namespace kvchat
