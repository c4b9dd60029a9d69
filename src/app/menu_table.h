#pragma once
// The window's whole menu tree as one table. The command ids, the menu bar and the accelerator
// table are all built from it, so a caption, shortcut or check mark is written down once.
//
// Each row: X(command, parent, caption, shortcut, initial check mark); the command names the
// item's id (CommandId::SendChat). Rows are in menu order; a parent comes before its children.
// The captions of the quick-command items and history slots are the ones their own modules
// start them with.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "phrases/quick_commands.h"
#include "platform/form_view.h"
#include "sending/history.h"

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

// The captions the quick-command items and the history slots start with, for the table below.
constexpr std::u16string_view QuickCaption(int position) {
    return kQuickCommandDesignCaptions[static_cast<std::size_t>(position)];
}
constexpr std::u16string_view HistoryCaption(int slot) {
    return kHistoryDesignCaptions[static_cast<std::size_t>(slot - 1)];
}

// clang-format off
#define KVCHAT_MENU_TABLE(X) \
    X(WindowMenu, MenuBar, u"菜单(&M)", NoKey, NoMark) /* menu: the window and exit */ \
    X(KeepOnTop, WindowMenu, u"窗口置于顶层", Key(kVkF5), On) /* keep the window above ordinary windows */ \
    X(Exit, WindowMenu, u"退出&1", Ctrl('Q'), NoMark) /* end the program */ \
    X(ChatMenu, MenuBar, u"聊天命令(&N)", NoKey, NoMark) /* menu: chat commands */ \
    X(SendChat, ChatMenu, u"发送聊天", Key(kVkF4), NoMark) /* send the input box's text to the game */ \
    X(ClickFillsInput, ChatMenu, u"单击语句覆盖输入栏文字", Key(kVkF2), On) /* a click on a phrase puts it into the input box */ \
    X(ClearInput, ChatMenu, u"清空输入栏", Key(kVkF1), NoMark) /* empty the input box */ \
    X(HistoryMenu, ChatMenu, u"历史聊天...&N", NoKey, NoMark) /* submenu: the last ten texts sent */ \
    X(HistorySlot1, HistoryMenu, HistoryCaption(1), NoKey, NoMark) /* send history slot 1 again */ \
    X(HistorySlot2, HistoryMenu, HistoryCaption(2), NoKey, NoMark) /* send history slot 2 again */ \
    X(HistorySlot3, HistoryMenu, HistoryCaption(3), NoKey, NoMark) /* send history slot 3 again */ \
    X(HistorySlot4, HistoryMenu, HistoryCaption(4), NoKey, NoMark) /* send history slot 4 again */ \
    X(HistorySlot5, HistoryMenu, HistoryCaption(5), NoKey, NoMark) /* send history slot 5 again */ \
    X(HistorySlot6, HistoryMenu, HistoryCaption(6), NoKey, NoMark) /* send history slot 6 again */ \
    X(HistorySlot7, HistoryMenu, HistoryCaption(7), NoKey, NoMark) /* send history slot 7 again */ \
    X(HistorySlot8, HistoryMenu, HistoryCaption(8), NoKey, NoMark) /* send history slot 8 again */ \
    X(HistorySlot9, HistoryMenu, HistoryCaption(9), NoKey, NoMark) /* send history slot 9 again */ \
    X(HistorySlot10, HistoryMenu, HistoryCaption(10), NoKey, NoMark) /* send history slot 10 again */ \
    X(QuickCommandMenu1, MenuBar, u"快捷命令1+ (&1)", NoKey, NoMark) /* menu: quick commands, phrases 1 to 10 */ \
    X(QuickCommand1, QuickCommandMenu1, QuickCaption(0), NoKey, NoMark) /* send phrase 1 */ \
    X(QuickCommand2, QuickCommandMenu1, QuickCaption(1), NoKey, NoMark) /* send phrase 2 */ \
    X(QuickCommand3, QuickCommandMenu1, QuickCaption(2), NoKey, NoMark) /* send phrase 3 */ \
    X(QuickCommand4, QuickCommandMenu1, QuickCaption(3), NoKey, NoMark) /* send phrase 4 */ \
    X(QuickCommand5, QuickCommandMenu1, QuickCaption(4), NoKey, NoMark) /* send phrase 5 */ \
    X(QuickCommand6, QuickCommandMenu1, QuickCaption(5), NoKey, NoMark) /* send phrase 6 */ \
    X(QuickCommand7, QuickCommandMenu1, QuickCaption(6), NoKey, NoMark) /* send phrase 7 */ \
    X(QuickCommand8, QuickCommandMenu1, QuickCaption(7), NoKey, NoMark) /* send phrase 8 */ \
    X(QuickCommand9, QuickCommandMenu1, QuickCaption(8), NoKey, NoMark) /* send phrase 9 */ \
    X(QuickCommand10, QuickCommandMenu1, QuickCaption(9), NoKey, NoMark) /* send phrase 10 */ \
    X(QuickCommandMenu2, MenuBar, u"快捷命令10+ (&2)", NoKey, NoMark) /* menu: quick commands, phrases 11 to 20 */ \
    X(QuickCommand11, QuickCommandMenu2, QuickCaption(10), NoKey, NoMark) /* send phrase 11 */ \
    X(QuickCommand12, QuickCommandMenu2, QuickCaption(11), NoKey, NoMark) /* send phrase 12 */ \
    X(QuickCommand13, QuickCommandMenu2, QuickCaption(12), NoKey, NoMark) /* send phrase 13 */ \
    X(QuickCommand14, QuickCommandMenu2, QuickCaption(13), NoKey, NoMark) /* send phrase 14 */ \
    X(QuickCommand15, QuickCommandMenu2, QuickCaption(14), NoKey, NoMark) /* send phrase 15 */ \
    X(QuickCommand16, QuickCommandMenu2, QuickCaption(15), NoKey, NoMark) /* send phrase 16 */ \
    X(QuickCommand17, QuickCommandMenu2, QuickCaption(16), NoKey, NoMark) /* send phrase 17 */ \
    X(QuickCommand18, QuickCommandMenu2, QuickCaption(17), NoKey, NoMark) /* send phrase 18 */ \
    X(QuickCommand19, QuickCommandMenu2, QuickCaption(18), NoKey, NoMark) /* send phrase 19 */ \
    X(QuickCommand20, QuickCommandMenu2, QuickCaption(19), NoKey, NoMark) /* send phrase 20 */ \
    X(QuickCommandMenu3, MenuBar, u"快捷命令20+ (&3)", NoKey, NoMark) /* menu: quick commands, phrases 21 to 30 */ \
    X(QuickCommand21, QuickCommandMenu3, QuickCaption(20), NoKey, NoMark) /* send phrase 21 */ \
    X(QuickCommand22, QuickCommandMenu3, QuickCaption(21), NoKey, NoMark) /* send phrase 22 */ \
    X(QuickCommand23, QuickCommandMenu3, QuickCaption(22), NoKey, NoMark) /* send phrase 23 */ \
    X(QuickCommand24, QuickCommandMenu3, QuickCaption(23), NoKey, NoMark) /* send phrase 24 */ \
    X(QuickCommand25, QuickCommandMenu3, QuickCaption(24), NoKey, NoMark) /* send phrase 25 */ \
    X(QuickCommand26, QuickCommandMenu3, QuickCaption(25), NoKey, NoMark) /* send phrase 26 */ \
    X(QuickCommand27, QuickCommandMenu3, QuickCaption(26), NoKey, NoMark) /* send phrase 27 */ \
    X(QuickCommand28, QuickCommandMenu3, QuickCaption(27), NoKey, NoMark) /* send phrase 28 */ \
    X(QuickCommand29, QuickCommandMenu3, QuickCaption(28), NoKey, NoMark) /* send phrase 29 */ \
    X(QuickCommand30, QuickCommandMenu3, QuickCaption(29), NoKey, NoMark) /* send phrase 30 */ \
    X(PhraseMenu, MenuBar, u"编辑选中(&S)", NoKey, NoMark) /* menu: the phrase commands */ \
    X(CreatePhrase, PhraseMenu, u"创建新语句", Ctrl('N'), NoMark) /* store the input box as a new phrase */ \
    X(EditSelectedPhrase, PhraseMenu, u"编辑选中", Ctrl('S'), NoMark) /* overwrite the selected phrase with the input box */ \
    X(DeleteSelectedPhrase, PhraseMenu, u"删除选中", Shift(kVkDelete), NoMark) /* delete the selected phrase */ \
    X(HelpMenu, MenuBar, u"帮助(&H)", NoKey, NoMark) /* menu: help */ \
    X(BriefDescription, HelpMenu, u"简单说明", Ctrl('H'), NoMark) /* show the brief description */ \
    X(About, HelpMenu, u"关于作者", NoKey, NoMark) /* show the maker's credit line */ \
    X(ShowKeyCodes, HelpMenu, u"检测键值", NoKey, Off) /* show each typed character's code in the caption */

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
    std::string_view name;  // the command's name, for messages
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

// The quick-command item of a phrase position (0..29) and the item of a history slot (1..10).
CommandId quickCommand(int position);
CommandId historySlot(int slot);
// The phrase position or history slot a command stands for, if it is one.
std::optional<int> quickCommandPosition(CommandId id);
std::optional<int> historySlotOf(CommandId id);
// The menu item that holds a window option as its check mark, and the other way round.
CommandId optionCommand(WindowOption option);
std::optional<WindowOption> optionOf(CommandId id);

}  // namespace kvchat
