#include "app/main_form.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/texts.h"
#include "fakes/fake_desktop.h"
#include "fakes/fake_form_view.h"

namespace kvchat {
namespace {

using testing::FakeDesktop;
using testing::FakeFormView;
using testing::u16;
using testing::u8;

class MainFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kvchat-main-form-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        desktop_.directory = dir_;
        view_.text = std::u16string(kInitialInput);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void writeConfig(const std::string& bytes) {
        std::ofstream(dir_ / "config.txt", std::ios::binary) << bytes;
    }
    std::string readConfig() {
        std::ifstream in(dir_ / "config.txt", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Starts the form and forgets the start-up calls.
    void load() {
        ASSERT_TRUE(form_.load());
        desktop_.calls.clear();
        view_.calls.clear();
    }
    std::vector<std::string> keys() const { return desktop_.callsStartingWith("key "); }
    bool sent() const { return !keys().empty(); }
    std::string quickCaption(int position) {
        return u8(view_.quickCaptions.at(static_cast<std::size_t>(position)));
    }
    std::string historyCaption(int slot) { return u8(view_.historyCaption(slot)); }

    std::filesystem::path dir_;
    FakeDesktop desktop_;
    FakeFormView view_;
    MainForm form_{desktop_, view_};
};

TEST_F(MainFormTest, StartUpInstallsTheHookMakesTheWindowTopmostAndLoadsNothingWithoutAFile) {
    EXPECT_FALSE(form_.recordNextSend);
    EXPECT_FALSE(form_.keyPreview());
    ASSERT_TRUE(form_.load());
    EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"hook 2 112 1", "topmost on"}));
    EXPECT_TRUE(form_.recordNextSend);
    EXPECT_TRUE(form_.keyPreview());
    EXPECT_EQ(form_.phraseText, u"\r\n");
    EXPECT_TRUE(view_.items.empty());
    EXPECT_EQ(quickCaption(0), "语句...&1");
    EXPECT_EQ(quickCaption(1), "语句...&2 ");
    EXPECT_EQ(u8(view_.text), "大家好！");  // start-up leaves the input box alone
    EXPECT_TRUE(view_.options[WindowOption::KeepOnTop]);
    EXPECT_TRUE(view_.options[WindowOption::ClickFillsInput]);
    EXPECT_FALSE(view_.options[WindowOption::ShowKeyCodes]);
}

TEST_F(MainFormTest, StartUpShowsThePhrasesInTheListAndTheQuickCommands) {
    writeConfig("\r\nab\r\n\r\n\xb4\xf3\xbc\xd2\xba\xc3\r\n");  // blank, "ab", gap, "大家好"
    ASSERT_TRUE(form_.load());
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.ab", u"3.大家好"}));
    EXPECT_EQ(quickCaption(0), "语句...&1 ... ab");
    EXPECT_EQ(quickCaption(1), "语句...&2 ");
    EXPECT_EQ(quickCaption(2), "语句...&3 ... 大家好");
}

TEST_F(MainFormTest, AnUnreadablePhraseFileEndsTheProgramWithAMessage) {
    FakeDesktop desktop;
    desktop.directory = dir_;
    desktop.readFailure = u"拒绝访问。";
    writeConfig("a\r\n");
    MainForm form(desktop, view_);
    EXPECT_FALSE(form.load());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_NE(u8(desktop.messages[0]).find("拒绝访问。"), std::string::npos);
    EXPECT_EQ(desktop.calls.back(), "end");
}

TEST_F(MainFormTest, ExitUnhooksThenEnds) {
    load();
    form_.onCommand(CommandId::Exit);
    EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"unhook", "end"}));
}

TEST_F(MainFormTest, TheSessionEndingLetsGoOfTheHotKey) {
    load();
    form_.onSessionEnd();
    EXPECT_FALSE(desktop_.hooked);
}

