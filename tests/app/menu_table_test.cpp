#include "app/menu_table.h"

#include <gtest/gtest.h>

#include <set>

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
        {CommandId::gotop, "F5", CheckMark::On},
        {CommandId::cgdxbfvdcsd, "Ctrl+Q", CheckMark::NoMark},
        {CommandId::lkjldfgjldfk, "F4", CheckMark::NoMark},
        {CommandId::c1, "F2", CheckMark::On},
        {CommandId::kdgfgdhtbdr, "F1", CheckMark::NoMark},
        {CommandId::newhjkdxgfrdfh, "Ctrl+N", CheckMark::NoMark},
        {CommandId::hkgjhdfgfgkhjfdtg, "Ctrl+S", CheckMark::NoMark},
        {CommandId::delhjkfged, "Shift+Del", CheckMark::NoMark},
        {CommandId::gfdghdffghnggb, "Ctrl+H", CheckMark::NoMark},
        {CommandId::checkget, "", CheckMark::Off},
        {CommandId::yj0, "", CheckMark::NoMark},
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
    const std::pair<int, const char*> quick[] = {
        {0, "语句...&1"},    {1, "语句...&2 "},   {9, "语句...&0"},   {10, "语句11...&1"},
        {19, "语句20...&0"}, {20, "语句21...&1"}, {29, "语句30...&0"}};
    for (const auto& [k, caption] : quick) {
        const CommandId id = quickCommandId(k);
        EXPECT_EQ(u8(menuItem(id).caption), caption);
        EXPECT_EQ(quickCommandIndex(id), k);
        EXPECT_EQ(menuItem(id).name, "yj" + std::to_string(k));
    }
    for (int slot = 1; slot <= kHistorySlotCount; ++slot) {
        const CommandId id = historySlotId(slot);
        EXPECT_EQ(menuItem(id).name, "lisi" + std::to_string(slot % 10));
        EXPECT_EQ(historySlotIndex(id), slot);
        EXPECT_EQ(u8(menuItem(id).caption), "开心就好...&" + std::to_string(slot % 10));
    }
    EXPECT_FALSE(quickCommandIndex(CommandId::gjhgzfdshg).has_value());
    EXPECT_FALSE(historySlotIndex(CommandId::yj0).has_value());
    EXPECT_FALSE(historySlotIndex(CommandId::gjhfdstfdhfghg).has_value());
}

}  // namespace
}  // namespace kvchat
