#pragma once
// Texts the send triggers put into the input box.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvchat {

// What a click on a phrase list item with text S puts into the input box: S when it has no ".",
// otherwise the piece between its first and second ".".
std::u16string listFillText(std::u16string_view itemText);

// What the quick-command item of a position sends: that element of the phrase text, or
// "语句<position + 1>" when the element is missing or empty.
std::u16string quickCommandText(std::u16string_view phraseText, int position);

// The caption of the key-code display: the character code as a signed decimal number.
std::u16string keyCodeText(std::int16_t code);

}  // namespace kvchat
