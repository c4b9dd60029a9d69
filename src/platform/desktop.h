#pragma once
// The platform operations the program's logic uses, in the core's own types.
//
// Conventions for implementers:
//  - Text is UTF-16 (std::u16string), exactly what the Win32 wide calls take.
//  - Geometry is in twips (1/1440 inch); the implementation converts with the window's real DPI.
//  - Nothing throws. Operations that can fail return a value that says so, with the system's
//    reason as text where the caller shows it to the user.
//  - Everything runs on the one user-interface thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvchat {

// Raw bytes of a file, before the codec turns them into text.
using Bytes = std::string;

// Outcome of a file operation: ok, or the system's reason for the failure.
struct IoResult {
    bool ok = true;
    std::u16string reason;

    static IoResult success() { return {}; }
    static IoResult failure(std::u16string why) { return {false, std::move(why)}; }
};

enum class KeyAction : std::uint8_t { Press, Release };

// Size and last write time of a file: when either changes, the file was written.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The program a window belongs to. A restarted program has a new process id but the same
// executable, so both are kept.
struct ProgramIdentity {
    std::uint64_t processId = 0;
    std::u16string executablePath;  // empty where the system does not tell
    friend bool operator==(const ProgramIdentity&, const ProgramIdentity&) = default;
};

// A top-level window of another program, as the user would name it.
struct WindowInfo {
    std::u16string title;
    ProgramIdentity program;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // --- Keyboard and timing -------------------------------------------------------------------
    // One synthesised key event (virtual-key code). False when the system refused it.
    virtual bool sendKey(std::uint8_t virtualKey, KeyAction action) = 0;
    // The modifier keys held down right now, as left/right virtual-key codes: Shift 0xA0/0xA1,
    // Ctrl 0xA2/0xA3, Alt 0xA4/0xA5, Windows 0x5B/0x5C.
    virtual std::vector<std::uint8_t> heldModifierKeys() = 0;
    // Blocks the thread; no window message is handled meanwhile.
    virtual void sleepMs(int milliseconds) = 0;
    // A steady clock in milliseconds, for keeping the waits of a send on schedule.
    virtual double monotonicMs() = 0;

    // --- Main window ---------------------------------------------------------------------------
    virtual void setTopmost(bool topmost) = 0;
    // Width of the primary display, in twips.
    virtual double screenWidthTwips() = 0;
    // Outer left edge and outer width of the main window, in twips.
    virtual double windowLeftTwips() = 0;
    virtual double windowWidthTwips() = 0;
    // Moves the window sideways only.
    virtual void setWindowLeftTwips(double left) = 0;
    // True while the main window is the system's foreground window.
    virtual bool isForegroundWindow() = 0;
    // The window in front (any program's), or nothing when no window is.
    virtual std::optional<WindowInfo> foregroundWindow() = 0;
    // Installs the window hook and registers the global hotkey; removes both.
    virtual void hookHotKey(int modifiers, int virtualKey, int id) = 0;
    virtual void unhookHotKey() = 0;
    // Modal box with one OK button, no icon, the application title.
    virtual void messageBox(const std::u16string& text) = 0;
    // Modal question with Yes and No buttons and the application title; true for Yes. It comes
    // to the front even when another program is in front.
    virtual bool askYesNo(const std::u16string& text) = 0;
    // Stops the program at once; no close request reaches the window.
    virtual void endProgram() = 0;

    // --- Clipboard -----------------------------------------------------------------------------
    // False when the clipboard stayed busy (held open by another program) or refused the data.
    virtual bool clearClipboard() = 0;
    virtual bool setClipboardText(const std::u16string& text) = 0;

    // --- Files ---------------------------------------------------------------------------------
    // Folder that holds the program, without a trailing separator.
    virtual std::u16string programDirectory() = 0;
    // True where config.txt is not always beside the program (on Linux it lives in the user's
    // configuration folder unless the program's folder has one): the about box then names it.
    virtual bool phraseFileMayBeElsewhere() { return false; }
    virtual char16_t pathSeparator() = 0;
    // True when an ordinary file (not a folder, not hidden or system) exists at the path.
    virtual bool isRegularFile(const std::u16string& path) = 0;
    // The stamp of an ordinary file, or nothing when there is none at the path. Cheap: the
    // phrase file is watched with it.
    virtual std::optional<FileStamp> fileStamp(const std::u16string& path) = 0;
    // The whole file, or nothing with the reason in `reason`.
    virtual std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) = 0;
    // Writes a new file beside `path` and moves it over `path` in one step, so that a failure
    // never leaves a half-written file behind.
    virtual IoResult replaceFile(const std::u16string& path, const Bytes& bytes) = 0;

    // --- Code page -----------------------------------------------------------------------------
    // The system ANSI code page (GBK, code page 936, where there is no system code page).
    // Decoding fails on bytes that are not valid in the code page; encoding fails on
    // characters the code page cannot represent.
    virtual std::optional<std::u16string> decodeAnsi(std::string_view bytes) = 0;
    virtual std::optional<Bytes> encodeAnsi(std::u16string_view text) = 0;
};

}  // namespace kvchat
