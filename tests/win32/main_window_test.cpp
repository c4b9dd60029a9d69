// The main window as it opens (frame, controls, fonts, colours, menus, shortcuts) at the window's
// DPI, its FormView operations, and the messages that reach MainForm's handlers.
//
// Each test opens a window of its own; the start-up runs as in the program, without a phrase file
// beside the test program, so the list is empty. Nothing here sends: a send would type into
// whatever has the focus.
#include "app/win32/main_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <vector>

#include "platform/win32/hotkey_hook.h"
#include "platform/win32/win32_util.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

using test::u8;

constexpr char16_t kCaption[] =
    u"《KESTRELVORN》聊天输入工具 v1.1 - 输入文字回车发到游戏/双击常用语句发送到游戏";

std::u16string windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), text.size())));
    return narrow16(text);
}

std::u16string className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    std::u16string text = narrow16(name);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; });
    return text;
}

// The children from the top of the z-order down.
std::vector<HWND> childrenInZOrder(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

std::u16string menuString(HMENU menu, UINT position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, position, text, 256, MF_BYPOSITION);
    return narrow16(text);
}

std::u16string menuStringOf(HMENU menuBar, CommandId id) {
    wchar_t text[256] = {};
    GetMenuStringW(menuBar, static_cast<UINT>(id), text, 256, MF_BYCOMMAND);
    return narrow16(text);
}

bool checkedInMenu(HMENU menuBar, CommandId id) {
    return (GetMenuState(menuBar, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pointer away from the window: over the edge strip it would move the window. Twice,
        // since Wine moves the X pointer only when the position it knows changes, and a fresh
        // Wine session knows (0, 0) wherever the pointer is.
        SetCursorPos(1, 1);
        SetCursorPos(0, 0);
        window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
        ASSERT_TRUE(window->create(SW_SHOW));
        hwnd = window->handle();
        for (HWND child : childrenInZOrder(hwnd)) {
            if (className(child) == u"EDIT") inputBox = child;
            if (className(child) == u"LISTBOX") phraseList = child;
        }
        ASSERT_TRUE(inputBox && phraseList);
        dpi = static_cast<int>(GetDpiForWindow(hwnd));
        test::pumpMessages();
    }

    void TearDown() override {
        hotkey_hook::remove(hwnd);
        hotkey_hook::setHandler(nullptr);
        DestroyWindow(hwnd);
        window.reset();
        test::pumpMessages();
    }

    // A design length in twips as pixels at the window's DPI.
    int pixels(int twips) const { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

    // Runs the window's message loop over the messages posted so far, then returns.
    void runPostedMessages() {
        PostQuitMessage(0);
        window->run();
    }

    std::unique_ptr<MainWindow> window;
    HWND hwnd = nullptr;
    HWND inputBox = nullptr;
    HWND phraseList = nullptr;
    int dpi = 96;
};

TEST_F(MainWindowTest, OpensAsDesigned) {
    RecordProperty("dpi", dpi);
    EXPECT_EQ(u8(windowText(hwnd)), u8(kCaption));

    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "close box";
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) << "on top from the start";

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, pixels(9120));
    EXPECT_EQ(client.bottom, pixels(8955)) << "the menu bar does not take from the client area";
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    EXPECT_EQ(origin.x, pixels(10680));
    EXPECT_EQ(origin.y, pixels(2400));

    EXPECT_EQ(u8(windowText(inputBox)), "大家好！");
    EXPECT_EQ(SendMessageW(phraseList, LB_GETCOUNT, 0, 0), 0) << "no phrase file, no phrases";
    EXPECT_EQ(GetFocus(), phraseList) << "first in tab order";
}

TEST_F(MainWindowTest, ControlsLieInZOrderAtTheirPlacesAtTheWindowsDpi) {
    struct Expected {
        const char* name;
        std::u16string windowClass;
        int left, top, width, height;  // twips
    };
    const Expected expected[] = {
        {"input box", u"EDIT", 480, 7400, 8130, 1335},
        {"phrase list", u"LISTBOX", 480, 2080, 8130, 5310},
        {"edge strip", u"KVCHATPICTURE", 0, 1875, 495, 7695},
        {"banner", u"KVCHATPICTURE", 480, 240, 8130, 1650},
        {"background", u"KVCHATPICTURE", -840, -600, 10695, 10755},
    };
    const std::vector<HWND> children = childrenInZOrder(hwnd);
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(::testing::Message() << e.name << " at " << dpi << " dpi");
        EXPECT_EQ(u8(className(children[i])), u8(e.windowClass));
        RECT r{};
        GetWindowRect(children[i], &r);
        MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, pixels(e.left));
        EXPECT_EQ(r.top, pixels(e.top));
        EXPECT_EQ(r.right - r.left, pixels(e.width));
        EXPECT_EQ(r.bottom - r.top, pixels(e.height));
    }
}

