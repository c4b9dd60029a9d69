#include "sending/triggers.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kvchat {
namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr std::u16string_view kPlaceholderWord = u"语句";

std::u16string asciiToText(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// Element `index` of the text split at every CR LF, or nothing when the text has fewer elements.
std::optional<std::u16string_view> element(std::u16string_view text, int index) {
    if (index < 0) return std::nullopt;
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t lineBreak = text.find(kLineBreak, start);
        if (lineBreak == std::u16string_view::npos) return std::nullopt;
        start = lineBreak + kLineBreak.size();
    }
    return text.substr(start, text.find(kLineBreak, start) - start);
}

}  // namespace

std::u16string listFillText(std::u16string_view itemText) {
    const std::size_t firstDot = itemText.find(u'.');
    if (firstDot == std::u16string_view::npos) return std::u16string(itemText);
    const std::size_t start = firstDot + 1;
    return std::u16string(itemText.substr(start, itemText.find(u'.', start) - start));
}

std::u16string quickCommandText(std::u16string_view phraseText, int position) {
    const std::optional<std::u16string_view> phrase = element(phraseText, position);
    if (phrase && !phrase->empty()) return std::u16string(*phrase);
    return std::u16string(kPlaceholderWord) + asciiToText(std::to_string(position + 1));
}

std::u16string keyCodeText(std::int16_t code) {
    return asciiToText(std::to_string(code));
}

}  // namespace kvchat
