#pragma once
// The Desktop port on Linux with X11: XTest for the keys, a root-window key grab for the
// hotkey, the window manager's EWMH properties for the window in front and for "above"; Qt for
// what it does well: the clipboard (the CLIPBOARD selection, which Qt serves to other
// programs), message boxes, the screen and the window's geometry. Files are POSIX.
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/x11/hotkey_grab.h"
#include "platform/x11/x11_types.h"

class QWidget;
class QSocketNotifier;

namespace kvchat::x11 {

class X11Desktop : public Desktop {
  public:
    // `display` is a connection of our own, apart from Qt's, for XTest, the key grab and the
    // window manager's properties; it stays open as long as this desktop. A QApplication must
    // exist.
    X11Desktop(Display* display, std::u16string messageTitle);
    ~X11Desktop() override;
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // The main window, once it has its designed size (which is the full width that docking
    // narrows and restores).
    void attach(QWidget* window);
    // Called on the user-interface thread for every press of the hotkey.
    void setHotKeyHandler(std::function<void()> handler) { onHotKey_ = std::move(handler); }
    // Runs just before endProgram() ends the process (to let go of what others could trip on).
    void setBeforeEnd(std::function<void()> beforeEnd) { beforeEnd_ = std::move(beforeEnd); }
    Display* display() const { return display_; }
    // The logical DPI of the primary screen, which converts twips to pixels.
    int dpi() const;
    // The main window's X window, 0 before it has one.
    WindowId windowId() const;
    // Where the pointer was when the main window was last moved: an entry of the pointer into
    // the window at that very place came from the window's move, not from the pointer.
    std::optional<QPoint> pointerAtLastMove() const { return pointerAtLastMove_; }
    // The pointer has left the window since: its next entry is the pointer's own.
    void forgetPointerAtLastMove() { pointerAtLastMove_.reset(); }

    bool sendKey(std::uint8_t virtualKey, KeyAction action) override;
    std::vector<std::uint8_t> heldModifierKeys() override;
    // Waits without handling the user's input, but goes on serving the X server: the game
    // pastes during a send's waits, and the CLIPBOARD owner (this program) has to answer that
    // request while the send waits. See the comment in the definition.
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
    // The folder of config.txt: the program's own when a config.txt is there, otherwise the
    // user's configuration folder (posix::phraseFolder). Chosen once, at the first call.
    std::u16string programDirectory() override;
    bool phraseFileMayBeElsewhere() override { return true; }
    char16_t pathSeparator() override { return u'/'; }
    bool isRegularFile(const std::u16string& path) override;
    std::optional<FileStamp> fileStamp(const std::u16string& path) override;
    std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) override;
    IoResult replaceFile(const std::u16string& path, const Bytes& bytes) override;
    std::optional<std::u16string> decodeAnsi(std::string_view bytes) override;
    std::optional<Bytes> encodeAnsi(std::u16string_view text) override;

  private:
    // Handles the events of our own connection: the hotkey's key presses.
    void readEvents();
    // The outer width of the whole window, in pixels, narrowed or not.
    int fullOuterWidth() const;

    Display* display_;
    std::u16string messageTitle_;
    QWidget* window_ = nullptr;
    int fullInnerWidth_ = 0;
    HotKeyGrab hotKey_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onHotKey_;
    std::function<void()> beforeEnd_;
    std::optional<std::u16string> phraseFolder_;
    std::optional<QPoint> pointerAtLastMove_;
};

}  // namespace kvchat::x11
