#include "sending/send_executor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::FakeDesktop;
using testing::u16;
using testing::u8;

constexpr std::uint8_t kVkEnter = 13;
constexpr std::uint8_t kVkAlt = 18;

// Logs the foreground checks too, so a test sees where in the sequence they happen, and can
// refuse only the clipboard text (the clear still works).
class ProbeDesktop : public FakeDesktop {
  public:
    bool refuseClipboardText = false;
    // The player lets go of the held modifiers once this much of the clock has passed.
    double playerReleasesAtMs = -1;

    void sleepMs(int milliseconds) override {
        FakeDesktop::sleepMs(milliseconds);
        if (playerReleasesAtMs >= 0 && clockMs >= playerReleasesAtMs) heldModifiers.clear();
    }

    bool isForegroundWindow() override {
        calls.push_back("foreground?");
        return foreground;
    }
    bool setClipboardText(const std::u16string& text) override {
        if (!refuseClipboardText) return FakeDesktop::setClipboardText(text);
        calls.push_back("clipboard set busy");
        return false;
    }
};

// The window side, logging into the desktop's log so the order of both shows in one list.
class RecordingTarget : public SendTarget {
  public:
    explicit RecordingTarget(std::vector<std::string>& log) : log_(log) {}
    std::vector<std::u16string> recorded;

    void recordHistory(const std::u16string& text) override {
        recorded.push_back(text);
        log_.push_back("record [" + u8(text) + "]");
    }
    void setHistoryFlag() override { log_.push_back("flag"); }
    void emptyInputBox() override { log_.push_back("empty input"); }
    void park() override { log_.push_back("park"); }

  private:
    std::vector<std::string>& log_;
};

// Our window is in front when a send starts; the Alt release brings the game forward.
void switchesOnAltRelease(ProbeDesktop& desktop) {
    desktop.foreground = true;
    desktop.onKey = [&desktop](std::uint8_t key, KeyAction action) {
        if (key == kVkAlt && action == KeyAction::Release) desktop.foreground = false;
    };
}

// clang-format off
const std::vector<std::string> kClipboardSteps = {
    "clipboard clear", "sleep 50", "clipboard set hi", "sleep 100"};
const std::vector<std::string> kAltTab = {
    "key 18 down", "sleep 50", "key 9 down", "key 9 up", "sleep 50", "key 18 up", "sleep 100",
    "foreground?"};
const std::vector<std::string> kEnterPasteEnter = {
    "key 13 down", "key 13 up", "sleep 50",
    "key 17 down", "key 86 down", "sleep 50", "key 86 up", "key 17 up", "sleep 100",
    "key 13 down", "key 13 up"};
// clang-format on

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Case {
    const char* name;
    bool record;
    std::function<void(ProbeDesktop&)> arrange;
    std::vector<std::string> expectedCalls;
    SendOutcome expectedOutcome;
};

