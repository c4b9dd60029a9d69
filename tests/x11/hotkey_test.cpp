// The global hotkey: Ctrl+F1 grabbed on the root window reaches the program whichever window
// has the focus and whatever the lock keys, and is let go again.
#include <gtest/gtest.h>

#include "test_program.h"
#include "x11_support.h"

namespace kvchat::test {
namespace {

constexpr int kModControl = 2;
constexpr int kVkF1 = 0x70;

class HotKey : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop.unhookHotKey();
        desktop.setHotKeyHandler([this] { ++presses; });
        game = client.openWindow("stand-in game");
        ASSERT_TRUE(client.activate(game));
    }
    void TearDown() override {
        desktop.unhookHotKey();
        program().restoreHotKeyHandler();
        desktop.hookHotKey(kModControl, kVkF1, 1);
    }

    // Ctrl+F1 as the player presses it, with the lock keys given on as well.
    void pressCtrlF1() {
        client.press("Control_L");
        client.press("F1");
        client.release("F1");
        client.release("Control_L");
    }
    void toggle(const char* lockKey) {
        client.press(lockKey);
        client.release(lockKey);
    }
    // The presses that reach the program within a short while.
    int pressesAfterAWhile() {
        waitUntil([this] { return presses > 0; }, 1000);
        desktop.sleepMs(100);
        return presses;
    }

    x11::X11Desktop& desktop = program().desktop;
    OtherClient client;
    x11::WindowId game = 0;
    int presses = 0;
};

TEST_F(HotKey, CtrlF1ReachesTheProgramWhileAnotherWindowHasTheFocus) {
    desktop.hookHotKey(kModControl, kVkF1, 1);
    pressCtrlF1();
    EXPECT_EQ(pressesAfterAWhile(), 1);
    for (const KeyEvent& event : client.keyEvents(4, 200)) {
        EXPECT_NE(event.keysym, "F1") << "the game saw the hotkey's key";
    }
}

TEST_F(HotKey, WorksWithCapsLockAndNumLockOn) {
    desktop.hookHotKey(kModControl, kVkF1, 1);
    const char* locks[][2] = {
        {"Caps_Lock", nullptr}, {"Num_Lock", nullptr}, {"Caps_Lock", "Num_Lock"}};
    for (const auto& on : locks) {
        SCOPED_TRACE(std::string(on[0]) + (on[1] ? std::string("+") + on[1] : ""));
        presses = 0;
        for (const char* lock : on)
            if (lock) toggle(lock);
        pressCtrlF1();
        EXPECT_EQ(pressesAfterAWhile(), 1);
        for (const char* lock : on)
            if (lock) toggle(lock);  // off again
    }
}

TEST_F(HotKey, OtherKeysAreNotTheHotKey) {
    desktop.hookHotKey(kModControl, kVkF1, 1);
    client.press("F1");
    client.release("F1");
    client.press("Control_L");
    client.press("F2");
    client.release("F2");
    client.release("Control_L");
    EXPECT_EQ(pressesAfterAWhile(), 0);
}

TEST_F(HotKey, UnhookingLetsGoOfTheKeyForOtherPrograms) {
    desktop.hookHotKey(kModControl, kVkF1, 1);
    EXPECT_FALSE(client.grabKey("F1", controlMask())) << "the program holds Ctrl+F1";
    desktop.unhookHotKey();
    pressCtrlF1();
    EXPECT_EQ(pressesAfterAWhile(), 0);
    for (const unsigned int locks : {0u, lockMask(), numLockMask(client.display()),
                                     lockMask() | numLockMask(client.display())}) {
        EXPECT_TRUE(client.grabKey("F1", controlMask() | locks)) << "locks " << locks;
        client.ungrabKey("F1", controlMask() | locks);
    }
}

TEST_F(HotKey, AHotKeyAnotherProgramHoldsLeavesTheProgramRunningWithoutIt) {
    ASSERT_TRUE(client.grabKey("F1", controlMask() | numLockMask(client.display())));
    desktop.hookHotKey(kModControl, kVkF1, 1);  // refused for one lock combination
    client.ungrabKey("F1", controlMask() | numLockMask(client.display()));
    // Nothing of ours stays grabbed: the other program can have every combination.
    EXPECT_TRUE(client.grabKey("F1", controlMask()));
    client.ungrabKey("F1", controlMask());
    pressCtrlF1();
    EXPECT_EQ(pressesAfterAWhile(), 0);
}

}  // namespace
}  // namespace kvchat::test
