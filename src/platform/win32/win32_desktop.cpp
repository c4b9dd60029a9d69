#include "platform/win32/win32_desktop.h"

#include <timeapi.h>

#include <cmath>

#include "platform/twips.h"
#include "platform/win32/hotkey_hook.h"
#include "platform/win32/win32_util.h"

namespace kvchat::win32 {

namespace {
// How long a busy clipboard is waited for before a send gives up: 25 tries, 20 ms apart.
constexpr int kClipboardTries = 25;
constexpr DWORD kClipboardRetryMs = 20;

// Closes a handle when it goes out of scope.
struct FileHandle {
    HANDLE handle;
    explicit FileHandle(HANDLE h) : handle(h) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    void close() {
        if (valid()) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};
// The first whole pixel at or right of a left edge given in twips. The docking rules judge
// "retracted" by comparing the edge read back with the retract position; rounding to the nearest
// pixel could put the window up to half a pixel left of it where a pixel is not a whole number
// of twips (168 or 192 dpi), and the next toggle would then retract again instead of popping
// out. The small allowance keeps an edge that already is a whole pixel where it is.
int leftEdgePixels(double twips, int dpi) {
    return static_cast<int>(std::ceil(twips * dpi / kTwipsPerInch - 1e-6));
}

// The modifier keys a held key can be, left and right apart.
constexpr std::uint8_t kModifierKeys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                                          VK_LMENU,  VK_RMENU,  VK_LWIN,     VK_RWIN};

// Keys whose scan code needs the extended flag, or the system takes them for their left twin.
bool isExtendedKey(std::uint8_t virtualKey) {
    return virtualKey == VK_RCONTROL || virtualKey == VK_RMENU || virtualKey == VK_LWIN ||
           virtualKey == VK_RWIN;
}

bool isOrdinaryFile(DWORD attributes) {
    return (attributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

std::u16string executablePathOf(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &length)) {
            path.resize(length);
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 32768) {
            path.clear();
            break;
        }
        path.resize(path.size() * 2);
    }
    CloseHandle(process);
    return narrow16(path);
}
}  // namespace

int Win32Desktop::dpi() const {
    const UINT value = window_ ? GetDpiForWindow(window_) : GetDpiForSystem();
    return value ? static_cast<int>(value) : USER_DEFAULT_SCREEN_DPI;
}

bool Win32Desktop::sendKey(std::uint8_t virtualKey, KeyAction action) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Games that read raw input ignore key events without the key's real scan code.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = action == KeyAction::Release ? KEYEVENTF_KEYUP : 0;
    if (isExtendedKey(virtualKey)) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    if (SendInput(1, &input, sizeof(INPUT)) != 1) {
        logFailure(L"SendInput");
        return false;
    }
    return true;
}

std::vector<std::uint8_t> Win32Desktop::heldModifierKeys() {
    std::vector<std::uint8_t> held;
    for (const std::uint8_t key : kModifierKeys) {
        if (GetAsyncKeyState(key) & 0x8000) held.push_back(key);
    }
    return held;
}

void Win32Desktop::sleepMs(int milliseconds) {
    // The system timer ticks every 15.6 ms by default: a 50 ms sleep would last 62.5 ms.
    timeBeginPeriod(1);
    Sleep(static_cast<DWORD>(milliseconds));
    timeEndPeriod(1);
}

double Win32Desktop::monotonicMs() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Win32Desktop::setTopmost(bool topmost) {
    if (!SetWindowPos(window_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE)) {
        logFailure(L"SetWindowPos");
    }
}

double Win32Desktop::screenWidthTwips() {
    return pixelsToTwips(GetSystemMetrics(SM_CXSCREEN), dpi());
}

double Win32Desktop::windowLeftTwips() {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return pixelsToTwips(rect.left, dpi());
}

double Win32Desktop::windowWidthTwips() {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return pixelsToTwips(rect.right - rect.left, dpi());
}

