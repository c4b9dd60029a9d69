// The clipboard through the Desktop port: a send puts exactly its text there, as Unicode text,
// and gives up after a bounded wait when another program keeps the clipboard open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_util.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

using test::u8;

// What another program reading CF_UNICODETEXT gets; nothing when the format is absent.
std::optional<std::u16string> clipboardText() {
    std::optional<std::u16string> text;
    if (!OpenClipboard(nullptr)) {
        ADD_FAILURE() << "the test could not open the clipboard";
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = narrow16(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

int clipboardFormatCount() {
    if (!OpenClipboard(nullptr)) return -1;
    const int count = CountClipboardFormats();
    CloseClipboard();
    return count;
}

// Puts some data of a private format on the clipboard, as another program might.
void putOtherData() {
    const UINT format = RegisterClipboardFormatW(L"KvChatTestData");
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(format, memory);
    CloseClipboard();
}

class DesktopClipboard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(window.handle());
        desktop.attach(window.handle());
    }

    test::TestWindow window;
    Win32Desktop desktop{u""};
};

TEST_F(DesktopClipboard, SetTextPutsExactlyThatTextThere) {
    std::u16string longText;
    for (int i = 0; i < 20000; ++i) longText += u"很长的文字 ";
    const std::pair<const char*, std::u16string> cases[] = {
        {"Chinese", u"大家好！"},
        {"empty", u""},
        {"line breaks of every kind", u"第一行\r\n第二行\n第三行\r最后"},
        {"surrogate pair", u"笑😀"},
        {"long", longText},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        putOtherData();

        ASSERT_TRUE(desktop.setClipboardText(text));

        const std::optional<std::u16string> back = clipboardText();
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(u8(*back), u8(text));
        EXPECT_EQ(desktop.clipboardText(), text) << "read back as a send checks it";
        const UINT other = RegisterClipboardFormatW(L"KvChatTestData");
        EXPECT_FALSE(IsClipboardFormatAvailable(other)) << "the old content is gone";
    }
}

TEST_F(DesktopClipboard, ClearEmptiesIt) {
    ASSERT_TRUE(desktop.setClipboardText(u"大家好！"));
    ASSERT_TRUE(desktop.clearClipboard());
    EXPECT_EQ(clipboardFormatCount(), 0);
    EXPECT_FALSE(clipboardText().has_value());
    EXPECT_FALSE(desktop.clipboardText().has_value());
}

// Another thread opens the clipboard and keeps it open until it is released (at the end of its
// scope), however slowly the code under test gives up; a minute at most, so that code which
// waits until the clipboard is free fails instead of hanging.
class ClipboardHolder {
  public:
    ClipboardHolder() : thread_([this] { hold(); }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return holding_; });
    }
    ~ClipboardHolder() {
        {
            std::lock_guard lock(mutex_);
            releaseAsked_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    bool opened() const { return opened_; }
    // True once the holder has let go: before the end of its scope only when the minute ran out.
    bool released() const { return released_; }

  private:
    void hold() {
        const bool opened = OpenClipboard(nullptr);
        std::unique_lock lock(mutex_);
        opened_ = opened;
        holding_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return releaseAsked_; });
        released_ = true;
        if (opened) CloseClipboard();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool releaseAsked_ = false;
    std::atomic<bool> opened_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

TEST_F(DesktopClipboard, GivesUpWhileAnotherProgramKeepsItOpen) {
    ASSERT_TRUE(desktop.setClipboardText(u"之前"));
    const auto start = std::chrono::steady_clock::now();
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.opened());

        EXPECT_FALSE(desktop.clearClipboard());
        EXPECT_FALSE(desktop.setClipboardText(u"之后"));
        // Both gave up while the clipboard was still held: the wait is bounded, not "until free".
        EXPECT_FALSE(holder.released());
        ::testing::Test::RecordProperty(
            "busy_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()));
    }
    EXPECT_EQ(clipboardText(), u"之前") << "a failed set leaves the clipboard as it was";
    EXPECT_TRUE(desktop.setClipboardText(u"之后")) << "usable again once released";
    EXPECT_EQ(clipboardText(), u"之后");
}

}  // namespace
}  // namespace kvchat::win32
