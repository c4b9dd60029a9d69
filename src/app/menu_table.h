#pragma once
// The window's whole menu tree as one table. The command ids, the menu bar and the accelerator
// table are all built from it, so a caption, shortcut or check mark is written down once.
//
// Each row: X(control name, parent, caption, shortcut, initial check mark). The control names
// are the ones the window has always had; the comment after each row says what it means.
// Rows are in menu order; a parent comes before its children.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvchat {

// Virtual-key codes used by the shortcuts (the values Windows uses).
inline constexpr std::uint8_t kVkDelete = 0x2E;
inline constexpr std::uint8_t kVkF1 = 0x70;
inline constexpr std::uint8_t kVkF2 = 0x71;
inline constexpr std::uint8_t kVkF4 = 0x73;
inline constexpr std::uint8_t kVkF5 = 0x74;

struct Shortcut {
    std::uint8_t virtualKey = 0;  // 0: no shortcut
    bool ctrl = false;
    bool shift = false;

    constexpr bool present() const { return virtualKey != 0; }
    friend constexpr bool operator==(const Shortcut&, const Shortcut&) = default;
};

enum class CheckMark : std::uint8_t { NoMark, Off, On };

// clang-format off
#define KVCHAT_MENU_TABLE(X) \
    X(lkjsdlskjdlf, MenuBar, u"菜单(&M)", NoKey, NoMark) /* menu: window and exit */ \
    X(gotop, lkjsdlskjdlf, u"窗口置于顶层", Key(kVkF5), On) /* keep the window on top */ \
    X(cgdxbfvdcsd, lkjsdlskjdlf, u"退出&1", Ctrl('Q'), NoMark) /* exit */ \
    X(hkjfdfgt, MenuBar, u"聊天命令(&N)", NoKey, NoMark) /* menu: chat commands */ \
    X(lkjldfgjldfk, hkjfdfgt, u"发送聊天", Key(kVkF4), NoMark) /* send the input box's text */ \
    X(c1, hkjfdfgt, u"单击语句覆盖输入栏文字", Key(kVkF2), On) /* a click on a phrase fills the input box */ \
    X(kdgfgdhtbdr, hkjfdfgt, u"清空输入栏", Key(kVkF1), NoMark) /* clear the input box */ \
    X(gjhfdstfdhfghg, hkjfdfgt, u"历史聊天...&N", NoKey, NoMark) /* submenu: chat history */ \
    X(lisi1, gjhfdstfdhfghg, u"开心就好...&1", NoKey, NoMark) /* history slot 1 */ \
    X(lisi2, gjhfdstfdhfghg, u"开心就好...&2", NoKey, NoMark) /* history slot 2 */ \
    X(lisi3, gjhfdstfdhfghg, u"开心就好...&3", NoKey, NoMark) /* history slot 3 */ \
    X(lisi4, gjhfdstfdhfghg, u"开心就好...&4", NoKey, NoMark) /* history slot 4 */ \
    X(lisi5, gjhfdstfdhfghg, u"开心就好...&5", NoKey, NoMark) /* history slot 5 */ \
    X(lisi6, gjhfdstfdhfghg, u"开心就好...&6", NoKey, NoMark) /* history slot 6 */ \
    X(lisi7, gjhfdstfdhfghg, u"开心就好...&7", NoKey, NoMark) /* history slot 7 */ \
    X(lisi8, gjhfdstfdhfghg, u"开心就好...&8", NoKey, NoMark) /* history slot 8 */ \
    X(lisi9, gjhfdstfdhfghg, u"开心就好...&9", NoKey, NoMark) /* history slot 9 */ \
    X(lisi0, gjhfdstfdhfghg, u"开心就好...&0", NoKey, NoMark) /* history slot 10 */ \
    X(jhkhgfdgh, MenuBar, u"快捷命令1+ (&1)", NoKey, NoMark) /* menu: quick commands 1 to 10 */ \
    X(yj0, jhkhgfdgh, u"语句...&1", NoKey, NoMark) /* quick command: phrase 1 */ \
    X(yj1, jhkhgfdgh, u"语句...&2 ", NoKey, NoMark) /* quick command: phrase 2 */ \
    X(yj2, jhkhgfdgh, u"语句...&3", NoKey, NoMark) /* quick command: phrase 3 */ \
    X(yj3, jhkhgfdgh, u"语句...&4", NoKey, NoMark) /* quick command: phrase 4 */ \
    X(yj4, jhkhgfdgh, u"语句...&5", NoKey, NoMark) /* quick command: phrase 5 */ \
    X(yj5, jhkhgfdgh, u"语句...&6", NoKey, NoMark) /* quick command: phrase 6 */ \
    X(yj6, jhkhgfdgh, u"语句...&7", NoKey, NoMark) /* quick command: phrase 7 */ \
    X(yj7, jhkhgfdgh, u"语句...&8", NoKey, NoMark) /* quick command: phrase 8 */ \
    X(yj8, jhkhgfdgh, u"语句...&9", NoKey, NoMark) /* quick command: phrase 9 */ \
    X(yj9, jhkhgfdgh, u"语句...&0", NoKey, NoMark) /* quick command: phrase 10 */ \
    X(gjhgzfdshg, MenuBar, u"快捷命令10+ (&2)", NoKey, NoMark) /* menu: quick commands 11 to 20 */ \
    X(yj10, gjhgzfdshg, u"语句11...&1", NoKey, NoMark) /* quick command: phrase 11 */ \
    X(yj11, gjhgzfdshg, u"语句12...&2", NoKey, NoMark) /* quick command: phrase 12 */ \
    X(yj12, gjhgzfdshg, u"语句13...&3", NoKey, NoMark) /* quick command: phrase 13 */ \
    X(yj13, gjhgzfdshg, u"语句14...&4", NoKey, NoMark) /* quick command: phrase 14 */ \
    X(yj14, gjhgzfdshg, u"语句15...&5", NoKey, NoMark) /* quick command: phrase 15 */ \
    X(yj15, gjhgzfdshg, u"语句16...&6", NoKey, NoMark) /* quick command: phrase 16 */ \
    X(yj16, gjhgzfdshg, u"语句17...&7", NoKey, NoMark) /* quick command: phrase 17 */ \
    X(yj17, gjhgzfdshg, u"语句18...&8", NoKey, NoMark) /* quick command: phrase 18 */ \
    X(yj18, gjhgzfdshg, u"语句19...&9", NoKey, NoMark) /* quick command: phrase 19 */ \
    X(yj19, gjhgzfdshg, u"语句20...&0", NoKey, NoMark) /* quick command: phrase 20 */ \
    X(hgfdfgerttr, MenuBar, u"快捷命令20+ (&3)", NoKey, NoMark) /* menu: quick commands 21 to 30 */ \
    X(yj20, hgfdfgerttr, u"语句21...&1", NoKey, NoMark) /* quick command: phrase 21 */ \
    X(yj21, hgfdfgerttr, u"语句22...&2", NoKey, NoMark) /* quick command: phrase 22 */ \
    X(yj22, hgfdfgerttr, u"语句23...&3", NoKey, NoMark) /* quick command: phrase 23 */ \
    X(yj23, hgfdfgerttr, u"语句24...&4", NoKey, NoMark) /* quick command: phrase 24 */ \
    X(yj24, hgfdfgerttr, u"语句25...&5", NoKey, NoMark) /* quick command: phrase 25 */ \
    X(yj25, hgfdfgerttr, u"语句26...&6", NoKey, NoMark) /* quick command: phrase 26 */ \
    X(yj26, hgfdfgerttr, u"语句27...&7", NoKey, NoMark) /* quick command: phrase 27 */ \
    X(yj27, hgfdfgerttr, u"语句28...&8", NoKey, NoMark) /* quick command: phrase 28 */ \
    X(yj28, hgfdfgerttr, u"语句29...&9", NoKey, NoMark) /* quick command: phrase 29 */ \
    X(yj29, hgfdfgerttr, u"语句30...&0", NoKey, NoMark) /* quick command: phrase 30 */ \
    X(sehkdrgfdhf, MenuBar, u"编辑选中(&S)", NoKey, NoMark) /* menu: edit the phrases */ \
    X(newhjkdxgfrdfh, sehkdrgfdhf, u"创建新语句", Ctrl('N'), NoMark) /* create a phrase from the input box */ \
    X(hkgjhdfgfgkhjfdtg, sehkdrgfdhf, u"编辑选中", Ctrl('S'), NoMark) /* overwrite the selected phrase */ \
    X(delhjkfged, sehkdrgfdhf, u"删除选中", Shift(kVkDelete), NoMark) /* delete the selected phrase */ \
    X(helpljohfgdf, MenuBar, u"帮助(&H)", NoKey, NoMark) /* menu: help */ \
    X(gfdghdffghnggb, helpljohfgdf, u"简单说明", Ctrl('H'), NoMark) /* brief description */ \
    X(ouiuehfisuhf, helpljohfgdf, u"关于作者", NoKey, NoMark) /* about the author */ \
    X(checkget, helpljohfgdf, u"检测键值", NoKey, Off) /* show key codes in the caption */

