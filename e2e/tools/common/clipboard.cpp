#include "clipboard.h"

#include <windows.h>

namespace kvtools {

std::optional<std::u16string> OpenedClipboardText() {
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* units = data ? static_cast<const char16_t*>(GlobalLock(data)) : nullptr;
    if (!units) return std::nullopt;
    const size_t capacity = GlobalSize(data) / sizeof(char16_t);
    size_t length = 0;
    while (length < capacity && units[length] != u'\0') ++length;
    std::u16string text(units, length);
    GlobalUnlock(data);
    return text;
}

}  // namespace kvtools