TEST_F(MainFormTest, KeyPress) {
    struct Case {
        const char* name;
        bool showKeyCodes;
        std::int16_t code;
        bool consumed;
        bool sends;
        const char* inputAfter;
        bool focused;
        const char* caption;
    };
    const Case cases[] = {
        {"Enter sends and is used up", false, 13, true, true, "", false, ""},
        {"Esc empties and focuses the input box", false, 27, false, false, "", true, ""},
        {"a full stop is typed like any character", false, 46, false, false, "gg", false, ""},
        {"a letter", false, 'a', false, false, "gg", false, ""},
        {"key codes shown, Enter still sends", true, 13, true, true, "", false, "13"},
        {"key codes shown for Esc", true, 27, false, false, "", true, "27"},
        {"key codes are signed", true, -20243, false, false, "gg", false, "-20243"},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.directory = dir_;
        FakeFormView view;
        MainForm form(desktop, view);
        ASSERT_TRUE(form.load());
        view.options[WindowOption::ShowKeyCodes] = c.showKeyCodes;
        view.text = u"gg";
        desktop.calls.clear();
        EXPECT_EQ(form.onKeyPress(c.code), c.consumed) << c.name;
        EXPECT_EQ(!desktop.callsStartingWith("key ").empty(), c.sends) << c.name;
        EXPECT_EQ(u8(view.text), c.inputAfter) << c.name;
        EXPECT_EQ(view.inputFocused, c.focused) << c.name;
        EXPECT_EQ(u8(view.windowCaption), c.caption) << c.name;
    }
}

TEST_F(MainFormTest, TheKeyCodeCaptionStaysAfterTheOptionIsTurnedOff) {
    load();
    form_.onCommand(CommandId::ShowKeyCodes);
    form_.onKeyPress(27);
    form_.onCommand(CommandId::ShowKeyCodes);
    form_.onKeyPress('x');
    EXPECT_EQ(u8(view_.windowCaption), "27");
}

TEST_F(MainFormTest, EnterSendsTheInputBoxAndRecordsItInTheHistory) {
    load();
    view_.text = u"gg.";
    form_.onKeyPress(13);
    EXPECT_EQ(u8(desktop_.clipboard), "gg.");
    EXPECT_EQ(view_.text, u"");
    EXPECT_EQ(keys().size(), 12u);
    EXPECT_EQ(desktop_.left, desktop_.screenWidth - 400);  // parked
    EXPECT_EQ(historyCaption(1), "gg....&1");
    EXPECT_EQ(historyCaption(2), "开心就好...&2");
    EXPECT_TRUE(form_.recordNextSend);
}

TEST_F(MainFormTest, AHistoryItemResendsItsWholeTextWithoutRecordingAgain) {
    load();
    for (const char* text : {"ok.", "a&b"}) {
        view_.text = u16(text);
        form_.onCommand(CommandId::SendChat);
    }
    desktop_.calls.clear();
    form_.onCommand(CommandId::HistorySlot2);
    EXPECT_EQ(u8(desktop_.clipboard), "ok.");
    EXPECT_EQ(historyCaption(1), "a&&b...&1");
    EXPECT_EQ(historyCaption(2), "ok...&2");
    EXPECT_EQ(historyCaption(3), "开心就好...&3");
    EXPECT_TRUE(form_.recordNextSend);
    form_.onCommand(CommandId::HistorySlot10);
    EXPECT_EQ(u8(desktop_.clipboard), "开心就好");
}

TEST_F(MainFormTest, ABusyClipboardSendsNothingKeepsTheTextAndSaysWhy) {
    load();
    desktop_.clipboardBusy = true;
    view_.text = u"hello";
    form_.onCommand(CommandId::SendChat);
    EXPECT_FALSE(sent());
    EXPECT_EQ(view_.text, u"hello");
    EXPECT_EQ(desktop_.messages.size(), 1u);
    EXPECT_EQ(historyCaption(1), "开心就好...&1");
    // A history send that failed must not leave the next send unrecorded.
    form_.onCommand(CommandId::HistorySlot3);
    EXPECT_TRUE(form_.recordNextSend);
}

