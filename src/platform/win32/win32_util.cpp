#include "platform/win32/win32_util.h"

namespace kvchat::win32 {

std::u16string errorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) text = L"错误代码 " + std::to_wstring(error);
    return narrow16(text);
}

void logFailure(const wchar_t* api, DWORD error) {
    const std::wstring line = std::wstring(api) + L" failed: " + wide(errorText(error)) + L"\n";
    OutputDebugStringW(line.c_str());
}

}  // namespace kvchat::win32
