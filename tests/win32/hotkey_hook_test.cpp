// The window hook of the global hotkey: it catches the registered hotkey's message, passes every
// message on to the window's own procedure, and gives the window and the hotkey back when unhooked.
#include "platform/win32/hotkey_hook.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace kvchat {
namespace {

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// The window's own procedure: records what reaches it and answers with a value of its own.
std::vector<Seen> seenByOwnProcedure;
constexpr LRESULT kOwnAnswer = 0x5EE;

LRESULT CALLBACK ownProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOTKEY || message >= WM_APP) {
        seenByOwnProcedure.push_back({message, wParam, lParam});
        return kOwnAnswer;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

constexpr int kId = 1;
const LPARAM kCtrlF1 = MAKELPARAM(MOD_CONTROL, VK_F1);

class HotKeyHook : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.handle());
        seenByOwnProcedure.clear();
        hotkey_hook::setHandler([this] { ++toggles; });
    }
    void TearDown() override {
        hotkey_hook::setHandler(nullptr);
        UnregisterHotKey(blocker.handle(), kId);
    }

    LONG_PTR procedure() const { return GetWindowLongPtrW(window.handle(), GWLP_WNDPROC); }
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
        return SendMessageW(window.handle(), message, wParam, lParam);
    }
    // Whether Ctrl+F1 is free: another window can take it (and gives it back at once).
    bool ctrlF1IsFree() {
        if (!RegisterHotKey(blocker.handle(), 2, MOD_CONTROL, VK_F1)) return false;
        UnregisterHotKey(blocker.handle(), 2);
        return true;
    }

    win32::test::TestWindow window{L"KvChatHookedWindow", &ownProcedure};
    win32::test::TestWindow blocker;  // another window, as another program would have
    int toggles = 0;
};

TEST_F(HotKeyHook, RunsTheHandlerOnlyForTheRegisteredHotKey) {
    hotkey_hook::install(window.handle(), MOD_CONTROL, VK_F1, kId);
    EXPECT_FALSE(ctrlF1IsFree()) << "Ctrl+F1 registered";

    struct Case {
        const char* what;
        Seen message;
        int toggles;
    };
    const Case cases[] = {
        {"Ctrl+F1 under its id", {WM_HOTKEY, kId, kCtrlF1}, 1},
        {"another id", {WM_HOTKEY, 2, kCtrlF1}, 0},
        {"Ctrl+Shift+F1", {WM_HOTKEY, kId, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F1)}, 0},
        {"Alt+F1", {WM_HOTKEY, kId, MAKELPARAM(MOD_ALT, VK_F1)}, 0},
        {"Ctrl+F2", {WM_HOTKEY, kId, MAKELPARAM(MOD_CONTROL, VK_F2)}, 0},
        {"modifiers and key swapped", {WM_HOTKEY, kId, MAKELPARAM(VK_F1, MOD_CONTROL)}, 0},
        {"another message with the same parameters", {WM_APP + 7, kId, kCtrlF1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toggles = 0;
        seenByOwnProcedure.clear();

        const LRESULT answer = send(c.message.message, c.message.wParam, c.message.lParam);

        EXPECT_EQ(toggles, c.toggles);
        EXPECT_EQ(seenByOwnProcedure, std::vector<Seen>{c.message}) << "passed on unchanged";
        EXPECT_EQ(answer, kOwnAnswer) << "the own procedure's answer comes back";
    }
    hotkey_hook::remove(window.handle());
}

TEST_F(HotKeyHook, UnhookGivesBackTheProcedureAndTheHotKey) {
    const LONG_PTR own = procedure();
    hotkey_hook::install(window.handle(), MOD_CONTROL, VK_F1, kId);
    EXPECT_NE(procedure(), own);

    hotkey_hook::remove(window.handle());

    EXPECT_EQ(procedure(), own);
    EXPECT_TRUE(ctrlF1IsFree());
    EXPECT_EQ(send(WM_HOTKEY, kId, kCtrlF1), kOwnAnswer);
    EXPECT_EQ(toggles, 0) << "the hook no longer sees the window's messages";
}

TEST_F(HotKeyHook, WhenTheHotKeyIsTakenEverythingElseStillWorks) {
    ASSERT_TRUE(RegisterHotKey(blocker.handle(), kId, MOD_CONTROL, VK_F1));
    const LONG_PTR own = procedure();

    hotkey_hook::install(window.handle(), MOD_CONTROL, VK_F1, kId);

    EXPECT_NE(procedure(), own) << "the hook is installed all the same";
    EXPECT_EQ(send(WM_APP, 1, 2), kOwnAnswer);
    EXPECT_EQ(send(WM_HOTKEY, kId, kCtrlF1), kOwnAnswer);
    EXPECT_EQ(toggles, 1);

    hotkey_hook::remove(window.handle());

    EXPECT_EQ(procedure(), own);
    EXPECT_FALSE(ctrlF1IsFree()) << "the other program keeps its hotkey";
}

// The hotkey pressed on the keyboard, not just its message sent: the registration has the right
// modifiers and key, and the message comes through the queue to the handler.
TEST_F(HotKeyHook, PressingCtrlF1RunsTheHandler) {
    hotkey_hook::install(window.handle(), MOD_CONTROL, VK_F1, kId);
    INPUT keys[4] = {};
    const WORD order[4][2] = {
        {VK_CONTROL, 0}, {VK_F1, 0}, {VK_F1, KEYEVENTF_KEYUP}, {VK_CONTROL, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i][0];
        keys[i].ki.dwFlags = order[i][1];
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    for (int i = 0; i < 100 && toggles == 0; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        win32::test::pumpMessages();
    }
    EXPECT_EQ(toggles, 1);
    hotkey_hook::remove(window.handle());
}

}  // namespace
}  // namespace kvchat