TEST_F(MainWindowTest, TheInputBoxIsMultiLineAndThePhraseListAnUnsortedSingleSelectionList) {
    const LONG textStyle = GetWindowLongW(inputBox, GWL_STYLE);
    EXPECT_TRUE(textStyle & ES_MULTILINE);
    EXPECT_TRUE(textStyle & WS_VSCROLL);

    const LONG listStyle = GetWindowLongW(phraseList, GWL_STYLE);
    EXPECT_FALSE(listStyle & LBS_SORT);
    EXPECT_FALSE(listStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
    EXPECT_TRUE(listStyle & LBS_NOTIFY) << "clicks and double clicks reach the window";

    window->setPhraseListItems({u"3.丙", u"1.甲", u"2.乙"});
    wchar_t item[16] = {};
    SendMessageW(phraseList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_EQ(u8(narrow16(item)), "3.丙") << "kept in the order given";
    EXPECT_EQ(SendMessageW(phraseList, LB_GETSELCOUNT, 0, 0), LB_ERR) << "single selection";
}

TEST_F(MainWindowTest, FontsAreSimSunAtTheWindowsDpi) {
    struct Expected {
        const char* name;
        HWND control;
        double points;
        LONG weight;
    };
    const Expected expected[] = {{"input box", inputBox, 15.75, FW_BOLD},
                                 {"phrase list", phraseList, 12, FW_NORMAL}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(e.control, WM_GETFONT, 0, 0));
        ASSERT_TRUE(font);
        LOGFONTW logFont{};
        ASSERT_EQ(GetObjectW(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(logFont)));
        EXPECT_EQ(u8(narrow16(logFont.lfFaceName)), "宋体");
        EXPECT_EQ(logFont.lfHeight, -std::lround(e.points * dpi / 72)) << "character height";
        EXPECT_EQ(logFont.lfWeight, e.weight);
        EXPECT_EQ(logFont.lfCharSet, GB2312_CHARSET);
        EXPECT_FALSE(logFont.lfItalic);
    }
}

TEST_F(MainWindowTest, ColoursOfTheInputBoxAndThePhraseList) {
    struct Expected {
        const char* name;
        HWND control;
        UINT message;
        COLORREF back, fore;
    };
    const Expected expected[] = {
        {"input box", inputBox, WM_CTLCOLOREDIT, RGB(0, 0, 0), RGB(255, 255, 0)},
        {"phrase list", phraseList, WM_CTLCOLORLISTBOX, RGB(64, 64, 0), RGB(255, 255, 0)},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        HDC dc = GetDC(e.control);
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            hwnd, e.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(e.control)));
        EXPECT_EQ(GetTextColor(dc), e.fore);
        EXPECT_EQ(GetBkColor(dc), e.back);
        ReleaseDC(e.control, dc);
        LOGBRUSH logBrush{};
        ASSERT_TRUE(brush);
        ASSERT_TRUE(GetObjectW(brush, sizeof(logBrush), &logBrush));
        EXPECT_EQ(logBrush.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(logBrush.lbColor, e.back);
    }
}

