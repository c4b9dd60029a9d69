#pragma once
// A Desktop that records every call in order, as readable lines ("key 18 down", "sleep 50",
// "clipboard set ok", "left 28500"), over a real folder for the files and iconv for GBK.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace kvchat::testing {

// UTF-16 <-> UTF-8 for readable test code and messages.
std::string u8(std::u16string_view text);
std::u16string u16(std::string_view utf8);

class FakeDesktop : public Desktop {
  public:
    // The log of calls, in order.
    std::vector<std::string> calls;

    // State the fake holds and tests set or inspect.
    double screenWidth = 1920 * 15;
    double left = 10680 - 45;
    double width = 9120 + 90;
    bool foreground = false;
    bool clipboardBusy = false;
    bool refuseKeys = false;
    // When not empty, every file read fails with this reason (a file another program locked).
    std::u16string readFailure;
    bool ended = false;
    bool topmost = false;
    bool hooked = false;
    std::u16string clipboard;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> questions;  // asked with Yes and No
    bool answerYes = false;
    // Modifier keys the player holds; a synthesised release lets go of one.
    std::vector<std::uint8_t> heldModifiers;
    // The window in front as another program sees it; tests change it when Alt+Tab would.
    std::optional<WindowInfo> frontWindow;
    std::filesystem::path directory;   // program directory; tests point it at a temp folder
    bool phraseFileElsewhere = false;  // as on Linux: the about box names config.txt

    // Called after every key event, so a test can switch the foreground as Alt+Tab would.
    std::function<void(std::uint8_t, KeyAction)> onKey;
    // The fake's clock: only sleeps move it, unless a test moves it too.
    double clockMs = 0;

    bool sendKey(std::uint8_t virtualKey, KeyAction action) override;
    std::vector<std::uint8_t> heldModifierKeys() override { return heldModifiers; }
    void sleepMs(int milliseconds) override;
    double monotonicMs() override { return clockMs; }
    void setTopmost(bool on) override;
    double screenWidthTwips() override { return screenWidth; }
    double windowLeftTwips() override { return left; }
    double windowWidthTwips() override { return width; }
    void setWindowLeftTwips(double newLeft) override;
    bool isForegroundWindow() override { return foreground; }
    std::optional<WindowInfo> foregroundWindow() override { return frontWindow; }
    void hookHotKey(int modifiers, int virtualKey, int id) override;
    void unhookHotKey() override;
    void messageBox(const std::u16string& text) override;
    bool askYesNo(const std::u16string& text) override;
    void endProgram() override;
    bool clearClipboard() override;
    bool setClipboardText(const std::u16string& text) override;
    std::u16string programDirectory() override;
    char16_t pathSeparator() override { return u'/'; }
    bool phraseFileMayBeElsewhere() override { return phraseFileElsewhere; }
    bool isRegularFile(const std::u16string& path) override;
    std::optional<FileStamp> fileStamp(const std::u16string& path) override;
    std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) override;
    IoResult replaceFile(const std::u16string& path, const Bytes& bytes) override;
    std::optional<std::u16string> decodeAnsi(std::string_view bytes) override;
    std::optional<Bytes> encodeAnsi(std::u16string_view text) override;

    // Only the calls that start with `prefix`.
    std::vector<std::string> callsStartingWith(std::string_view prefix) const;
};

}  // namespace kvchat::testing