TEST_F(MainFormTest, ASendThatLeavesUsInFrontStopsBeforeEnterAndSaysWhy) {
    load();
    desktop_.foreground = true;  // Alt+Tab switches to nothing
    view_.text = u"hello";
    form_.onCommand(CommandId::SendChat);
    EXPECT_EQ(keys(),
              (std::vector<std::string>{"key 18 down", "key 9 down", "key 9 up", "key 18 up"}));
    EXPECT_EQ(desktop_.left, desktop_.screenWidth - 400);
    EXPECT_EQ(desktop_.messages.size(), 1u);
    EXPECT_EQ(u8(desktop_.clipboard), "hello");
    EXPECT_EQ(u8(view_.text), "hello") << "the text is back in the input box";
}

// After Alt+Tab the game is remembered from the last send that reached it; when another program
// comes forward instead, nothing more is typed and the user decides where sends go from now on.
TEST_F(MainFormTest, ASendThatWouldGoToAnotherProgramStopsAndAsks) {
    load();
    const WindowInfo game{u"KESTRELVORN", {100, u"C:\\Games\\game.exe"}};
    const WindowInfo browser{u"浏览器", {200, u"C:\\Browser\\browser.exe"}};
    desktop_.onKey = [this](std::uint8_t key, KeyAction action) {
        if (key == 18 && action == KeyAction::Release) desktop_.foreground = false;
    };
    auto send = [&](const WindowInfo& front, const char16_t* text) {
        desktop_.foreground = true;
        desktop_.frontWindow = front;
        desktop_.calls.clear();
        view_.text = text;
        form_.onCommand(CommandId::SendChat);
        return keys().size();
    };

    EXPECT_EQ(send(game, u"第一句"), 12u) << "the first send goes wherever Alt+Tab leads";
    EXPECT_EQ(send(browser, u"第二句"), 4u) << "only Alt+Tab reached the browser";
    EXPECT_EQ(u8(view_.text), "第二句");
    EXPECT_EQ(u8(desktop_.clipboard), "第二句");
    ASSERT_EQ(desktop_.questions.size(), 1u);
    EXPECT_NE(u8(desktop_.questions[0]).find("浏览器"), std::string::npos);
    EXPECT_NE(u8(desktop_.questions[0]).find("KESTRELVORN"), std::string::npos);
    EXPECT_TRUE(desktop_.callsStartingWith("left").empty()) << "the window stays where it is";

    EXPECT_EQ(send(game, u"第二句"), 12u) << "answered No: the game is still the game";
    EXPECT_EQ(send(browser, u"第三句"), 4u);
    desktop_.answerYes = true;
    EXPECT_EQ(send(browser, u"第四句"), 4u);
    desktop_.answerYes = false;
    EXPECT_EQ(send(browser, u"第四句"), 12u) << "answered Yes: the browser's program is the game";
    EXPECT_EQ(send(game, u"第五句"), 4u);
    EXPECT_EQ(desktop_.questions.size(), 4u);
}

TEST_F(MainFormTest, RefusedKeysAreReportedInTheCaptionNotInABox) {
    load();
    desktop_.refuseKeys = true;
    form_.onCommand(CommandId::SendChat);
    EXPECT_TRUE(desktop_.messages.empty());
    EXPECT_NE(u8(view_.windowCaption).find("管理员"), std::string::npos);
}

