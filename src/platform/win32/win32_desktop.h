#pragma once
// The Desktop port on Win32: the main window, the keyboard, the clipboard, files and the ANSI
// code page.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/desktop.h"

namespace kvchat::win32 {

class Win32Desktop : public Desktop {
  public:
    // The title of the program's message boxes.
    explicit Win32Desktop(std::u16string messageTitle) : messageTitle_(std::move(messageTitle)) {}

    // The main window, once it exists; its DPI converts twips to pixels.
    void attach(HWND window) { window_ = window; }

    bool sendKey(std::uint8_t virtualKey, KeyAction action) override;
    std::vector<std::uint8_t> heldModifierKeys() override;
    void sleepMs(int milliseconds) override;
    double monotonicMs() override;
    void setTopmost(bool topmost) override;
    double screenWidthTwips() override;
    double windowLeftTwips() override;
    double windowWidthTwips() override;
    void setWindowLeftTwips(double left) override;
    bool isForegroundWindow() override;
    std::optional<WindowInfo> foregroundWindow() override;
    void hookHotKey(int modifiers, int virtualKey, int id) override;
    void unhookHotKey() override;
    void messageBox(const std::u16string& text) override;
    bool askYesNo(const std::u16string& text) override;
    void endProgram() override;
    bool clearClipboard() override;
    bool setClipboardText(const std::u16string& text) override;
    std::optional<std::u16string> clipboardText() override;
    std::u16string programDirectory() override;
    char16_t pathSeparator() override { return u'\\'; }
    bool isRegularFile(const std::u16string& path) override;
    std::optional<FileStamp> fileStamp(const std::u16string& path) override;
    std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) override;
    IoResult replaceFile(const std::u16string& path, const Bytes& bytes) override;
    std::optional<std::u16string> decodeAnsi(std::string_view bytes) override;
    std::optional<Bytes> encodeAnsi(std::u16string_view text) override;

  private:
    int dpi() const;
    // Opens the clipboard, retrying for a short while when another program holds it.
    bool openClipboard();

    std::u16string messageTitle_;
    HWND window_ = nullptr;
};

// The ANSI code page conversions on their own, for the tests.
std::optional<std::u16string> decodeAnsiText(std::string_view bytes);
std::optional<Bytes> encodeAnsiText(std::u16string_view text);

}  // namespace kvchat::win32
