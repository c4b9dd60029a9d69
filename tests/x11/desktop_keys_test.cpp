// Keys synthesised through the Desktop port reach other X clients, Alt+Tab goes through the
// window manager, and the keys the player holds are read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <filesystem>

#include "test_program.h"
#include "x11_support.h"

namespace kvchat::test {
namespace {

class DesktopKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        game = client.openWindow("stand-in game");
        ASSERT_TRUE(client.activate(game));
    }
    void TearDown() override { program().desktop.sleepMs(50); }

    x11::X11Desktop& desktop = program().desktop;
    OtherClient client;
    x11::WindowId game = 0;
};

TEST_F(DesktopKeys, EachKeyOfASendReachesTheWindowInFrontAsItsXKey) {
    struct Case {
        std::uint8_t virtualKey;
        const char* keysym;
    };
    const Case cases[] = {{13, "Return"}, {17, "Control_L"}, {86, "v"},
                          {9, "Tab"},     {0xA1, "Shift_R"}, {0xA3, "Control_R"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_TRUE(desktop.sendKey(c.virtualKey, KeyAction::Press));
        EXPECT_TRUE(desktop.sendKey(c.virtualKey, KeyAction::Release));
        const std::vector<KeyEvent> expected{{true, c.keysym}, {false, c.keysym}};
        EXPECT_EQ(client.keyEvents(2, 2000), expected);
    }
}

TEST_F(DesktopKeys, CtrlVArrivesAsCtrlHeldAroundV) {
    desktop.sendKey(17, KeyAction::Press);
    desktop.sendKey(86, KeyAction::Press);
    desktop.sendKey(86, KeyAction::Release);
    desktop.sendKey(17, KeyAction::Release);
    const std::vector<KeyEvent> expected{
        {true, "Control_L"}, {true, "v"}, {false, "v"}, {false, "Control_L"}};
    EXPECT_EQ(client.keyEvents(4, 2000), expected);
}

TEST_F(DesktopKeys, AKeyWithoutAnXKeyIsRefused) {
    EXPECT_FALSE(desktop.sendKey(0xFF, KeyAction::Press));
    EXPECT_TRUE(client.keyEvents(1, 200).empty());
}

TEST_F(DesktopKeys, AltTabSwitchesToThePreviousWindowThroughTheWindowManager) {
    const x11::WindowId other = client.openWindow("other program");
    ASSERT_TRUE(client.activate(other));
    ASSERT_TRUE(client.activate(game));  // the game in front, the other program last before it
    ASSERT_TRUE(client.activate(other));
    // What a send does: Alt down, Tab, Alt up, with the plan's waits.
    desktop.sendKey(18, KeyAction::Press);
    desktop.sleepMs(50);
    desktop.sendKey(9, KeyAction::Press);
    desktop.sendKey(9, KeyAction::Release);
    desktop.sleepMs(50);
    desktop.sendKey(18, KeyAction::Release);
    EXPECT_TRUE(waitUntil([&] { return activeWindow(client.display()) == game; }))
        << "Alt+Tab did not bring the game back to the front";
}

TEST_F(DesktopKeys, HeldModifierKeysAreTheOnesDownNow) {
    EXPECT_TRUE(desktop.heldModifierKeys().empty());
    const std::uint8_t modifiers[] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4};
    for (const std::uint8_t key : modifiers) {
        SCOPED_TRACE(static_cast<int>(key));
        desktop.sendKey(key, KeyAction::Press);
        EXPECT_EQ(desktop.heldModifierKeys(), std::vector<std::uint8_t>{key});
        desktop.sendKey(key, KeyAction::Release);
        EXPECT_TRUE(desktop.heldModifierKeys().empty());
    }
    desktop.sendKey(0xA2, KeyAction::Press);
    desktop.sendKey(0xA0, KeyAction::Press);
    std::vector<std::uint8_t> held = desktop.heldModifierKeys();
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::uint8_t>{0xA0, 0xA2}));
    desktop.sendKey(0xA0, KeyAction::Release);
    desktop.sendKey(0xA2, KeyAction::Release);
}

TEST_F(DesktopKeys, TheWindowInFrontIsNamedWithItsProgram) {
    const x11::WindowId other = client.openWindow("游戏窗口 KESTRELVORN");
    ASSERT_TRUE(client.activate(other));
    const std::optional<WindowInfo> front = desktop.foregroundWindow();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->title, u"游戏窗口 KESTRELVORN");
    EXPECT_EQ(front->program.processId, static_cast<std::uint64_t>(::getpid()));
    EXPECT_EQ(front->program.executablePath,
              QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string())
                  .toStdU16String());
    EXPECT_FALSE(desktop.isForegroundWindow());

    ASSERT_TRUE(client.activate(program().windowId()));
    EXPECT_TRUE(desktop.isForegroundWindow());
}

}  // namespace
}  // namespace kvchat::test