TEST_F(MainFormTest, ListClicksFillAndDoubleClicksSend) {
    writeConfig("12.ab.cd\r\nxyz\r\n");
    load();
    view_.select(0);
    form_.onPhraseClick();
    EXPECT_EQ(view_.text, u"12");  // item "1.12.ab.cd": the piece after the first full stop

    view_.text = u"typed";
    view_.options[WindowOption::ClickFillsInput] = false;
    view_.select(1);
    form_.onPhraseClick();
    EXPECT_EQ(view_.text, u"typed");
    EXPECT_FALSE(sent());

    form_.onPhraseDoubleClick();
    EXPECT_EQ(desktop_.calls.front(), "sleep 50");
    EXPECT_EQ(u8(desktop_.clipboard), "xyz");
    EXPECT_EQ(keys().size(), 12u);
}

TEST_F(MainFormTest, QuickCommandsSendTheirElementOrAPlaceholder) {
    writeConfig("a\r\nb.c\r\n\r\nd\r\n");
    load();
    const std::pair<int, const char*> cases[] = {{0, "a"}, {1, "b.c"},   {2, "语句3"},
                                                 {3, "d"}, {4, "语句5"}, {29, "语句30"}};
    for (const auto& [position, text] : cases) {
        form_.onCommand(quickCommand(position));
        EXPECT_EQ(u8(desktop_.clipboard), text) << position;
    }
    EXPECT_EQ(historyCaption(1), "语句30...&1");
}

TEST_F(MainFormTest, DockingHandlers) {
    load();
    const double W = desktop_.screenWidth;
    view_.text = u"abc";
    desktop_.left = W - 300;
    form_.onPointerOverEdgeStrip();
    EXPECT_EQ(desktop_.left, W - desktop_.width + 300);
    EXPECT_TRUE(view_.inputFocused);
    EXPECT_EQ(view_.caret, 3u);
    EXPECT_EQ(view_.text, u"abc");

    form_.onPointerOverEdgeStrip();
    EXPECT_EQ(desktop_.left, W - 300);

    form_.onCloseRequest();
    EXPECT_EQ(desktop_.left, W - 400);
    EXPECT_FALSE(desktop_.ended);

    form_.onHotKey();
    EXPECT_EQ(desktop_.left, W - 300);
    EXPECT_EQ(view_.text, u"abc");
    form_.onHotKey();
    EXPECT_EQ(desktop_.left, W - desktop_.width + 300);
    EXPECT_EQ(view_.text, u"");

    desktop_.left = W - 400;
    form_.onEdgeStripClick();
    EXPECT_EQ(desktop_.left, W - desktop_.width + 300);
}

TEST_F(MainFormTest, OptionsFlipTheirMarks) {
    load();
    form_.onCommand(CommandId::KeepOnTop);
    EXPECT_FALSE(view_.options[WindowOption::KeepOnTop]);
    EXPECT_FALSE(desktop_.topmost);
    form_.onCommand(CommandId::KeepOnTop);
    EXPECT_TRUE(view_.options[WindowOption::KeepOnTop]);
    EXPECT_TRUE(desktop_.topmost);
    EXPECT_EQ(desktop_.callsStartingWith("left").size(), 0u);  // the window stays where it is

    form_.onCommand(CommandId::ClickFillsInput);
    EXPECT_FALSE(view_.options[WindowOption::ClickFillsInput]);
    form_.onCommand(CommandId::ClickFillsInput);
    EXPECT_TRUE(view_.options[WindowOption::ClickFillsInput]);

    form_.onCommand(CommandId::ClearInput);
    EXPECT_EQ(view_.text, u"");
    EXPECT_FALSE(view_.inputFocused);  // F1 leaves the focus where it was
}

TEST_F(MainFormTest, HelpAndAboutShowTheirTexts) {
    load();
    form_.onCommand(CommandId::BriefDescription);
    form_.onCommand(CommandId::About);
    ASSERT_EQ(desktop_.messages.size(), 2u);
    EXPECT_EQ(desktop_.messages[0].size(), 251u);
    EXPECT_EQ(desktop_.messages[0], kBriefDescription);
    EXPECT_EQ(desktop_.messages[1], kAboutText);  // one line, and nothing more on Windows
}

