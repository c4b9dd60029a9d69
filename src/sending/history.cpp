#include "sending/history.h"

#include <cstddef>

namespace kvchat {
namespace {

constexpr std::u16string_view kEllipsis = u"...";
constexpr std::u16string_view kDesignText = u"开心就好";

// The text a slot shows once it has moved down from slot 1: the part before the first "..." of
// its caption. The caption ends in "...", so a text that ends in full stops loses them too.
std::u16string shortenedForDisplay(const std::u16string& text) {
    const std::u16string caption = text + std::u16string(kEllipsis);
    return caption.substr(0, caption.find(kEllipsis));
}

// The menu underlines the character after a single "&"; doubled, it shows as itself.
std::u16string escapeAmpersands(const std::u16string& text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'&') escaped.push_back(u'&');
        escaped.push_back(c);
    }
    return escaped;
}

// Slot 1..9 has the access key 1..9; slot 10 has 0.
char16_t slotDigit(int slot) {
    return static_cast<char16_t>(u'0' + slot % 10);
}

bool isSlot(int slot) {
    return slot >= 1 && slot <= kHistorySlotCount;
}

}  // namespace

History::History() {
    for (Slot& slot : slots_) slot = {std::u16string(kDesignText), std::u16string(kDesignText)};
}

void History::record(const std::u16string& text) {
    for (std::size_t k = slots_.size() - 1; k > 0; --k) {
        slots_[k] = {shortenedForDisplay(slots_[k - 1].shown), std::move(slots_[k - 1].full)};
    }
    slots_[0] = {text, text};
}

std::u16string History::menuCaption(int slot) const {
    if (!isSlot(slot)) return {};
    std::u16string caption = escapeAmpersands(slots_[slot - 1].shown);
    caption += kEllipsis;
    caption += u'&';
    caption += slotDigit(slot);
    return caption;
}

const std::u16string& History::sendText(int slot) const {
    static const std::u16string noText;
    return isSlot(slot) ? slots_[slot - 1].full : noText;
}

}  // namespace kvchat
