// The ANSI code page codec under code page 936 (GBK), the code page of the systems the program
// serves: exact bytes both ways, and refusal rather than silent damage.
#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

using test::u8;

class AnsiCodec : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 936u)
            << "run under Wine with LC_ALL=zh_CN.UTF-8 (tests/win32/run-under-wine)";
    }
};

struct Fixture {
    const char* what;
    std::u16string text;
    std::string bytes;
};

const Fixture kRoundTrips[] = {
    {"greeting with a full-width mark", u"大家好！", "\xB4\xF3\xBC\xD2\xBA\xC3\xA3\xA1"},
    {"phrase line with CR LF", u"1.开心就好\r\n", "1.\xBF\xAA\xD0\xC4\xBE\xCD\xBA\xC3\r\n"},
    // A second byte in the ASCII range must not be taken for that ASCII character.
    {"trail bytes '@' and '\\'", u"丂乗\\", "\x81\x40\x81\x5C\x5C"},
    {"GBK beyond GB2312", u"镕〇·", "\xE9\x46\xA9\x96\xA1\xA4"},
    {"euro, the one single byte above 0x7F", u"€5", "\x80\x35"},
    {"embedded NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
};

TEST_F(AnsiCodec, RoundTripsGbkFixtures) {
    for (const Fixture& fixture : kRoundTrips) {
        SCOPED_TRACE(fixture.what);
        const std::optional<std::u16string> decoded = decodeAnsiText(fixture.bytes);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(u8(*decoded), u8(fixture.text));
        EXPECT_EQ(decoded->size(), fixture.text.size());
        const std::optional<Bytes> encoded = encodeAnsiText(fixture.text);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ(*encoded, fixture.bytes);
    }
}

TEST_F(AnsiCodec, RoundTripsALongText) {
    std::u16string text;
    std::string bytes;
    for (int i = 0; i < 50000; ++i) {
        text += u"大家好！\r\n";
        bytes += "\xB4\xF3\xBC\xD2\xBA\xC3\xA3\xA1\r\n";
    }
    EXPECT_EQ(encodeAnsiText(text), bytes);
    const std::optional<std::u16string> decoded = decodeAnsiText(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == text);
}

TEST_F(AnsiCodec, EmptyInEmptyOut) {
    EXPECT_EQ(decodeAnsiText(""), std::u16string());
    EXPECT_EQ(encodeAnsiText(u""), Bytes());
}

TEST_F(AnsiCodec, RefusesBytesThatAreNotGbk) {
    const std::pair<const char*, std::string> cases[] = {
        {"lead byte at the end", "\x81"},
        {"lead byte at the end after a character", "\xB4\xF3\x81"},
        {"0xFF is no character", "\xFF"},
        {"0xFF between characters", "\xB4\xF3\xFF\xBC\xD2"},
        {"0x7F cannot follow a lead byte", "\x81\x7F"},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(decodeAnsiText(bytes).has_value()) << what;
    }
}

TEST_F(AnsiCodec, RefusesCharactersOutsideGbkRatherThanWritingQuestionMarks) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"emoji (surrogate pair)", u"😀"},
        {"emoji inside Chinese", u"大家😀好"},
        {"Hangul", u"한"},
        {"bullet, only a best fit in GBK", u"•"},
        {"half-width katakana", u"ｱ"},
        {"lone high surrogate", std::u16string{char16_t(0xD800)}},
        {"lone low surrogate after text", std::u16string{u'好', char16_t(0xDC00)}},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_FALSE(encodeAnsiText(text).has_value()) << what;
    }
}

}  // namespace
}  // namespace kvchat::win32
