#include "platform/posix/gbk_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace kvchat::gbk {

namespace {

// Converts the whole input strictly: any invalid or unrepresentable sequence fails.
template <typename Out, typename In>
std::optional<Out> convert(const char* to, const char* from, const In* data, std::size_t bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<char> out(bytes * 2 + 16);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    std::size_t inLeft = bytes;
    std::size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        used = out.size() - outLeft;
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false;
            break;
        }
        if (r != 0) {  // irreversible conversions: a character had no exact form
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    Out result;
    result.resize(used / sizeof(typename Out::value_type));
    std::copy_n(out.data(), used, reinterpret_cast<char*>(result.data()));
    return result;
}

}  // namespace

std::optional<std::u16string> decode(std::string_view bytes) {
    return convert<std::u16string>("UTF-16LE", "GBK", bytes.data(), bytes.size());
}

std::optional<std::string> encode(std::u16string_view text) {
    return convert<std::string>("GBK", "UTF-16LE", text.data(), text.size() * sizeof(char16_t));
}

}  // namespace kvchat::gbk
