#include "platform/text_list.h"

#include <algorithm>
#include <utility>

namespace kvchat {

TextList::TextList(std::initializer_list<std::u16string_view> texts) {
    std::size_t units = 0;
    for (std::u16string_view text : texts) units += text.size();
    reserve(texts.size(), units);
    for (std::u16string_view text : texts) push_back(text);
}

TextList::TextList(const TextList& other) : starts_(other.starts_) {
    grow(other.used_);
    std::copy_n(other.units_.get(), other.used_, units_.get());
    used_ = other.used_;
}

TextList::TextList(TextList&& other) noexcept
    : units_(std::move(other.units_)),
      used_(std::exchange(other.used_, 0)),
      allocated_(std::exchange(other.allocated_, 0)),
      starts_(std::move(other.starts_)) {
    other.starts_.clear();
}

TextList& TextList::operator=(TextList other) noexcept {
    std::swap(units_, other.units_);
    std::swap(used_, other.used_);
    std::swap(allocated_, other.allocated_);
    std::swap(starts_, other.starts_);
    return *this;
}

std::u16string_view TextList::operator[](std::size_t index) const {
    const std::size_t start = starts_[index];
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : used_;
    return {units_.get() + start, end - 1 - start};  // without the NUL
}

void TextList::reserve(std::size_t texts, std::size_t units) {
    starts_.reserve(starts_.size() + texts);
    if (allocated_ - used_ < units + texts) grow(units + texts);
}

void TextList::grow(std::size_t units) {
    if (units == 0) return;
    const std::size_t allocated = std::max(used_ + units, 2 * allocated_);
    // Left uninitialised: every unit is written before it is read.
    std::unique_ptr<char16_t[]> grown = std::make_unique_for_overwrite<char16_t[]>(allocated);
    if (used_ > 0) std::copy_n(units_.get(), used_, grown.get());
    units_ = std::move(grown);
    allocated_ = allocated;
}

}  // namespace kvchat
