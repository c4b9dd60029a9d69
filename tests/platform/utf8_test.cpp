#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace kvchat {
namespace {

TEST(Utf8, RoundTripsEveryPlane) {
    const std::u16string texts[] = {u"", u"abc", u"大家好！", u"😀 ok", u"\u00e9\u0800\uffff"};
    for (const std::u16string& text : texts) {
        EXPECT_EQ(utf8ToUtf16(utf16ToUtf8(text)), text);
    }
}

TEST(Utf8, RejectsMalformedInput) {
    const std::string bad[] = {
        "\x80",              // lone continuation byte
        "\xC3",              // truncated
        "\xE5\xA4",          // truncated
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
        "ok\xE5\xA4z",
    };
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(utf8ToUtf16(bytes).has_value()) << ::testing::PrintToString(bytes);
    }
}

TEST(Utf8, LoneSurrogateBecomesReplacementCharacter) {
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kvchat
