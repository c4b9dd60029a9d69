#pragma once
// UTF-8 <-> UTF-16, strict on input: overlong forms, surrogates encoded in UTF-8, code points
// past U+10FFFF and truncated sequences are all invalid.
#include <optional>
#include <string>
#include <string_view>

namespace kvchat {

std::optional<std::u16string> utf8ToUtf16(std::string_view bytes);
// Lone surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace kvchat
