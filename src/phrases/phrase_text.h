#pragma once
// The phrase text: every phrase joined by CR LF, with one more CR LF after the last.
// Split on CR LF it gives its elements, numbered from 0 (positions). The last element is always
// empty; a non-empty element is a phrase, an empty one before the last is a gap, shown nowhere
// but keeping its position.
//
// Everything here is pure and linear in the size of the text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text_list.h"

namespace kvchat {

inline constexpr std::u16string_view kCrLf = u"\r\n";

// The elements of a phrase text, split at every CR LF.
std::vector<std::u16string_view> splitElements(std::u16string_view phraseText);

// The items of the phrase list: "N.phrase" for each phrase, N = position + 1; gaps get no item.
TextList renderListItems(std::u16string_view phraseText);

// The captions of the quick-command items of positions 0..29 that hold a phrase, as
// (position, caption),
// built from their design captions: design caption, " ... ", the first 15 UTF-16 units.
// Items whose position is a gap or beyond the text are not in the result.
std::vector<std::pair<int, std::u16string>> renderQuickCaptions(std::u16string_view phraseText);
std::u16string phraseCaption(std::u16string_view designCaption, std::u16string_view phrase);

// The new content S of each phrase command (S + CR LF becomes the new phrase text).
// `selected` is the phrase list's selected index, -1 for none.
std::u16string createContent(std::u16string_view phraseText, std::u16string_view input);
std::u16string editContent(std::u16string_view phraseText, int selected, std::u16string_view input);
std::u16string deleteContent(std::u16string_view phraseText, int selected);

}  // namespace kvchat
