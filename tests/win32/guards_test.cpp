// What the guards around a send and around config.txt ask of Windows: the modifier keys held
// right now, the window in front and its program, file stamps, and one running copy per session.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "platform/win32/single_instance.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_util.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

using test::u8;
using test::writeBytes;

bool held(Win32Desktop& desktop, std::uint8_t key) {
    const std::vector<std::uint8_t> keys = desktop.heldModifierKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void press(std::uint8_t key) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    // As a keyboard sends it: the right-hand Ctrl is the extended twin of the left one.
    if (key == VK_RCONTROL) input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
    SendInput(1, &input, sizeof(INPUT));
}

TEST(Guards, AModifierHeldIsSeenAndTheDesktopsReleaseLetsGoOfIt) {
    Win32Desktop desktop{u""};
    for (const std::uint8_t key : {VK_LSHIFT, VK_RCONTROL, VK_LMENU}) {
        SCOPED_TRACE(static_cast<int>(key));
        press(key);
        EXPECT_TRUE(held(desktop, key));
        EXPECT_TRUE(desktop.sendKey(key, KeyAction::Release));
        EXPECT_FALSE(held(desktop, key));
    }
    EXPECT_TRUE(desktop.heldModifierKeys().empty());
}

TEST(Guards, TheWindowInFrontNamesItsTitleAndProgram) {
    test::TestWindow window;
    SetWindowTextW(window.handle(), L"游戏窗口 Game");
    ShowWindow(window.handle(), SW_SHOW);
    SetForegroundWindow(window.handle());
    test::pumpMessages();
    ASSERT_EQ(GetForegroundWindow(), window.handle());

    Win32Desktop desktop{u""};
    const std::optional<WindowInfo> front = desktop.foregroundWindow();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(u8(front->title), "游戏窗口 Game");
    EXPECT_EQ(front->program.processId, GetCurrentProcessId());
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    EXPECT_EQ(CompareStringOrdinal(wide(front->program.executablePath).c_str(), -1, self.c_str(),
                                   -1, TRUE),
              CSTR_EQUAL)
        << u8(front->program.executablePath);
}

TEST(Guards, AFileStampMovesWithEveryWriteAndExistsOnlyForOrdinaryFiles) {
    test::ScratchFolder folder;
    Win32Desktop desktop{u""};
    const std::u16string config = folder.entry(u"config.txt");
    EXPECT_FALSE(desktop.fileStamp(config).has_value()) << "no file";

    writeBytes(config, "A\r\n");
    const std::optional<FileStamp> first = desktop.fileStamp(config);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 3u);
    EXPECT_EQ(desktop.fileStamp(config), first) << "unchanged while nobody writes";

    writeBytes(config, "A\r\nB\r\n");
    EXPECT_EQ(desktop.fileStamp(config)->size, 6u);

    // Same size, later time: the stamp still moves.
    const std::optional<FileStamp> before = desktop.fileStamp(config);
    HANDLE file = CreateFileW(wide(config).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME later{};
    GetSystemTimeAsFileTime(&later);
    later.dwHighDateTime += 1;
    SetFileTime(file, nullptr, nullptr, &later);
    CloseHandle(file);
    EXPECT_NE(desktop.fileStamp(config), before);

    SetFileAttributesW(wide(config).c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(desktop.fileStamp(config).has_value()) << "hidden counts as missing";
    EXPECT_FALSE(desktop.fileStamp(folder.path()).has_value()) << "a folder is no file";
}

// The running copy's window: answers the second start's message.
constexpr wchar_t kRunningClass[] = L"KvChatSingleInstanceTest";
constexpr LRESULT kAnswer = 0x4B56;
UINT secondStartMessage() {
    static const UINT message = RegisterWindowMessageW(L"KvChat.SingleInstanceTest");
    return message;
}
int g_secondStarts = 0;
LRESULT CALLBACK runningProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == secondStartMessage()) {
        ++g_secondStarts;
        return kAnswer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The second copy runs on a thread of its own (a mutex belongs to the thread that holds it);
// this thread plays the running copy and keeps answering messages meanwhile.
SingleInstance::Handover secondStart(
    const wchar_t* name, bool& wasFirst, const std::function<void()>& meanwhile = [] {}) {
    SingleInstance::Handover result{};
    bool done = false;
    std::thread second([&] {
        SingleInstance instance(name);
        wasFirst = instance.first();
        if (!wasFirst)
            result = instance.handOver(kRunningClass, secondStartMessage(), kAnswer, 3000);
        done = true;
    });
    while (!done) {
        meanwhile();
        test::pumpMessages();
        Sleep(5);
    }
    second.join();
    return result;
}

TEST(SingleInstance, ASecondStartHandsOverToTheRunningWindow) {
    const wchar_t* name = L"Local\\KvChat.SingleInstanceTest.HandOver";
    SingleInstance running(name);
    ASSERT_TRUE(running.first());
    test::TestWindow window(kRunningClass, runningProc);
    g_secondStarts = 0;

    bool wasFirst = true;
    EXPECT_EQ(secondStart(name, wasFirst), SingleInstance::Handover::Handed);
    EXPECT_FALSE(wasFirst);
    EXPECT_EQ(g_secondStarts, 1);
}

TEST(SingleInstance, ASecondStartTakesOverFromACopyThatEndsMeanwhile) {
    const wchar_t* name = L"Local\\KvChat.SingleInstanceTest.TakeOver";
    auto running = std::make_unique<SingleInstance>(name);
    ASSERT_TRUE(running->first());

    bool wasFirst = true;
    int rounds = 0;
    // No window answers; the running copy ends after a few rounds.
    const SingleInstance::Handover result = secondStart(name, wasFirst, [&] {
        if (++rounds == 20) running.reset();
    });
    EXPECT_FALSE(wasFirst);
    EXPECT_EQ(result, SingleInstance::Handover::TookOver);
}

TEST(SingleInstance, AFirstStartIsFirstAndAnEndedCopyFreesTheName) {
    const wchar_t* name = L"Local\\KvChat.SingleInstanceTest.Free";
    { SingleInstance ended(name); }
    bool wasFirst = false;
    secondStart(name, wasFirst);
    EXPECT_TRUE(wasFirst);
}

}  // namespace
}  // namespace kvchat::win32
