#pragma once
// Small helpers shared by the Win32 files: string conversions and failure logging.
#include <windows.h>

#include <string>
#include <string_view>

namespace kvchat::win32 {

// The core's UTF-16 text as the wide strings Win32 takes, and back: the same code units.
inline std::wstring wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}
inline std::u16string narrow16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

// The system's text for an error code, without the trailing line break.
std::u16string errorText(DWORD error);

// Writes "<api> failed: <reason>" to the debugger output; the program carries on.
void logFailure(const wchar_t* api, DWORD error = GetLastError());

}  // namespace kvchat::win32