TEST_F(MainWindowTest, MenuBarFollowsTheMenuTable) {
    HMENU bar = window->menuBar();
    ASSERT_EQ(GetMenu(hwnd), bar);
    const char* titles[] = {"菜单(&M)",         "聊天命令(&N)",     "快捷命令1+ (&1)",
                            "快捷命令10+ (&2)", "快捷命令20+ (&3)", "编辑选中(&S)",
                            "帮助(&H)"};
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(std::size(titles)));
    for (UINT i = 0; i < std::size(titles); ++i) EXPECT_EQ(u8(menuString(bar, i)), titles[i]);

    // Walking the menus depth first meets the table's rows in order.
    struct Place {
        HMENU menu;
        UINT position;
    };
    std::vector<Place> places;
    auto walk = [&](auto&& self, HMENU menu) -> void {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            places.push_back({menu, static_cast<UINT>(i)});
            if (HMENU submenu = GetSubMenu(menu, i)) self(self, submenu);
        }
    };
    walk(walk, bar);
    const std::span<const MenuItem> rows = menuItems();
    ASSERT_EQ(places.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuItem& row = rows[i];
        SCOPED_TRACE(std::string(row.name));
        std::u16string text(row.caption);
        if (row.shortcut.present()) {
            text += u'\t';
            text += shortcutText(row.shortcut);
        }
        EXPECT_EQ(u8(menuString(places[i].menu, places[i].position)), u8(text));
        const bool opensMenu = GetSubMenu(places[i].menu, static_cast<int>(places[i].position));
        EXPECT_EQ(opensMenu, hasChildren(row.id));
        if (!opensMenu) {
            EXPECT_EQ(GetMenuItemID(places[i].menu, static_cast<int>(places[i].position)),
                      static_cast<UINT>(row.id));
            EXPECT_EQ(checkedInMenu(bar, row.id), row.check == CheckMark::On);
        }
        // For an item that opens a menu the high byte is that menu's item count.
        UINT state = GetMenuState(places[i].menu, places[i].position, MF_BYPOSITION);
        if (opensMenu) state = LOBYTE(state);
        EXPECT_FALSE(state & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
    }

    // As they read in the window.
    const std::pair<CommandId, const char*> samples[] = {
        {CommandId::KeepOnTop, "窗口置于顶层\tF5"},
        {CommandId::Exit, "退出&1\tCtrl+Q"},
        {CommandId::ClickFillsInput, "单击语句覆盖输入栏文字\tF2"},
        {CommandId::DeleteSelectedPhrase, "删除选中\tShift+Del"},
        {CommandId::QuickCommand2, "语句...&2 "},
        {CommandId::HistorySlot10, "开心就好...&0"},
        {CommandId::ShowKeyCodes, "检测键值"},
    };
    for (const auto& [id, text] : samples) EXPECT_EQ(u8(menuStringOf(bar, id)), text);
    EXPECT_TRUE(checkedInMenu(bar, CommandId::KeepOnTop));
    EXPECT_TRUE(checkedInMenu(bar, CommandId::ClickFillsInput));
    EXPECT_FALSE(checkedInMenu(bar, CommandId::ShowKeyCodes));
}

TEST_F(MainWindowTest, AcceleratorsAreTheMenuShortcuts) {
    auto command = [](CommandId id) { return static_cast<WORD>(id); };
    std::vector<std::tuple<BYTE, WORD, WORD>> expected = {
        {FVIRTKEY, VK_F5, command(CommandId::KeepOnTop)},
        {FVIRTKEY | FCONTROL, 'Q', command(CommandId::Exit)},
        {FVIRTKEY, VK_F4, command(CommandId::SendChat)},
        {FVIRTKEY, VK_F2, command(CommandId::ClickFillsInput)},
        {FVIRTKEY, VK_F1, command(CommandId::ClearInput)},
        {FVIRTKEY | FCONTROL, 'N', command(CommandId::CreatePhrase)},
        {FVIRTKEY | FCONTROL, 'S', command(CommandId::EditSelectedPhrase)},
        {FVIRTKEY | FSHIFT, VK_DELETE, command(CommandId::DeleteSelectedPhrase)},
        {FVIRTKEY | FCONTROL, 'H', command(CommandId::BriefDescription)},
    };
    const int count = CopyAcceleratorTableW(window->accelerators(), nullptr, 0);
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    std::vector<ACCEL> table(static_cast<std::size_t>(count));
    CopyAcceleratorTableW(window->accelerators(), table.data(), count);
    std::vector<std::tuple<BYTE, WORD, WORD>> actual;
    for (const ACCEL& a : table)
        actual.emplace_back(a.fVirt & ~0x80, a.key, a.cmd);  // 0x80: last entry
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected);
}