TEST_F(MainFormTest, TheAboutBoxNamesThePhraseFileWhereItMayLiveElsewhere) {
    desktop_.phraseFileElsewhere = true;
    load();
    form_.onCommand(CommandId::About);
    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_EQ(desktop_.messages[0], std::u16string(kAboutText) + u"\n\n常用语句文件：" +
                                        u16(dir_.string()) + u"/config.txt");
    form_.onCommand(CommandId::BriefDescription);
    EXPECT_EQ(desktop_.messages[1], kBriefDescription) << "the help text stays as it is";
}

TEST_F(MainFormTest, PhraseCommandsSaveRenderAndTurnClickFillOn) {
    load();
    view_.options[WindowOption::ClickFillsInput] = false;
    view_.text = u"ab";
    form_.onCommand(CommandId::CreatePhrase);
    EXPECT_EQ(readConfig(), "\r\nab\r\n");  // created on an empty store: after a leading gap
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"2.ab"}));
    EXPECT_EQ(quickCaption(1), "语句...&2  ... ab");
    EXPECT_TRUE(view_.options[WindowOption::ClickFillsInput]);
    EXPECT_EQ(view_.text, u"");

    view_.text = u"cd";
    form_.onCommand(CommandId::CreatePhrase);
    view_.select(0);
    view_.text = u"xy";
    form_.onCommand(CommandId::EditSelectedPhrase);
    EXPECT_EQ(readConfig(), "xy\r\ncd\r\n");
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.xy", u"2.cd"}));
    EXPECT_EQ(quickCaption(0), "语句...&1 ... xy");
    EXPECT_EQ(view_.text, u"xy");  // edit keeps the input box

    view_.select(0);
    form_.onCommand(CommandId::DeleteSelectedPhrase);
    EXPECT_EQ(readConfig(), "cd\r\n");
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.cd"}));
    EXPECT_EQ(quickCaption(0), "语句...&1 ... xy");  // delete leaves the captions
    EXPECT_EQ(form_.phraseText, u"cd\r\n");
}

TEST_F(MainFormTest, AFailedSaveChangesNothingAndTheProgramGoesOn) {
    writeConfig("ab\r\n");
    load();
    // A folder where the new file should go makes the final replace fail, even for root.
    std::filesystem::create_directories(dir_ / "config.txt.new" / "x");
    std::filesystem::remove(dir_ / "config.txt");
    std::filesystem::create_directories(dir_ / "config.txt" / "keep");
    view_.text = u"new";
    const int renderings = view_.listRenderings;
    form_.onCommand(CommandId::CreatePhrase);
    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_NE(u8(desktop_.messages[0]).find("config.txt"), std::string::npos);
    EXPECT_FALSE(desktop_.ended);
    EXPECT_EQ(form_.phraseText, u"ab\r\n");
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.ab"}));
    EXPECT_EQ(view_.listRenderings, renderings);
    EXPECT_EQ(view_.text, u"new");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "config.txt" / "keep"));
}

// A player edits config.txt in a text editor while the program runs.
class MainFormOutsideEditTest : public MainFormTest {
  protected:
    void writeOutside(const std::string& bytes) {
        writeConfig(bytes);
        std::filesystem::last_write_time(
            dir_ / "config.txt",
            std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++writes_));
    }
    int writes_ = 0;
};

TEST_F(MainFormOutsideEditTest, TheListFollowsTheFileAtTheNextCheck) {
    writeConfig("a\r\n");
    load();
    form_.onPhraseFileCheck();
    EXPECT_EQ(view_.listRenderings, 1) << "nothing changed: nothing rendered again";

    writeOutside("a\r\nb\r\n");
    form_.onPhraseFileCheck();
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.a", u"2.b"}));
    EXPECT_EQ(quickCaption(1), "语句...&2  ... b");
    EXPECT_EQ(form_.phraseText, u"a\r\nb\r\n");
    EXPECT_TRUE(desktop_.callsStartingWith("write").empty()) << "reading writes nothing";
}

