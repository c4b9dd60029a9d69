#include "app/menu_table.h"

namespace kvchat {

namespace {
constexpr int kFirstId = static_cast<int>(CommandId::MenuBar) + 1;
constexpr int kItemCount = static_cast<int>(std::size(kMenuItems));

constexpr bool idsFollowTableOrder() {
    for (int i = 0; i < kItemCount; ++i) {
        if (static_cast<int>(kMenuItems[i].id) != kFirstId + i) return false;
    }
    return true;
}
static_assert(idsFollowTableOrder(), "command ids index the table");

// yj0..yj29 and lisi1..lisi9, lisi0 are consecutive rows of the table.
static_assert(static_cast<int>(CommandId::yj9) + 2 == static_cast<int>(CommandId::yj10));
static_assert(static_cast<int>(CommandId::yj19) + 2 == static_cast<int>(CommandId::yj20));
static_assert(static_cast<int>(CommandId::lisi1) + 9 == static_cast<int>(CommandId::lisi0));
}  // namespace

std::span<const MenuItem> menuItems() {
    return kMenuItems;
}

const MenuItem* findMenuItem(int id) {
    const int index = id - kFirstId;
    if (index < 0 || index >= kItemCount) return nullptr;
    return &kMenuItems[index];
}

const MenuItem& menuItem(CommandId id) {
    return *findMenuItem(static_cast<int>(id));
}

bool hasChildren(CommandId id) {
    for (const MenuItem& item : kMenuItems) {
        if (item.parent == id) return true;
    }
    return false;
}

std::u16string shortcutText(const Shortcut& shortcut) {
    if (!shortcut.present()) return {};
    std::u16string text;
    if (shortcut.ctrl) text += u"Ctrl+";
    if (shortcut.shift) text += u"Shift+";
    const std::uint8_t vk = shortcut.virtualKey;
    if (vk >= kVkF1 && vk <= kVkF1 + 11) {
        text += u'F';
        const int number = vk - kVkF1 + 1;
        if (number >= 10) text += static_cast<char16_t>(u'0' + number / 10);
        text += static_cast<char16_t>(u'0' + number % 10);
    } else if (vk == kVkDelete) {
        text += u"Del";
    } else {
        text += static_cast<char16_t>(vk);
    }
    return text;
}

CommandId quickCommandId(int k) {
    // The three quick-command menus each have a row of their own between their ten items.
    const int menuGap = k / 10;
    return static_cast<CommandId>(static_cast<int>(CommandId::yj0) + k + menuGap);
}

CommandId historySlotId(int slot) {
    return static_cast<CommandId>(static_cast<int>(CommandId::lisi1) + slot - 1);
}

std::optional<int> quickCommandIndex(CommandId id) {
    for (int k = 0; k < kQuickCommandCount; ++k) {
        if (quickCommandId(k) == id) return k;
    }
    return std::nullopt;
}

std::optional<int> historySlotIndex(CommandId id) {
    const int slot = static_cast<int>(id) - static_cast<int>(CommandId::lisi1) + 1;
    if (slot < 1 || slot > kHistorySlotCount) return std::nullopt;
    return slot;
}

}  // namespace kvchat
