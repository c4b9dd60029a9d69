#pragma once
// A Desktop whose window, keyboard and clipboard do nothing and whose code page is GBK: the base
// of the stand-ins that only care about files (the fuzz target and the benchmarks), which add
// their own file operations. Header-only, without GoogleTest.
#include "platform/desktop.h"
#include "platform/file_stamp.h"
#include "platform/posix/gbk_codec.h"
#include "platform/utf8.h"

namespace kvchat::testing {

class QuietDesktop : public Desktop {
  public:
    bool sendKey(std::uint8_t, KeyAction) override { return true; }
    std::vector<std::uint8_t> heldModifierKeys() override { return {}; }
    void sleepMs(int) override {}
    double monotonicMs() override { return 0; }
    void setTopmost(bool) override {}
    double screenWidthTwips() override { return 28800; }
    double windowLeftTwips() override { return 0; }
    double windowWidthTwips() override { return 9210; }
    void setWindowLeftTwips(double) override {}
    bool isForegroundWindow() override { return false; }
    std::optional<WindowInfo> foregroundWindow() override { return std::nullopt; }
    void hookHotKey(int, int, int) override {}
    void unhookHotKey() override {}
    void messageBox(const std::u16string&) override {}
    bool askYesNo(const std::u16string&) override { return false; }
    void endProgram() override {}
    bool clearClipboard() override { return true; }
    bool setClipboardText(const std::u16string&) override { return true; }
    std::optional<std::u16string> clipboardText() override { return std::nullopt; }
    char16_t pathSeparator() override { return u'/'; }
    std::optional<FileStamp> fileStamp(const std::u16string& path) override {
        return fileStampOf(std::filesystem::path(utf16ToUtf8(path)));
    }
    std::optional<std::u16string> decodeAnsi(std::string_view bytes) override {
        return gbk::decode(bytes);
    }
    std::optional<Bytes> encodeAnsi(std::u16string_view text) override { return gbk::encode(text); }
};

}  // namespace kvchat::testing
