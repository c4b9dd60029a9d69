#include "phrases/phrase_text.h"

#include <algorithm>
#include <cstddef>

#include "phrases/quick_commands.h"

namespace kvchat {

namespace {

// Quick-command captions show this many UTF-16 units of their phrase.
constexpr std::size_t kCaptionPhraseUnits = 15;
constexpr std::u16string_view kCaptionSeparator = u" ... ";

// Index of the next CR LF at or after `from`, or npos. Every rendering runs this over the whole
// text; std::find for the CR is several times faster than the string's own search for a
// two-unit needle.
std::size_t findCrLf(std::u16string_view text, std::size_t from) {
    const auto begin = text.begin();
    for (auto cr = std::find(begin + from, text.end(), u'\r'); cr != text.end();
         cr = std::find(cr + 1, text.end(), u'\r')) {
        if (cr + 1 != text.end() && cr[1] == u'\n') return static_cast<std::size_t>(cr - begin);
    }
    return std::u16string_view::npos;
}

// Calls visit(position, element) for every element but the last, in position order, until
// visit returns false. The last element (after the final CR LF) stands for no line.
template <typename Visit>
void forEachElementButLast(std::u16string_view phraseText, Visit visit) {
    std::size_t position = 0;
    std::size_t start = 0;
    for (std::size_t end = findCrLf(phraseText, 0); end != std::u16string_view::npos;
         end = findCrLf(phraseText, start)) {
        if (!visit(position, phraseText.substr(start, end - start))) return;
        ++position;
        start = end + kCrLf.size();
    }
}

// "N.phrase", built in one allocation of the exact size.
std::u16string listItem(std::size_t number, std::u16string_view phrase) {
    char16_t digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    std::u16string item(count + 1 + phrase.size(), u'\0');
    char16_t* out = item.data();
    while (count > 0) *out++ = digits[--count];
    *out++ = u'.';
    phrase.copy(out, phrase.size());
    return item;
}

// Joins values the way the edit command builds its content: while the result is still empty a
// value simply becomes it, so empty values before the first non-empty one leave no trace.
class EditJoin {
  public:
    explicit EditJoin(std::size_t expectedSize) { content_.reserve(expectedSize); }
    void add(std::u16string_view value) {
        if (!content_.empty()) content_ += kCrLf;
        content_ += value;
    }
    std::u16string take() { return std::move(content_); }

  private:
    std::u16string content_;
};

bool isSelected(std::size_t phraseNumber, int selected) {
    return selected >= 0 && phraseNumber == static_cast<std::size_t>(selected);
}

}  // namespace

std::vector<std::u16string_view> splitElements(std::u16string_view phraseText) {
    std::vector<std::u16string_view> elements;
    std::size_t start = 0;
    for (std::size_t end = findCrLf(phraseText, 0); end != std::u16string_view::npos;
         end = findCrLf(phraseText, start)) {
        elements.push_back(phraseText.substr(start, end - start));
        start = end + kCrLf.size();
    }
    elements.push_back(phraseText.substr(start));
    return elements;
}

std::vector<std::u16string> renderListItems(std::u16string_view phraseText) {
    // The elements first, so that the items are reserved once: growing a vector of strings
    // step by step moves every string again and costs more than the split.
    const std::vector<std::u16string_view> elements = splitElements(phraseText);
    const std::size_t positions = elements.size() - 1;  // the last element is never shown
    const auto gaps = std::count_if(elements.begin(), elements.end() - 1,
                                    [](std::u16string_view element) { return element.empty(); });
    std::vector<std::u16string> items;
    items.reserve(positions - static_cast<std::size_t>(gaps));
    for (std::size_t position = 0; position < positions; ++position) {
        if (!elements[position].empty())
            items.push_back(listItem(position + 1, elements[position]));
    }
    return items;
}

std::vector<std::pair<int, std::u16string>> renderQuickCaptions(std::u16string_view phraseText) {
    std::vector<std::pair<int, std::u16string>> captions;
    forEachElementButLast(phraseText, [&](std::size_t position, std::u16string_view element) {
        const int k = static_cast<int>(position);
        if (k >= kQuickCommandCount) return false;
        if (!element.empty()) {
            captions.emplace_back(
                k,
                phraseCaption(kQuickCommandDesignCaptions[static_cast<std::size_t>(k)], element));
        }
        return true;
    });
    return captions;
}

std::u16string phraseCaption(std::u16string_view designCaption, std::u16string_view phrase) {
    std::u16string caption;
    caption.reserve(designCaption.size() + kCaptionSeparator.size() + kCaptionPhraseUnits);
    caption += designCaption;
    caption += kCaptionSeparator;
    caption += phrase.substr(0, std::min(phrase.size(), kCaptionPhraseUnits));
    return caption;
}

std::u16string createContent(std::u16string_view phraseText, std::u16string_view input) {
    std::u16string content;
    content.reserve(phraseText.size() + input.size());
    content += phraseText;
    content += input;
    return content;
}

std::u16string editContent(std::u16string_view phraseText, int selected,
                           std::u16string_view input) {
    EditJoin join(phraseText.size() + input.size());
    std::size_t phraseNumber = 0;
    forEachElementButLast(phraseText, [&](std::size_t, std::u16string_view element) {
        if (element.empty()) return true;
        join.add(isSelected(phraseNumber, selected) ? input : element);
        ++phraseNumber;
        return true;
    });
    return join.take();
}

std::u16string deleteContent(std::u16string_view phraseText, int selected) {
    std::u16string content;
    content.reserve(phraseText.size());
    std::size_t phraseNumber = 0;
    bool first = true;
    forEachElementButLast(phraseText, [&](std::size_t, std::u16string_view element) {
        if (element.empty()) return true;
        if (!isSelected(phraseNumber++, selected)) {
            if (!first) content += kCrLf;
            content += element;
            first = false;
        }
        return true;
    });
    return content;
}

}  // namespace kvchat