std::vector<Case> cases() {
    return {
        {"recorded send", true, switchesOnAltRelease,
         concat({kClipboardSteps,
                 {"record [hi]", "flag", "empty input"},
                 kAltTab,
                 kEnterPasteEnter,
                 {"park"}}),
         SendOutcome::Sent},
        {"send from the history, not recorded", false, switchesOnAltRelease,
         concat({kClipboardSteps, {"flag", "empty input"}, kAltTab, kEnterPasteEnter, {"park"}}),
         SendOutcome::Sent},
        {"clipboard busy: stops at once, only the flag is set again",
         true,
         [](ProbeDesktop& d) {
             switchesOnAltRelease(d);
             d.clipboardBusy = true;
         },
         {"clipboard clear busy", "flag"},
         SendOutcome::ClipboardBusy},
        {"clipboard refuses the text",
         true,
         [](ProbeDesktop& d) {
             switchesOnAltRelease(d);
             d.refuseClipboardText = true;
         },
         {"clipboard clear", "sleep 50", "clipboard set busy", "flag"},
         SendOutcome::ClipboardBusy},
        {"Alt+Tab leaves our window in front: stops before Enter and parks", true,
         [](ProbeDesktop& d) { d.foreground = true; },
         concat({kClipboardSteps, {"record [hi]", "flag", "empty input"}, kAltTab, {"park"}}),
         SendOutcome::NotSwitched},
        {"game refuses keys after the switch: the sequence still finishes", true,
         [](ProbeDesktop& d) {
             switchesOnAltRelease(d);
             d.onKey = [&d](std::uint8_t key, KeyAction action) {
                 if (key == kVkAlt && action == KeyAction::Release) d.foreground = false;
                 if (key == kVkEnter) d.refuseKeys = true;
             };
         },
         concat({kClipboardSteps,
                 {"record [hi]", "flag", "empty input"},
                 kAltTab,
                 kEnterPasteEnter,
                 {"park"}}),
         SendOutcome::KeysRefused},
        {"every key refused: no switch either, still reported as refused keys", true,
         [](ProbeDesktop& d) {
             d.foreground = true;
             d.refuseKeys = true;
         },
         concat({kClipboardSteps, {"record [hi]", "flag", "empty input"}, kAltTab, {"park"}}),
         SendOutcome::KeysRefused},
    };
}

TEST(SendExecutor, RecordedCallsForEachOutcome) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        ProbeDesktop desktop;
        RecordingTarget target(desktop.calls);
        c.arrange(desktop);
        const SendResult result = runSendPlan(buildSendPlan(u"hi", c.record), desktop, target);
        EXPECT_EQ(desktop.calls, c.expectedCalls);
        EXPECT_EQ(result.outcome, c.expectedOutcome);
    }
}

TEST(SendExecutor, TextReachesClipboardAndHistoryVerbatim) {
    const char* texts[] = {"", "  blanks at both ends ", "a...b", "ok.", "R&D", "一\r\n二\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ProbeDesktop desktop;
        RecordingTarget target(desktop.calls);
        switchesOnAltRelease(desktop);
        desktop.clipboard = u"what was there before";
        EXPECT_EQ(runSendPlan(buildSendPlan(u16(text), true), desktop, target).outcome,
                  SendOutcome::Sent);
        EXPECT_EQ(u8(desktop.clipboard), text);
        ASSERT_EQ(target.recorded.size(), 1u);
        EXPECT_EQ(u8(target.recorded[0]), text);
        EXPECT_EQ(desktop.callsStartingWith("key").size(), 12u);
    }
}

TEST(SendExecutor, NotSwitchedLeavesTheTextOnTheClipboard) {
    ProbeDesktop desktop;
    RecordingTarget target(desktop.calls);
    desktop.foreground = true;
    EXPECT_EQ(runSendPlan(buildSendPlan(u"gg", true), desktop, target).outcome,
              SendOutcome::NotSwitched);
    EXPECT_EQ(desktop.clipboard, u"gg");
    // Alt went down and came up again: no modifier is left held.
    EXPECT_EQ(desktop.callsStartingWith("key 18"),
              (std::vector<std::string>{"key 18 down", "key 18 up"}));
}

// The waits keep the plan's rhythm from the start of the send: time the steps themselves take
// comes off the next wait, by at most 15 ms a wait.
TEST(SendExecutor, WaitsMakeUpForSlowStepsWithinLimits) {
    struct Case {
        const char* name;
        double msPerKeyEvent;
        std::vector<std::string> sleeps;
    };
    const Case cases[] = {
        {"instant keys",
         0,
         {"sleep 50", "sleep 100", "sleep 50", "sleep 50", "sleep 100", "sleep 50", "sleep 50",
          "sleep 100"}},
        {"4 ms a key",
         4,
         {"sleep 50", "sleep 100", "sleep 46", "sleep 42", "sleep 96", "sleep 42", "sleep 42",
          "sleep 92"}},
        {"20 ms a key: at most 15 ms off each wait",
         20,
         {"sleep 50", "sleep 100", "sleep 35", "sleep 35", "sleep 85", "sleep 35", "sleep 35",
          "sleep 85"}},
    };
    for (const Case& c : cases) {
        FakeDesktop desktop;
        desktop.onKey = [&](std::uint8_t, KeyAction) { desktop.clockMs += c.msPerKeyEvent; };
        RecordingTarget target(desktop.calls);
        EXPECT_EQ(runSendPlan(buildSendPlan(u"hi", true), desktop, target).outcome,
                  SendOutcome::Sent);
        EXPECT_EQ(desktop.callsStartingWith("sleep"), c.sleeps) << c.name;
    }
}