void Win32Desktop::setWindowLeftTwips(double left) {
    RECT rect{};
    GetWindowRect(window_, &rect);
    if (!SetWindowPos(window_, nullptr, leftEdgePixels(left, dpi()), rect.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        logFailure(L"SetWindowPos");
    }
}

bool Win32Desktop::isForegroundWindow() {
    return GetForegroundWindow() == window_;
}

std::optional<WindowInfo> Win32Desktop::foregroundWindow() {
    HWND front = GetForegroundWindow();
    if (!front) return std::nullopt;
    WindowInfo info;
    const int length = GetWindowTextLengthW(front);
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    title.resize(static_cast<std::size_t>(GetWindowTextW(front, title.data(), length + 1)));
    info.title = narrow16(title);
    DWORD processId = 0;
    GetWindowThreadProcessId(front, &processId);
    info.program = {processId, executablePathOf(processId)};
    return info;
}

void Win32Desktop::hookHotKey(int modifiers, int virtualKey, int id) {
    hotkey_hook::install(window_, modifiers, virtualKey, id);
}

void Win32Desktop::unhookHotKey() {
    hotkey_hook::remove(window_);
}

void Win32Desktop::messageBox(const std::u16string& text) {
    const std::wstring title = wide(messageTitle_);
    // A send that stopped after Alt+Tab speaks while another program is in front.
    MessageBoxW(window_, wide(text).c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND);
}

bool Win32Desktop::askYesNo(const std::u16string& text) {
    const std::wstring title = wide(messageTitle_);
    // The question follows a send, when another program may be in front: come forward.
    return MessageBoxW(window_, wide(text).c_str(), title.c_str(), MB_YESNO | MB_SETFOREGROUND) ==
           IDYES;
}

void Win32Desktop::endProgram() {
    ExitProcess(0);
}

bool Win32Desktop::openClipboard() {
    for (int attempt = 0; attempt < kClipboardTries; ++attempt) {
        if (OpenClipboard(window_)) return true;
        Sleep(kClipboardRetryMs);
    }
    logFailure(L"OpenClipboard");
    return false;
}

bool Win32Desktop::clearClipboard() {
    if (!openClipboard()) return false;
    const bool ok = EmptyClipboard();
    if (!ok) logFailure(L"EmptyClipboard");
    CloseClipboard();
    return ok;
}

bool Win32Desktop::setClipboardText(const std::u16string& text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        logFailure(L"GlobalAlloc");
        return false;
    }
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = L'\0';
    GlobalUnlock(memory);
    if (!openClipboard()) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok) {
        logFailure(L"SetClipboardData");
        GlobalFree(memory);  // still ours when the clipboard refused it
    }
    CloseClipboard();
    return ok;
}

std::optional<std::u16string> Win32Desktop::clipboardText() {
    if (!openClipboard()) return std::nullopt;
    std::optional<std::u16string> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = narrow16(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::u16string Win32Desktop::programDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) path.resize(slash);
    return narrow16(path);
}

bool Win32Desktop::isRegularFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return isOrdinaryFile(attributes);
}

std::optional<FileStamp> Win32Desktop::fileStamp(const std::u16string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
        return std::nullopt;
    }
    if (!isOrdinaryFile(data.dwFileAttributes)) return std::nullopt;
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::int64_t modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
    return FileStamp{size, modified};
}

std::optional<Bytes> Win32Desktop::readFile(const std::u16string& path, std::u16string& reason) {
    FileHandle file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        reason = errorText(GetLastError());
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size)) {
        reason = errorText(GetLastError());
        return std::nullopt;
    }
    Bytes content(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(file.handle, content.data() + done, chunk, &read, nullptr)) {
            reason = errorText(GetLastError());
            return std::nullopt;
        }
        if (read == 0) break;  // the file shrank meanwhile
        done += read;
    }
    content.resize(done);
    return content;
}

IoResult Win32Desktop::replaceFile(const std::u16string& path, const Bytes& bytes) {
    const std::wstring target = wide(path);
    const std::wstring temp = target + L".new";
    // A phrase file the user made read-only stays as it is. Windows refuses to move a file over
    // it anyway; asking first gives the same answer where the file system would allow the move
    // (Wine does), and writes nothing.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return IoResult::failure(errorText(ERROR_ACCESS_DENIED));
    }
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return IoResult::failure(errorText(GetLastError()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.handle, bytes.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            const DWORD error = GetLastError();
            file.close();
            DeleteFileW(temp.c_str());
            return IoResult::failure(errorText(error));
        }
        done += written;
    }
    if (!FlushFileBuffers(file.handle)) {
        const DWORD error = GetLastError();
        file.close();
        DeleteFileW(temp.c_str());
        return IoResult::failure(errorText(error));
    }
    file.close();
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        return IoResult::failure(errorText(error));
    }
    return IoResult::success();
}

std::optional<std::u16string> decodeAnsiText(std::string_view bytes) {
    if (bytes.empty()) return std::u16string();
    const int size = static_cast<int>(bytes.size());
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), length);
    return narrow16(text);
}

std::optional<Bytes> encodeAnsiText(std::u16string_view text) {
    if (text.empty()) return Bytes();
    const std::wstring source = wide(text);
    const int size = static_cast<int>(source.size());
    const UINT codePage = GetACP();
    // UTF-8 as the system code page takes no "default character" arguments; it can hold
    // everything but lone surrogates, which the round trip below catches.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = WideCharToMultiByte(CP_ACP, flags, source.data(), size, nullptr, 0, nullptr,
                                           utf8 ? nullptr : &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, flags, source.data(), size, bytes.data(), length, nullptr,
                        utf8 ? nullptr : &usedDefault);
    if (usedDefault) return std::nullopt;
    if (utf8 && decodeAnsiText(bytes) != std::u16string(text)) return std::nullopt;
    return bytes;
}

std::optional<std::u16string> Win32Desktop::decodeAnsi(std::string_view bytes) {
    return decodeAnsiText(bytes);
}

std::optional<Bytes> Win32Desktop::encodeAnsi(std::u16string_view text) {
    return encodeAnsiText(text);
}

}  // namespace kvchat::win32
