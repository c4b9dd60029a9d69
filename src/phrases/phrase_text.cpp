#include "phrases/phrase_text.h"

#include <algorithm>
#include <cstddef>

#include "app/menu_table.h"

namespace kvchat {

namespace {

// Quick-command captions show this many UTF-16 units of their phrase.
constexpr std::size_t kCaptionPhraseUnits = 15;
constexpr std::u16string_view kCaptionSeparator = u" ... ";

// Calls visit(position, element) for every element but the last, in position order, until
// visit returns false. The last element (after the final CR LF) stands for no line.
template <typename Visit>
void forEachElementButLast(std::u16string_view listword, Visit visit) {
    std::size_t position = 0;
    std::size_t start = 0;
    for (std::size_t end = listword.find(kCrLf); end != std::u16string_view::npos;
         end = listword.find(kCrLf, start)) {
        if (!visit(position, listword.substr(start, end - start))) return;
        ++position;
        start = end + kCrLf.size();
    }
}

void appendDecimal(std::u16string& out, std::size_t number) {
    char16_t digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) out.push_back(digits[--count]);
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

std::vector<std::u16string_view> splitElements(std::u16string_view listword) {
    std::vector<std::u16string_view> elements;
    std::size_t start = 0;
    for (std::size_t end = listword.find(kCrLf); end != std::u16string_view::npos;
         end = listword.find(kCrLf, start)) {
        elements.push_back(listword.substr(start, end - start));
        start = end + kCrLf.size();
    }
    elements.push_back(listword.substr(start));
    return elements;
}

std::vector<std::u16string> renderListItems(std::u16string_view listword) {
    std::vector<std::u16string> items;
    forEachElementButLast(listword, [&](std::size_t position, std::u16string_view element) {
        if (element.empty()) return true;
        std::u16string item;
        item.reserve(element.size() + 8);
        appendDecimal(item, position + 1);
        item += u'.';
        item += element;
        items.push_back(std::move(item));
        return true;
    });
    return items;
}

std::vector<std::pair<int, std::u16string>> renderQuickCaptions(std::u16string_view listword) {
    std::vector<std::pair<int, std::u16string>> captions;
    forEachElementButLast(listword, [&](std::size_t position, std::u16string_view element) {
        const int k = static_cast<int>(position);
        if (k >= kQuickCommandCount) return false;
        if (!element.empty()) {
            captions.emplace_back(k, phraseCaption(menuItem(quickCommandId(k)).caption, element));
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

std::u16string createContent(std::u16string_view listword, std::u16string_view input) {
    std::u16string content;
    content.reserve(listword.size() + input.size());
    content += listword;
    content += input;
    return content;
}

std::u16string editContent(std::u16string_view listword, int selected, std::u16string_view input) {
    EditJoin join(listword.size() + input.size());
    std::size_t phraseNumber = 0;
    forEachElementButLast(listword, [&](std::size_t, std::u16string_view element) {
        if (element.empty()) return true;
        join.add(isSelected(phraseNumber, selected) ? input : element);
        ++phraseNumber;
        return true;
    });
    return join.take();
}

std::u16string deleteContent(std::u16string_view listword, int selected) {
    std::u16string content;
    content.reserve(listword.size());
    std::size_t phraseNumber = 0;
    bool first = true;
    forEachElementButLast(listword, [&](std::size_t, std::u16string_view element) {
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
