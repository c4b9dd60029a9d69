#include <charconv>

#include "../common/text.h"
#include "commands.h"

namespace kvdrive {

void Args::Fail(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
}

int64_t Args::Int(size_t index) {
    if (!Has(index)) {
        Fail("missing argument " + std::to_string(index + 1));
        return 0;
    }
    std::string_view word = words_[index];
    bool negative = false;
    if (!word.empty() && word.front() == '-') {
        negative = true;
        word.remove_prefix(1);
    }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        Fail("not a number: " + words_[index]);
        return 0;
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

int64_t Args::IntOr(size_t index, int64_t fallback) {
    return Has(index) ? Int(index) : fallback;
}

std::u16string Args::Text(size_t index) {
    if (!Has(index)) {
        Fail("missing text argument " + std::to_string(index + 1));
        return {};
    }
    auto text = kvtools::DecodeHexUtf8(words_[index]);
    if (!text) {
        Fail("not hex of UTF-8: " + words_[index]);
        return {};
    }
    return *text;
}

std::u16string Args::TextOr(size_t index, std::u16string fallback) {
    return Has(index) ? Text(index) : fallback;
}

std::string Args::Word(size_t index) {
    if (!Has(index)) {
        Fail("missing argument " + std::to_string(index + 1));
        return {};
    }
    return words_[index];
}

std::vector<int64_t> Args::IntList(size_t index) {
    std::vector<int64_t> values;
    const std::string list = Word(index);
    size_t start = 0;
    while (ok() && start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        Args one({list.substr(start, comma - start)});
        values.push_back(one.Int(0));
        if (!one.ok()) Fail("bad list item in " + list);
        start = comma + 1;
    }
    return values;
}

}  // namespace kvdrive