TEST_F(MainFormOutsideEditTest, ACreateAfterAnOutsideEditKeepsWhatTheEditorWrote) {
    writeConfig("a\r\n");
    load();
    writeOutside("a\r\nfrom the editor\r\n");  // before the check has seen it
    view_.text = u"new";
    form_.onCommand(CommandId::CreatePhrase);
    EXPECT_EQ(readConfig(), "a\r\nfrom the editor\r\nnew\r\n");
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.a", u"2.from the editor", u"3.new"}));
    EXPECT_EQ(view_.text, u"");
}

TEST_F(MainFormOutsideEditTest, EditAndDeleteAfterAnOutsideEditWriteNothingAndAskToSelectAgain) {
    for (const CommandId command :
         {CommandId::EditSelectedPhrase, CommandId::DeleteSelectedPhrase}) {
        SCOPED_TRACE(std::string(menuItem(command).name));
        writeConfig("a\r\nb\r\n");
        FakeDesktop desktop;
        desktop.directory = dir_;
        FakeFormView view;
        MainForm form(desktop, view);
        ASSERT_TRUE(form.load());
        view.select(1);  // "2.b"
        view.text = u"typed";
        const std::string edited = "b\r\na\r\nb\r\n";  // a line added before the selection
        writeOutside(edited);

        form.onCommand(command);
        EXPECT_EQ(readConfig(), edited) << "nothing written";
        EXPECT_EQ(view.items, (std::vector<std::u16string>{u"1.b", u"2.a", u"3.b"}));
        EXPECT_EQ(view.selected, -1);
        EXPECT_EQ(view.text, u"typed") << "the input box keeps what was typed";
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_NE(u8(desktop.messages[0]).find("重新选中"), std::string::npos);

        view.select(1);  // selected again: now the command goes through
        form.onCommand(command);
        EXPECT_NE(readConfig(), edited);
    }
}

TEST_F(MainFormOutsideEditTest, AFileThatIsGoneKeepsTheListSaysSoAndIsWrittenAgainOnTheNextSave) {
    writeConfig("a\r\nb\r\n");
    load();
    std::filesystem::remove(dir_ / "config.txt");
    form_.onPhraseFileCheck();
    form_.onPhraseFileCheck();
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.a", u"2.b"}));
    EXPECT_NE(u8(view_.windowCaption).find("config.txt"), std::string::npos);
    EXPECT_NE(u8(view_.windowCaption).find("已不存在"), std::string::npos);
    EXPECT_FALSE(desktop_.ended);

    view_.text = u"c";
    form_.onCommand(CommandId::CreatePhrase);
    EXPECT_EQ(readConfig(), "a\r\nb\r\nc\r\n") << "nothing lost";
    form_.onPhraseFileCheck();
    EXPECT_EQ(view_.windowCaption, kWindowCaption) << "the caption is itself again";
}

TEST_F(MainFormOutsideEditTest, AFileThatCannotBeReadStopsASaveAndKeepsTheList) {
    writeConfig("a\r\n");
    load();
    desktop_.readFailure = u"拒绝访问。";
    writeOutside("a\r\nb\r\n");

    form_.onPhraseFileCheck();
    EXPECT_NE(u8(view_.windowCaption).find("拒绝访问"), std::string::npos);
    EXPECT_EQ(view_.items, (std::vector<std::u16string>{u"1.a"}));

    view_.text = u"new";
    form_.onCommand(CommandId::CreatePhrase);
    EXPECT_EQ(readConfig(), "a\r\nb\r\n") << "nothing overwritten";
    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_NE(u8(desktop_.messages[0]).find("没有保存"), std::string::npos);
    EXPECT_EQ(view_.text, u"new");
}

}  // namespace
}  // namespace kvchat