TEST_F(MainWindowTest, TheInputBoxRoundTripsAnyText) {
    std::u16string longText;
    for (int i = 0; i < 7000; ++i) longText += u"很长的一句话，\r\n";
    const std::pair<const char*, std::u16string> cases[] = {
        {"empty", u""},
        {"Chinese", u"大家好！"},
        {"line breaks", u"第一行\r\n第二行"},
        {"surrogate pair", u"笑😀"},
        {"longer than a user may type", longText},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        window->setInputText(text);
        EXPECT_TRUE(window->inputText() == text)
            << window->inputText().size() << " of " << text.size();
    }
}

TEST_F(MainWindowTest, PastingALongTextIntoTheInputBoxKeepsAllOfIt) {
    std::u16string longText;
    for (int i = 0; i < 5000; ++i) longText += u"很长的一句话，\r\n";
    Win32Desktop desktop{u""};
    desktop.attach(hwnd);
    ASSERT_TRUE(desktop.setClipboardText(longText));
    window->setInputText(u"");

    SendMessageW(inputBox, WM_PASTE, 0, 0);  // what Ctrl+V in the box does

    EXPECT_EQ(window->inputText().size(), longText.size());
    EXPECT_TRUE(window->inputText() == longText);
}

TEST_F(MainWindowTest, CaretGoesWhereAskedWithNothingSelected) {
    window->setInputText(u"大家好！");
    window->focusInputBox();
    EXPECT_EQ(GetFocus(), inputBox);
    for (std::size_t index : {std::size_t{0}, std::size_t{2}, std::size_t{4}}) {
        SendMessageW(inputBox, EM_SETSEL, 0, -1);  // everything selected before
        window->setInputCaret(index);
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(inputBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, index);
        EXPECT_EQ(end, index);
    }
}

