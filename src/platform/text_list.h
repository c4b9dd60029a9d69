#pragma once
// A list of texts kept end to end in one buffer, each followed by a NUL. A list of many
// thousand texts then costs two allocations instead of one per text, and each text can go to a
// call that takes a NUL-terminated string as it is.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace kvchat {

class TextList {
  public:
    // Visits the texts in order, as views into the list.
    class Iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::u16string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::u16string_view;

        Iterator() = default;
        Iterator(const TextList& list, std::size_t index) : list_(&list), index_(index) {}
        std::u16string_view operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

      private:
        const TextList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    TextList() = default;
    TextList(std::initializer_list<std::u16string_view> texts);
    TextList(const TextList& other);
    TextList(TextList&& other) noexcept;
    TextList& operator=(TextList other) noexcept;  // a copy or a move, then a swap
    ~TextList() = default;

    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::u16string_view operator[](std::size_t index) const;
    // The text at `index`, followed by its NUL.
    const char16_t* c_str(std::size_t index) const { return units_.get() + starts_[index]; }
    // The units of all texts with their NULs: what a copy of the whole list takes.
    std::size_t unitsWithNuls() const { return used_; }
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

    // Makes room for `texts` more texts of `units` units in all (their NULs not counted), so
    // that adding them allocates nothing.
    void reserve(std::size_t texts, std::size_t units);
    void push_back(std::u16string_view text) { push_back({}, text); }
    // Adds the text `head` followed by `tail`, without building it anywhere first. Inline, and
    // copying without a library call: a list is filled by a loop of many thousand of these, on
    // texts mostly shorter than the fixed cost of a general copy.
    void push_back(std::u16string_view head, std::u16string_view tail) {
        const std::size_t units = head.size() + tail.size() + 1;
        if (allocated_ - used_ < units) grow(units);
        starts_.push_back(used_);
        char16_t* const out = units_.get() + used_;
        copyUnits(head, out);
        copyUnits(tail, out + head.size());
        out[head.size() + tail.size()] = u'\0';
        used_ += units;
    }

  private:
    // Copies the text in fixed-size moves, overlapping where its size is not a multiple of
    // theirs; touches nothing outside the text and its destination.
    static void copyUnits(std::u16string_view text, char16_t* to) {
        const char16_t* const from = text.data();
        const std::size_t count = text.size();
        if (count >= 8) {
            for (std::size_t i = 0; i + 8 < count; i += 8) std::memcpy(to + i, from + i, 16);
            std::memcpy(to + count - 8, from + count - 8, 16);
        } else if (count >= 4) {
            std::memcpy(to, from, 8);
            std::memcpy(to + count - 4, from + count - 4, 8);
        } else if (count >= 2) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 2, from + count - 2, 4);
        } else if (count == 1) {
            *to = *from;
        }
    }
    // Room for at least `units` more units, at least doubling the buffer.
    void grow(std::size_t units);

    std::unique_ptr<char16_t[]> units_;  // every text followed by a NUL; only `used_` are set
    std::size_t used_ = 0;
    std::size_t allocated_ = 0;
    std::vector<std::size_t> starts_;  // where each text starts in units_
};

}  // namespace kvchat
