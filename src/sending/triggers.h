#pragma once
// Texts the send triggers put into the input box.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvchat {

// What a click on a List1 item with text S puts into the input box: S when it has no ".",
// otherwise the piece between its first and second ".".
std::u16string listFillText(std::u16string_view itemText);

// What quick-command item k sends: element k of the phrase text, or "语句<k+1>" when that
// element is missing or empty.
std::u16string quickCommandText(std::u16string_view listword, int k);

// The caption of the key-code display: the character code as a signed decimal number.
std::u16string keyCodeText(std::int16_t code);

}  // namespace kvchat
