#pragma once
// The history menu: ten slots, newest first. Slot 1..9 is chosen with its digit once the menu is
// open, slot 10 with 0.
#include <array>
#include <string>
#include <string_view>

namespace kvchat {

inline constexpr int kHistorySlotCount = 10;

// The captions every start begins with ("开心就好": just have fun), slot 1 first.
inline constexpr std::array<std::u16string_view, kHistorySlotCount> kHistoryDesignCaptions{
    u"开心就好...&1", u"开心就好...&2", u"开心就好...&3", u"开心就好...&4", u"开心就好...&5",
    u"开心就好...&6", u"开心就好...&7", u"开心就好...&8", u"开心就好...&9", u"开心就好...&0",
};

class History {
  public:
    History();

    // Puts a sent text into slot 1; every slot moves one down and slot 10's text is dropped.
    void record(const std::u16string& text);

    // Slot 1..10. The caption the menu shows (with "&" in the text doubled so that it shows),
    // and the exact text that choosing the slot sends again.
    std::u16string menuCaption(int slot) const;
    const std::u16string& sendText(int slot) const;

  private:
    struct Slot {
        std::u16string shown;  // history text: what the caption shows before its "...&d" suffix
        std::u16string full;   // the text as it was sent
    };
    std::array<Slot, kHistorySlotCount> slots_;
};

}  // namespace kvchat
