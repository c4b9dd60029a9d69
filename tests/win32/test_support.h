#pragma once
// Helpers shared by the Win32 tests: readable text in messages, plain windows, scratch folders.
#include <windows.h>

#include <string>
#include <string_view>

namespace kvchat::win32::test {

// UTF-16 as UTF-8, for test messages.
std::string u8(std::u16string_view text);

// A top-level window of its own class, destroyed with the object. The class is registered on
// first use with the given procedure.
class TestWindow {
  public:
    explicit TestWindow(const wchar_t* className = L"KvChatTestWindow",
                        WNDPROC procedure = DefWindowProcW, RECT outer = {100, 80, 740, 740});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return handle_; }

  private:
    HWND handle_ = nullptr;
};

// A new folder under the user's temporary folder, with a Chinese name, removed with all it holds
// (read-only and hidden entries included) when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::u16string& path() const { return path_; }
    // The full path of an entry in the folder.
    std::u16string entry(std::u16string_view name) const;

  private:
    std::u16string path_;
};

// Writes a file with exactly these bytes (test set-up, independent of the code under test).
void writeBytes(const std::u16string& path, std::string_view bytes);
// The whole file, or nothing when it cannot be opened.
bool readBytes(const std::u16string& path, std::string& bytes);
bool exists(const std::u16string& path);

// Handles every message waiting for this thread.
void pumpMessages();

}  // namespace kvchat::win32::test
