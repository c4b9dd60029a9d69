#pragma once
// The history menu: ten slots lisi1..lisi9, lisi0, newest first.
#include <array>
#include <string>

#include "app/menu_table.h"

namespace kvchat {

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
