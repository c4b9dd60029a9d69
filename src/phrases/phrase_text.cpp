#include "phrases/phrase_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "phrases/quick_commands.h"

namespace kvchat {

namespace {

// Quick-command captions show this many UTF-16 units of their phrase.
constexpr std::size_t kCaptionPhraseUnits = 15;
constexpr std::u16string_view kCaptionSeparator = u" ... ";

// Calls visit(position, element) for every element but the last, in position order, until
// visit returns false. The last element (after the final CR LF) stands for no line. Every
// rendering runs this over the whole text: std::find for each CR is several times faster than
// the string's own search for a two-unit needle, and the search stays inline in each caller's
// loop, which matters with an element every twenty-odd units.
template <typename Visit>
void forEachElementButLast(std::u16string_view phraseText, Visit visit) {
    const auto begin = phraseText.begin();
    const auto end = phraseText.end();
    std::size_t position = 0;
    auto start = begin;
    for (auto cr = std::find(begin, end, u'\r'); cr != end; cr = std::find(cr + 1, end, u'\r')) {
        if (cr + 1 == end || cr[1] != u'\n') continue;  // a lone CR belongs to its element
        if (!visit(position, std::u16string_view(start, cr))) return;
        ++position;
        start = cr + kCrLf.size();
    }
}

// "N." for N = 1, 2, 3, ... in turn: the start of each position's list item. Counting up costs
// a carry now and then rather than a division per digit of every number.
class ItemNumber {
  public:
    ItemNumber() {
        units_.back() = u'.';
        units_[--first_] = u'1';
    }
    std::u16string_view text() const { return {units_.data() + first_, units_.size() - first_}; }
    void next() {
        std::size_t end = units_.size() - 1;  // after the last digit
        while (end > first_ && units_[end - 1] == u'9') units_[--end] = u'0';
        if (end == first_) {
            units_[--first_] = u'1';
        } else {
            ++units_[end - 1];
        }
    }

  private:
    std::array<char16_t, 24> units_{};  // the digits right-aligned before the full stop
    std::size_t first_ = units_.size() - 1;
};

// How many units of the text are CRs. Counted in blocks of a fixed size without a branch per
// unit, which the compiler turns into vector instructions (a plain count does not vectorise);
// a block's count fits the units' own width, so no vector needs widening.
std::size_t countCrs(std::u16string_view text) {
    constexpr std::size_t kBlockUnits = 256;
    const char16_t* const units = text.data();
    std::size_t crs = 0;
    std::size_t at = 0;
    for (; at + kBlockUnits <= text.size(); at += kBlockUnits) {
        std::uint16_t inBlock = 0;
        for (std::size_t i = 0; i < kBlockUnits; ++i) inBlock += units[at + i] == u'\r';
        crs += inBlock;
    }
    for (; at < text.size(); ++at) crs += units[at] == u'\r';
    return crs;
}

// Units of the decimal numbers 1..count written one after the other.
std::size_t digitsOfOneTo(std::size_t count) {
    std::size_t units = 0;
    std::size_t digits = 1;
    for (std::size_t low = 1; low <= count; low *= 10, ++digits) {
        const std::size_t high = low > count / 10 ? count : low * 10 - 1;
        units += (high - low + 1) * digits;
        if (high == count) break;
    }
    return units;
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
    std::size_t afterLast = 0;  // the elements and their CR LFs follow one another
    forEachElementButLast(phraseText, [&](std::size_t, std::u16string_view element) {
        elements.push_back(element);
        afterLast += element.size() + kCrLf.size();
        return true;
    });
    elements.push_back(phraseText.substr(afterLast));
    return elements;
}

TextList renderListItems(std::u16string_view phraseText) {
    // Every CR LF holds a CR, so their count bounds the positions; the items take the text's
    // units less the CR LFs, plus a number, a full stop and a NUL each.
    const std::size_t crs = countCrs(phraseText);
    TextList items;
    items.reserve(crs, phraseText.size() + digitsOfOneTo(crs));
    ItemNumber number;
    forEachElementButLast(phraseText, [&](std::size_t, std::u16string_view element) {
        if (!element.empty()) items.push_back(number.text(), element);
        number.next();
        return true;
    });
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
