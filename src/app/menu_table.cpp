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

// The quick commands of each menu and the history slots are consecutive rows of the table.
static_assert(static_cast<int>(CommandId::QuickCommand10) + 2 ==
              static_cast<int>(CommandId::QuickCommand11));
static_assert(static_cast<int>(CommandId::QuickCommand20) + 2 ==
              static_cast<int>(CommandId::QuickCommand21));
static_assert(static_cast<int>(CommandId::HistorySlot1) + kHistorySlotCount - 1 ==
              static_cast<int>(CommandId::HistorySlot10));

struct OptionItem {
    WindowOption option;
    CommandId id;
};
constexpr OptionItem kOptionItems[] = {
    {WindowOption::KeepOnTop, CommandId::KeepOnTop},
    {WindowOption::ClickFillsInput, CommandId::ClickFillsInput},
    {WindowOption::ShowKeyCodes, CommandId::ShowKeyCodes},
};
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

CommandId quickCommand(int position) {
    // The three quick-command menus each have a row of their own before their ten items.
    const int menuGap = position / 10;
    return static_cast<CommandId>(static_cast<int>(CommandId::QuickCommand1) + position + menuGap);
}

CommandId historySlot(int slot) {
    return static_cast<CommandId>(static_cast<int>(CommandId::HistorySlot1) + slot - 1);
}

std::optional<int> quickCommandPosition(CommandId id) {
    for (int position = 0; position < kQuickCommandCount; ++position) {
        if (quickCommand(position) == id) return position;
    }
    return std::nullopt;
}

std::optional<int> historySlotOf(CommandId id) {
    const int slot = static_cast<int>(id) - static_cast<int>(CommandId::HistorySlot1) + 1;
    if (slot < 1 || slot > kHistorySlotCount) return std::nullopt;
    return slot;
}

CommandId optionCommand(WindowOption option) {
    for (const OptionItem& item : kOptionItems) {
        if (item.option == option) return item.id;
    }
    return CommandId::KeepOnTop;  // every option has its row above
}

std::optional<WindowOption> optionOf(CommandId id) {
    for (const OptionItem& item : kOptionItems) {
        if (item.id == id) return item.option;
    }
    return std::nullopt;
}

}  // namespace kvchat
