#include "app/menu_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u8;

TEST(MenuTable, IdsAreUniqueAndEveryParentIsAMenu) {
    std::set<int> ids;
    for (const MenuItem& item : menuItems()) {
        EXPECT_TRUE(ids.insert(static_cast<int>(item.id)).second) << item.name;
        EXPECT_GT(static_cast<int>(item.id), 1000) << item.name;
        if (item.parent != CommandId::MenuBar) {
            EXPECT_TRUE(hasChildren(item.parent)) << item.name;
            EXPECT_LT(static_cast<int>(item.parent), static_cast<int>(item.id)) << item.name;
        }
        EXPECT_EQ(findMenuItem(static_cast<int>(item.id)), &item);
    }
    EXPECT_EQ(findMenuItem(static_cast<int>(CommandId::MenuBar)), nullptr);
    EXPECT_EQ(findMenuItem(0), nullptr);
}

TEST(MenuTable, ShortcutsAndCheckMarks) {
    struct Case {
        CommandId id;
        const char* shortcut;
        CheckMark check;
    };
    const Case cases[] = {
        {CommandId::KeepOnTop, "F5", CheckMark::On},
        {CommandId::Exit, "Ctrl+Q", CheckMark::NoMark},
        {CommandId::SendChat, "F4", CheckMark::NoMark},
        {CommandId::ClickFillsInput, "F2", CheckMark::On},
        {CommandId::ClearInput, "F1", CheckMark::NoMark},
        {CommandId::CreatePhrase, "Ctrl+N", CheckMark::NoMark},
        {CommandId::EditSelectedPhrase, "Ctrl+S", CheckMark::NoMark},
        {CommandId::DeleteSelectedPhrase, "Shift+Del", CheckMark::NoMark},
        {CommandId::BriefDescription, "Ctrl+H", CheckMark::NoMark},
        {CommandId::ShowKeyCodes, "", CheckMark::Off},
        {CommandId::QuickCommand1, "", CheckMark::NoMark},
    };
    for (const Case& c : cases) {
        const MenuItem& item = menuItem(c.id);
        EXPECT_EQ(u8(shortcutText(item.shortcut)), c.shortcut) << item.name;
        EXPECT_EQ(item.check, c.check) << item.name;
    }
    int shortcuts = 0;
    for (const MenuItem& item : menuItems()) shortcuts += item.shortcut.present() ? 1 : 0;
    EXPECT_EQ(shortcuts, 9);
}

TEST(MenuTable, QuickCommandsAndHistorySlotsMapBothWays) {
    const std::tuple<int, CommandId, const char*> quick[] = {
        {0, CommandId::QuickCommand1, "语句...&1"},
        {1, CommandId::QuickCommand2, "语句...&2 "},
        {9, CommandId::QuickCommand10, "语句...&0"},
        {10, CommandId::QuickCommand11, "语句11...&1"},
        {19, CommandId::QuickCommand20, "语句20...&0"},
        {20, CommandId::QuickCommand21, "语句21...&1"},
        {29, CommandId::QuickCommand30, "语句30...&0"}};
    for (const auto& [position, id, caption] : quick) {
        EXPECT_EQ(quickCommand(position), id) << position;
        EXPECT_EQ(u8(menuItem(id).caption), caption);
        EXPECT_EQ(quickCommandPosition(id), position);
        EXPECT_EQ(menuItem(id).name, "QuickCommand" + std::to_string(position + 1));
    }
    for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
        const CommandId id = historySlot(slot);
        EXPECT_EQ(menuItem(id).name, "HistorySlot" + std::to_string(slot));
        EXPECT_EQ(historySlotOf(id), slot);
        EXPECT_EQ(u8(menuItem(id).caption), "开心就好...&" + std::to_string(slot % 10));
    }
    EXPECT_FALSE(quickCommandPosition(CommandId::QuickCommandMenu2).has_value());
    EXPECT_FALSE(historySlotOf(CommandId::QuickCommand1).has_value());
    EXPECT_FALSE(historySlotOf(CommandId::HistoryMenu).has_value());
}

TEST(MenuTable, EachOptionIsACheckMarkedItem) {
    const std::tuple<WindowOption, CommandId, CheckMark> options[] = {
        {WindowOption::KeepOnTop, CommandId::KeepOnTop, CheckMark::On},
        {WindowOption::ClickFillsInput, CommandId::ClickFillsInput, CheckMark::On},
        {WindowOption::ShowKeyCodes, CommandId::ShowKeyCodes, CheckMark::Off},
    };
    for (const auto& [option, id, mark] : options) {
        EXPECT_EQ(optionCommand(option), id);
        EXPECT_EQ(optionOf(id), option);
        EXPECT_EQ(menuItem(id).check, mark);
    }
    EXPECT_FALSE(optionOf(CommandId::SendChat).has_value());
    int checkMarked = 0;
    for (const MenuItem& item : menuItems()) {
        if (item.check == CheckMark::NoMark) continue;
        ++checkMarked;
        EXPECT_TRUE(optionOf(item.id).has_value()) << item.name;
    }
    EXPECT_EQ(checkMarked, 3);
}

}  // namespace
}  // namespace kvchat