// clang-format on

// Command ids start well above 0 so they never meet the ids the system uses for its own items.
enum class CommandId : int {
    MenuBar = 40000,  // the menu bar itself: parent of the top-level menus
#define KVCHAT_MENU_ID(name, parent, caption, shortcut, check) name,
    KVCHAT_MENU_TABLE(KVCHAT_MENU_ID)
#undef KVCHAT_MENU_ID
};

struct MenuItem {
    CommandId id;
    std::string_view name;  // control name
    CommandId parent;       // CommandId::MenuBar for the top-level menus
    std::u16string_view caption;
    Shortcut shortcut;
    CheckMark check;
};

namespace menu_table_detail {
constexpr Shortcut NoKey{};
constexpr Shortcut Key(std::uint8_t vk) {
    return {vk, false, false};
}
constexpr Shortcut Ctrl(char letter) {
    return {static_cast<std::uint8_t>(letter), true, false};
}
constexpr Shortcut Shift(std::uint8_t vk) {
    return {vk, false, true};
}
constexpr CheckMark NoMark = CheckMark::NoMark;
constexpr CheckMark Off = CheckMark::Off;
constexpr CheckMark On = CheckMark::On;
}  // namespace menu_table_detail

inline constexpr MenuItem kMenuItems[] = {
#define KVCHAT_MENU_ROW(name, parent, caption, shortcut, check)                               \
    {CommandId::name,         #name, CommandId::parent, caption, menu_table_detail::shortcut, \
     menu_table_detail::check},
    KVCHAT_MENU_TABLE(KVCHAT_MENU_ROW)
#undef KVCHAT_MENU_ROW
};

std::span<const MenuItem> menuItems();
// The row of a command id, or nothing for an id the table does not have.
const MenuItem* findMenuItem(int id);
const MenuItem& menuItem(CommandId id);
// True for an item that opens a submenu (some row names it as parent).
bool hasChildren(CommandId id);
// "F5", "Ctrl+Q", "Shift+Del": how a shortcut is written beside its caption.
std::u16string shortcutText(const Shortcut& shortcut);

// Quick-command item k (0..29) is yj<k>; history slot s (1..10) is lisi1..lisi9, lisi0.
inline constexpr int kQuickCommandCount = 30;
inline constexpr int kHistorySlotCount = 10;
CommandId quickCommandId(int k);
CommandId historySlotId(int slot);
// The quick-command index or history slot a command stands for, if it is one.
std::optional<int> quickCommandIndex(CommandId id);
std::optional<int> historySlotIndex(CommandId id);

}  // namespace kvchat
