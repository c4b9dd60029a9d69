#include "test_support.h"

#include <atomic>

#include "platform/win32/win32_util.h"

namespace kvchat::win32::test {

std::string u8(std::u16string_view text) {
    if (text.empty()) return {};
    const std::wstring source = wide(text);
    const int size = static_cast<int>(source.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, source.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, source.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

TestWindow::TestWindow(const wchar_t* className, WNDPROC procedure, RECT outer) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (!GetClassInfoExW(instance, className, &existing)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = className;
        RegisterClassExW(&windowClass);
    }
    handle_ = CreateWindowExW(0, className, L"测试窗口", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                              outer.left, outer.top, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
}

TestWindow::~TestWindow() {
    if (handle_) DestroyWindow(handle_);
    pumpMessages();
}

namespace {
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}
}  // namespace

ScratchFolder::ScratchFolder() {
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring folder(temp, length);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += L"聊天工具测试 " + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter);
    removeTree(folder);  // left over from an earlier run that was killed
    CreateDirectoryW(folder.c_str(), nullptr);
    path_ = narrow16(folder);
}

ScratchFolder::~ScratchFolder() {
    removeTree(wide(path_));
}

std::u16string ScratchFolder::entry(std::u16string_view name) const {
    return path_ + u"\\" + std::u16string(name);
}

void writeBytes(const std::u16string& path, std::string_view bytes) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool readBytes(const std::u16string& path, std::string& bytes) {
    HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    return true;
}

bool exists(const std::u16string& path) {
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // a destroyed window's PostQuitMessage
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace kvchat::win32::test
