#include "platform/text_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u8;

std::vector<std::string> u8All(const TextList& list) {
    std::vector<std::string> texts;
    for (std::u16string_view text : list) texts.push_back(u8(text));
    return texts;
}

// Every text as a C string ends where its view ends.
void expectNulAfterEachText(const TextList& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.c_str(i)[list[i].size()], u'\0') << i;
    }
}

// Texts of every length the copy handles differently (none, 1, 2 to 3, 4 to 7, 8 and more,
// exact multiples of 8 and one either side), pushed without a reservation so that the buffer
// grows under them.
TEST(TextList, KeepsTextsOfAnyLengthWholeWhileItsBufferGrows) {
    TextList list;
    std::vector<std::u16string> expected;
    for (std::size_t length = 0; length <= 40; ++length) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(static_cast<char16_t>(u'a' + i % 26));
        if (length % 3 == 0 && length > 0) text.back() = u'语';
        list.push_back(text);
        expected.push_back(text);
    }
    list.push_back(u"前", u"");
    list.push_back(u"12.", u"后");
    expected.push_back(u"前");
    expected.push_back(u"12.后");

    ASSERT_EQ(list.size(), expected.size());
    std::size_t units = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i], expected[i]) << i;
        EXPECT_EQ(std::u16string(list.c_str(i)), expected[i]) << i;
        units += expected[i].size() + 1;
    }
    EXPECT_EQ(list.unitsWithNuls(), units);
    expectNulAfterEachText(list);
}

TEST(TextList, ANulInsideATextStaysInItsView) {
    const TextList list{std::u16string_view(u"a\0b", 3), u"c"};
    EXPECT_EQ(list[0], std::u16string_view(u"a\0b", 3));
    EXPECT_EQ(list[1], u"c");
    EXPECT_EQ(list.unitsWithNuls(), 6u);
}

TEST(TextList, CopiesAreIndependentAndMovesLeaveAnEmptyList) {
    TextList original{u"1.甲", u"", u"3.丙"};
    TextList copy = original;
    original.push_back(u"4.丁");
    EXPECT_EQ(u8All(copy), (std::vector<std::string>{"1.甲", "", "3.丙"}));
    expectNulAfterEachText(copy);

    TextList moved = std::move(original);
    EXPECT_EQ(u8All(moved), (std::vector<std::string>{"1.甲", "", "3.丙", "4.丁"}));
    EXPECT_TRUE(original.empty());  // a moved-from list is empty and usable
    EXPECT_EQ(original.unitsWithNuls(), 0u);
    original.push_back(u"again");
    EXPECT_EQ(u8All(original), (std::vector<std::string>{"again"}));

    copy = moved;
    moved = TextList{};
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_TRUE(moved.empty());
    const TextList empty;
    copy = empty;
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.begin(), copy.end());
}

}  // namespace
}  // namespace kvchat
