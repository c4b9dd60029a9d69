#include "sending/triggers.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u16;
using testing::u8;

TEST(Triggers, ListFillText) {
    const std::pair<const char*, const char*> cases[] = {
        {"12.ab.cd", "ab"}, {"12.abc", "abc"},
        {"3.ab", "ab"},     {"no full stop", "no full stop"},
        {"", ""},           {"5.", ""},
        {"7.ok.", "ok"},    {".lead", "lead"},
        {"1.a..b", "a"},    {"2. 你好 ", " 你好 "},
    };
    for (const auto& [item, fill] : cases) {
        EXPECT_EQ(u8(listFillText(u16(item))), fill) << "item [" << item << "]";
    }
}

TEST(Triggers, QuickCommandTextTakesThePhraseOrAPlaceholder) {
    struct Case {
        const char* phraseText;
        int position;
        const char* text;
    };
    const Case cases[] = {
        // Three phrases and the empty element after the last line break.
        {"a\r\nb\r\nc\r\n", 0, "a"},
        {"a\r\nb\r\nc\r\n", 2, "c"},
        {"a\r\nb\r\nc\r\n", 3, "语句4"},  // the empty last element
        {"a\r\nb\r\nc\r\n", 4, "语句5"},  // no such element
        // A gap keeps its position; the phrases after it keep theirs.
        {"a\r\n\r\nc\r\n", 1, "语句2"},
        {"a\r\n\r\nc\r\n", 2, "c"},
        // A "." stays: the list's cut does not apply here.
        {"0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\nab.cd\r\n", 11, "ab.cd"},
        // Only CR LF separates phrases.
        {"a\nb\r\nc\rd\r\n", 0, "a\nb"},
        {"a\nb\r\nc\rd\r\n", 1, "c\rd"},
        // No phrases at all.
        {"", 0, "语句1"},
        {"", 29, "语句30"},
        {"a\r\n", 29, "语句30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8(quickCommandText(u16(c.phraseText), c.position)), c.text)
            << "position " << c.position << " of [" << c.phraseText << "]";
    }
}

TEST(Triggers, KeyCodeTextIsSignedDecimal) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {13, "13"}, {27, "27"}, {-1, "-1"}, {0, "0"}, {32767, "32767"}, {-32768, "-32768"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(u8(keyCodeText(code)), text);
}

}  // namespace
}  // namespace kvchat