TEST_F(MainWindowTest, ListHoldsManyItemsAndNewItemsLeaveNoneSelected) {
    TextList items;
    for (int i = 1; i <= 40000; ++i) items.push_back(narrow16(std::to_wstring(i)) + u".语句");
    window->setPhraseListItems(items);

    EXPECT_EQ(SendMessageW(phraseList, LB_GETCOUNT, 0, 0), 40000);
    EXPECT_EQ(window->selectedPhraseIndex(), -1);
    EXPECT_EQ(window->selectedPhraseItemText(), u"");
    // Past the 16-bit indexes of old list boxes.
    for (int index : {0, 32767, 32768, 39999}) {
        SendMessageW(phraseList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        EXPECT_EQ(window->selectedPhraseIndex(), index);
        EXPECT_EQ(u8(window->selectedPhraseItemText()), u8(items[static_cast<std::size_t>(index)]));
    }

    window->setPhraseListItems({u"1.甲", u"2.乙"});
    EXPECT_EQ(SendMessageW(phraseList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(window->selectedPhraseIndex(), -1) << "replacing the items clears the selection";
    EXPECT_EQ(window->selectedPhraseItemText(), u"");
}

TEST_F(MainWindowTest, MenuCaptionKeepsTheShortcutAndTheCheckMark) {
    HMENU bar = window->menuBar();
    window->setQuickCommandCaption(0, u"语句...&1 ... 大家好！");
    EXPECT_EQ(u8(menuStringOf(bar, CommandId::QuickCommand1)), "语句...&1 ... 大家好！");
    window->setQuickCommandCaption(29, u"语句30...&0 ... 再见");
    EXPECT_EQ(u8(menuStringOf(bar, CommandId::QuickCommand30)), "语句30...&0 ... 再见");
    window->setHistoryCaption(10, u"你好&&再见...&0");
    EXPECT_EQ(u8(menuStringOf(bar, CommandId::HistorySlot10)), "你好&&再见...&0");
    const std::tuple<CommandId, std::u16string, const char*> cases[] = {
        {CommandId::SendChat, u"发送", "发送\tF4"},
        {CommandId::ClickFillsInput, u"单击", "单击\tF2"},
    };
    for (const auto& [id, caption, shown] : cases) {
        window->setMenuCaption(id, caption);
        EXPECT_EQ(u8(menuStringOf(bar, id)), shown);
    }
    EXPECT_TRUE(window->isOptionOn(WindowOption::ClickFillsInput)) << "the check mark stays";
}

TEST_F(MainWindowTest, OptionsAreCheckMarksInTheMenu) {
    HMENU bar = window->menuBar();
    for (WindowOption option :
         {WindowOption::KeepOnTop, WindowOption::ClickFillsInput, WindowOption::ShowKeyCodes}) {
        const CommandId id = optionCommand(option);
        SCOPED_TRACE(std::string(menuItem(id).name));
        for (bool on : {true, false, true}) {
            window->setOptionOn(option, on);
            EXPECT_EQ(window->isOptionOn(option), on);
            EXPECT_EQ(checkedInMenu(bar, id), on);
        }
        CheckMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | MF_UNCHECKED);
        EXPECT_FALSE(window->isOptionOn(option)) << "read from the menu, no copy kept";
    }
}

TEST_F(MainWindowTest, SetWindowCaptionChangesTheTitleBar) {
    window->setWindowCaption(u"-27");
    EXPECT_EQ(u8(windowText(hwnd)), "-27");
}

// Messages from the system reach the right handlers.

TEST_F(MainWindowTest, HotKeyRetractsThenPopsOutWithAnEmptyFocusedInputBox) {
    Win32Desktop desktop{u""};
    desktop.attach(hwnd);
    const double twipsPerPixel = 1440.0 / dpi;
    const double screen = std::lround(desktop.screenWidthTwips());
    const double width = desktop.windowWidthTwips();
    const LPARAM ctrlF1 = MAKELPARAM(MOD_CONTROL, VK_F1);

    SendMessageW(hwnd, WM_HOTKEY, 1, ctrlF1);
    EXPECT_NEAR(desktop.windowLeftTwips(), screen - 300, twipsPerPixel) << "retracted";

    SendMessageW(hwnd, WM_HOTKEY, 1, ctrlF1);
    EXPECT_NEAR(desktop.windowLeftTwips(), screen - width + 300, twipsPerPixel) << "popped out";
    EXPECT_EQ(window->inputText(), u"");
    EXPECT_EQ(GetFocus(), inputBox);

    SendMessageW(hwnd, WM_HOTKEY, 1, ctrlF1);
    EXPECT_NEAR(desktop.windowLeftTwips(), screen - 300, twipsPerPixel) << "retracted again";
}

TEST_F(MainWindowTest, CloseBoxParksTheWindowInsteadOfClosingIt) {
    Win32Desktop desktop{u""};
    desktop.attach(hwnd);
    const double screen = std::lround(desktop.screenWidthTwips());

    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    test::pumpMessages();

    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_NEAR(desktop.windowLeftTwips(), screen - 400, 1440.0 / dpi) << "parked";
}

TEST_F(MainWindowTest, ShortcutsAndTypedCharactersAreSeenByTheWindowFirst) {
    SetFocus(phraseList);
    PostMessageW(phraseList, WM_KEYDOWN, VK_F2, 0);  // F2: the click-fill option off
    runPostedMessages();
    EXPECT_FALSE(window->isOptionOn(WindowOption::ClickFillsInput));

    window->setOptionOn(WindowOption::ShowKeyCodes, true);  // key codes shown in the caption
    window->focusInputBox();
    window->setInputCaret(4);
    PostMessageW(inputBox, WM_CHAR, L'a', 0);
    runPostedMessages();
    EXPECT_EQ(u8(windowText(hwnd)), "97");
    EXPECT_EQ(window->inputText(), u"大家好！a")
        << "an ordinary character goes on to the input box";

    SetFocus(phraseList);
    PostMessageW(phraseList, WM_CHAR, VK_ESCAPE, 0);  // Escape empties and focuses the input box
    runPostedMessages();
    EXPECT_EQ(window->inputText(), u"");
    EXPECT_EQ(GetFocus(), inputBox);
    EXPECT_EQ(u8(windowText(hwnd)), "27");

    PostMessageW(inputBox, WM_KEYDOWN, VK_TAB, 0);  // Tab moves between the list and the input box
    runPostedMessages();
    EXPECT_EQ(GetFocus(), phraseList);
}

TEST_F(MainWindowTest, ClickOnAPhraseFillsTheInputBox) {
    window->setPhraseListItems({u"1.你好", u"2.再见.朋友"});
    RECT item{};
    SendMessageW(phraseList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);

    // What a mouse click does to the list box; it tells the window of the new selection.
    SendMessageW(phraseList, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(phraseList, WM_LBUTTONUP, 0, at);
    test::pumpMessages();

    EXPECT_EQ(window->selectedPhraseIndex(), 1);
    EXPECT_EQ(u8(window->inputText()), "再见");
}

}  // namespace
}  // namespace kvchat::win32
