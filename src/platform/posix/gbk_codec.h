#pragma once
// GBK (code page 936) conversion for builds without a system code page, through iconv.
#include <optional>
#include <string>
#include <string_view>

namespace kvchat::gbk {

// Nothing when the bytes are not valid GBK.
std::optional<std::u16string> decode(std::string_view bytes);
// Nothing when a character has no GBK form.
std::optional<std::string> encode(std::u16string_view text);

}  // namespace kvchat::gbk