// Alt+Tab brings forward whatever was used last. Once a send has reached the game, a send whose
// Alt+Tab brings another program forward stops before Enter.
TEST(SendExecutor, StopsBeforeEnterWhenAnotherProgramComesForward) {
    const WindowInfo game{u"KESTRELVORN", {4100, u"C:\\Games\\Kestrelvorn\\game.exe"}};
    const WindowInfo browser{u"搜索 - 浏览器", {5200, u"C:\\Program Files\\Browser\\browser.exe"}};
    struct Case {
        const char* name;
        std::optional<WindowInfo> remembered;
        std::optional<WindowInfo> front;
        SendOutcome outcome;
    };
    const Case cases[] = {
        {"the game comes forward", game, game, SendOutcome::Sent},
        {"the game, restarted: another process of the same executable", game,
         WindowInfo{u"KESTRELVORN", {4800, u"c:\\games\\KESTRELVORN\\Game.exe"}},
         SendOutcome::Sent},
        {"another window of the game's process", game, WindowInfo{u"设置", {4100, u""}},
         SendOutcome::Sent},
        {"a browser comes forward", game, browser, SendOutcome::WrongWindow},
        {"no game yet: the first send goes wherever Alt+Tab leads", std::nullopt, browser,
         SendOutcome::Sent},
        {"no window in front: nothing to mistake", game, std::nullopt, SendOutcome::Sent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDesktop desktop;
        RecordingTarget target(desktop.calls);
        switchesOnAltRelease(desktop);
        desktop.frontWindow = c.front;
        const SendResult result =
            runSendPlan(buildSendPlan(u"hi", true), desktop, target, c.remembered);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.frontWindow.has_value(), c.front.has_value());
        if (result.frontWindow) {
            EXPECT_EQ(result.frontWindow->program, c.front->program);
        }
        if (c.outcome == SendOutcome::WrongWindow) {
            EXPECT_EQ(desktop.calls,
                      concat({kClipboardSteps, {"record [hi]", "flag", "empty input"}, kAltTab}))
                << "no Enter, no Ctrl+V, and the window stays where it is";
        } else {
            EXPECT_EQ(desktop.callsStartingWith("key").size(), 12u);
        }
    }
}

TEST(SendExecutor, SameProgramIsTheSameProcessOrTheSameExecutable) {
    const ProgramIdentity game{10, u"C:\\Games\\game.exe"};
    const std::pair<ProgramIdentity, bool> cases[] = {
        {{10, u""}, true},
        {{11, u"C:\\Games\\game.exe"}, true},
        {{11, u"c:\\GAMES\\Game.EXE"}, true},
        {{11, u"C:\\Games\\game2.exe"}, false},
        {{11, u""}, false},
        {{0, u""}, false},
    };
    for (const auto& [other, same] : cases) {
        EXPECT_EQ(isSameProgram(game, other), same)
            << other.processId << " " << u8(other.executablePath);
        EXPECT_EQ(isSameProgram(other, game), same) << "either way round";
    }
    EXPECT_FALSE(isSameProgram({0, u""}, {0, u""})) << "two unknown programs are not one";
}

// Shift+Enter sends too: a Shift still held would turn Alt+Tab into Alt+Shift+Tab and Ctrl+V
// into Ctrl+Shift+V. Nothing but the sequence's own keys may be down while it runs.
TEST(SendExecutor, ModifiersStillHeldAreWaitedForThenReleased) {
    constexpr std::uint8_t kLeftShift = 0xA0;
    constexpr std::uint8_t kRightCtrl = 0xA3;
    constexpr std::uint8_t kLeftWin = 0x5B;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> held;
        double playerReleasesAtMs;  // -1: never
        std::vector<std::string> beforeFirstKey;
    };
    const Case cases[] = {
        {"nothing held: not a moment lost", {}, -1, {}},
        {"Shift let go 40 ms after the clipboard steps",
         {kLeftShift},
         150 + 40,
         {"sleep 10", "sleep 10", "sleep 10", "sleep 10"}},
        {"Shift held on: released by the program after 300 ms",
         {kLeftShift},
         -1,
         concat({std::vector<std::string>(30, "sleep 10"), {"key 160 up"}})},
        {"Ctrl and Windows held on: both released",
         {kRightCtrl, kLeftWin},
         -1,
         concat({std::vector<std::string>(30, "sleep 10"), {"key 163 up", "key 91 up"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDesktop desktop;
        RecordingTarget target(desktop.calls);
        switchesOnAltRelease(desktop);
        desktop.heldModifiers = c.held;
        desktop.playerReleasesAtMs = c.playerReleasesAtMs;
        EXPECT_EQ(runSendPlan(buildSendPlan(u"hi", false), desktop, target).outcome,
                  SendOutcome::Sent);
        EXPECT_EQ(desktop.calls, concat({kClipboardSteps,
                                         {"flag", "empty input"},
                                         c.beforeFirstKey,
                                         kAltTab,
                                         kEnterPasteEnter,
                                         {"park"}}))
            << "the sequence keeps its own waits after the pause, and nothing is pressed again";
        EXPECT_TRUE(desktop.heldModifiers.empty());
    }
}

TEST(SendOutcomeMessage, EachFailureHasItsOwnChineseText) {
    EXPECT_EQ(sendOutcomeMessage(SendOutcome::Sent), u"");
    const std::string busy = u8(sendOutcomeMessage(SendOutcome::ClipboardBusy));
    const std::string notSwitched = u8(sendOutcomeMessage(SendOutcome::NotSwitched));
    const std::string refused = u8(sendOutcomeMessage(SendOutcome::KeysRefused));
    EXPECT_NE(busy.find("剪贴板"), std::string::npos) << busy;
    EXPECT_NE(notSwitched.find("游戏窗口"), std::string::npos) << notSwitched;
    EXPECT_NE(notSwitched.find("输入栏"), std::string::npos) << notSwitched;
    EXPECT_NE(notSwitched.find("剪贴板"), std::string::npos) << notSwitched;
    EXPECT_NE(refused.find("管理员身份运行本工具"), std::string::npos) << refused;
    EXPECT_EQ(std::set<std::string>({busy, notSwitched, refused}).size(), 3u);
}

TEST(SendOutcomeMessage, TheWrongWindowQuestionNamesBothWindowsAndTheirPrograms) {
    const WindowInfo front{u"搜索 - 浏览器", {1, u"C:\\Program Files\\Browser\\browser.exe"}};
    const WindowInfo game{u"KESTRELVORN", {2, u"/opt/games/kestrelvorn"}};
    const std::string question = u8(wrongWindowQuestion(front, game));
    for (const char* part :
         {"“搜索 - 浏览器”（browser.exe）", "“KESTRELVORN”（kestrelvorn）", "没有发送", "输入栏"}) {
        EXPECT_NE(question.find(part), std::string::npos) << part << " in " << question;
    }
    const std::string untitled = u8(wrongWindowQuestion({u"", {3, u""}}, game));
    EXPECT_NE(untitled.find("“无标题窗口”"), std::string::npos) << untitled;
}

}  // namespace
}  // namespace kvchat
