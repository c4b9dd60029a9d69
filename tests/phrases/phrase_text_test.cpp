#include "phrases/phrase_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"
#include "phrases/quick_commands.h"

namespace kvchat {
namespace {

using testing::u16;
using testing::u8;

template <typename Texts>
std::vector<std::string> u8All(const Texts& texts) {
    std::vector<std::string> result;
    for (std::u16string_view text : texts) result.push_back(u8(text));
    return result;
}

std::string lastItemOf(std::u16string_view phraseText) {
    const TextList items = renderListItems(phraseText);
    return items.empty() ? "(none)" : u8(items[items.size() - 1]);
}

std::map<int, std::string> captionsOf(std::u16string_view phraseText) {
    std::map<int, std::string> result;
    for (const auto& [k, caption] : renderQuickCaptions(phraseText)) {
        EXPECT_TRUE(result.emplace(k, u8(caption)).second) << "item " << k << " twice";
    }
    return result;
}

// n phrases "p", one per position, as a phrase text.
std::u16string manyPhrases(int n) {
    std::u16string phraseText;
    for (int i = 0; i < n; ++i) phraseText += u"p\r\n";
    return phraseText;
}

TEST(SplitElements, SplitsAtCrLfOnlyAndAlwaysEndsWithTheElementAfterTheLastCrLf) {
    struct Case {
        std::u16string phraseText;
        std::vector<std::u16string> elements;
    };
    const Case cases[] = {
        {u"", {u""}},
        {u"\r\n", {u"", u""}},
        {u"A\r\n\r\nB\r\n", {u"A", u"", u"B", u""}},
        {u"A\rB\nC\r\n", {u"A\rB\nC", u""}},
        {u"\r\r\n\n", {u"\r", u"\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::u16string> got;
        for (std::u16string_view element : splitElements(c.phraseText)) got.emplace_back(element);
        EXPECT_EQ(u8All(got), u8All(c.elements)) << u8(c.phraseText);
    }
}

TEST(RenderListItems, NumbersEachPhraseByItsPositionAndSkipsGaps) {
    struct Case {
        const char16_t* what;
        std::u16string phraseText;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {u"no phrases", u"\r\n", {}},
        {u"empty text", u"", {}},
        {u"a gap keeps its position", u"A\r\n\r\nB\r\n", {"1.A", "3.B"}},
        {u"gap at the end", u"A\r\n\r\n", {"1.A"}},
        {u"gap at the start", u"\r\nT\r\n", {"2.T"}},
        {u"blanks are a phrase", u"   \r\n", {"1.   "}},
        {u"full stops kept", u"a.b.c\r\n", {"1.a.b.c"}},
        {u"lone CR is no split", u"A\rB\r\n", {"1.A\rB"}},
        {u"Chinese", u"你好\r\n再见\r\n", {"1.你好", "2.再见"}},
        {u"two digits",
         u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n",
         {"1.1", "2.2", "3.3", "4.4", "5.5", "6.6", "7.7", "8.8", "9.9", "10.10", "11.11",
          "12.12"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u8All(renderListItems(c.phraseText)), c.items) << u8(c.what);
    }
}

TEST(RenderListItems, NumbersGoOnPast32767) {
    std::u16string phraseText = manyPhrases(40000);
    phraseText += u"\r\nlast\r\n";  // a gap at position 40000, then a phrase at 40001
    const TextList items = renderListItems(phraseText);
    ASSERT_EQ(items.size(), 40001u);
    EXPECT_EQ(u8(items[32766]), "32767.p");
    EXPECT_EQ(u8(items[32767]), "32768.p");
    EXPECT_EQ(u8(items[39999]), "40000.p");
    EXPECT_EQ(u8(items[40000]), "40002.last");
}

// The list items the plain way: split, then "N." and the phrase for each non-empty element.
std::vector<std::u16string> plainListItems(std::u16string_view phraseText) {
    const std::vector<std::u16string_view> elements = splitElements(phraseText);
    std::vector<std::u16string> items;
    for (std::size_t position = 0; position + 1 < elements.size(); ++position) {
        if (elements[position].empty()) continue;
        items.push_back(u16(std::to_string(position + 1)) + u"." +
                        std::u16string(elements[position]));
    }
    return items;
}

// The renderer fills one buffer in a single pass, counting the numbers up and copying in fixed
// steps; it must give what the plain way gives on every shape of text.
TEST(RenderListItems, GivesWhatSplittingAndNumberingEachElementGives) {
    std::vector<std::u16string> texts = {
        u"",
        u"\r\n",
        u"A",  // no final CR LF: the last element is never shown
        u"A\r\nB",
        u"\r\n\r\nA\r\n\r\n",
        u"A\rB\nC\n\r\r\r\n\n\r\n",  // lone CRs and LFs stay inside their element
        u"\uFFFD\r\n\U0001F600\r\n\xD800\r\n",
        std::u16string(u"a\0b\r\n", 5),
    };
    // Phrases of every length up to 40 units, between gaps.
    std::u16string lengths;
    for (std::size_t length = 0; length <= 40; ++length) {
        lengths += std::u16string(length, u'语') + u"\r\n\r\n";
    }
    texts.push_back(lengths);
    // Numbers across each new digit up to five digits, with gaps at and around the changes.
    std::u16string numbers;
    for (int position = 0; position < 10002; ++position) {
        const bool gap = position % 10 == 8 || position == 99 || position == 9999;
        numbers += gap ? u"\r\n" : u"p" + u16(std::to_string(position % 7)) + u"\r\n";
    }
    texts.push_back(numbers);

    for (const std::u16string& text : texts) {
        const std::vector<std::u16string> expected = plainListItems(text);
        const TextList items = renderListItems(text);
        ASSERT_EQ(items.size(), expected.size()) << u8(text.substr(0, 40));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(items[i] == expected[i]) << "item " << i << ": " << u8(expected[i]);
            EXPECT_EQ(items.c_str(i)[items[i].size()], u'\0') << "item " << i;
        }
    }
}

TEST(RenderQuickCaptions, DesignCaptionThenTheFirst15UnitsOfThePhraseAtTheItemsPosition) {
    const std::u16string fifteen = u"一二三四五六七八九十一二三四五";
    const std::u16string sixteen = fifteen + u"六";
    struct Case {
        const char16_t* what;
        std::u16string phraseText;
        std::map<int, std::string> captions;
    };
    const Case cases[] = {
        {u"no phrases", u"\r\n", {}},
        {u"gap keeps its item untouched",
         u"A\r\n\r\nB\r\n",
         {{0, "语句...&1 ... A"}, {2, "语句...&3 ... B"}}},
        {u"item 2 keeps the blank of its design caption", u"\r\nT\r\n", {{1, "语句...&2  ... T"}}},
        {u"15 units whole", fifteen + u"\r\n", {{0, "语句...&1 ... " + u8(fifteen)}}},
        {u"16 units lose the last", sixteen + u"\r\n", {{0, "语句...&1 ... " + u8(fifteen)}}},
        {u"ampersand unchanged", u"R&D\r\n", {{0, "语句...&1 ... R&D"}}},
        {u"blanks are a phrase", u"   \r\n", {{0, "语句...&1 ...    "}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captionsOf(c.phraseText), c.captions) << u8(c.what);
    }
    // Units, not code points: an emoji as the 15th and 16th unit is cut in half.
    const auto cut = renderQuickCaptions(u"12345678901234\U0001F600\r\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].second, u"语句...&1 ... 12345678901234\xD83D");
}

TEST(RenderQuickCaptions, ThirtyItemsAcrossTheThreeMenusAndNothingFromPosition30On) {
    std::u16string phraseText;
    for (int i = 0; i < 31; ++i) phraseText += u"p" + u16(std::to_string(i)) + u"\r\n";
    const std::map<int, std::string> captions = captionsOf(phraseText);
    ASSERT_EQ(captions.size(), 30u);
    EXPECT_EQ(captions.at(9), "语句...&0 ... p9");
    EXPECT_EQ(captions.at(10), "语句11...&1 ... p10");
    EXPECT_EQ(captions.at(29), "语句30...&0 ... p29");
    for (int k = 0; k < kQuickCommandCount; ++k) {
        EXPECT_TRUE(captions.at(k).starts_with(
            u8(kQuickCommandDesignCaptions[static_cast<std::size_t>(k)])))
            << k;
    }
}

// The window applies the captions to its menu after every create; each must come out the same
// however often that happens, never built on the caption the item already shows.
TEST(RenderQuickCaptions, RepeatedCreatesNeverLengthenACaption) {
    std::map<int, std::u16string> menu;
    for (int k = 0; k < kQuickCommandCount; ++k) {
        menu[k] = std::u16string(kQuickCommandDesignCaptions[static_cast<std::size_t>(k)]);
    }
    std::u16string phraseText = u"\r\n";
    for (int i = 0; i < 5; ++i) {
        phraseText = createContent(phraseText, u"一二三四五六七八九十一二三四五六七") + u"\r\n";
        for (auto& [k, caption] : renderQuickCaptions(phraseText)) menu[k] = caption;
    }
    EXPECT_EQ(u8(menu[0]), "语句...&1");  // position 0 is a gap: design caption kept
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(u8(menu[k]), u8(kQuickCommandDesignCaptions[static_cast<std::size_t>(k)]) +
                                   " ... 一二三四五六七八九十一二三四五")
            << k;
    }
}

// Each command builds its new content S; S + CR LF is the next phrase text, and the list shows
// what the user sees afterwards.
struct CommandCase {
    const char16_t* what;
    std::u16string phraseText;
    int selected;
    std::u16string input;
    std::u16string content;
    std::vector<std::string> items;
};

void expectCommand(const CommandCase& c, const std::u16string& content) {
    EXPECT_EQ(u8(content), u8(c.content)) << u8(c.what);
    EXPECT_EQ(u8All(renderListItems(content + u"\r\n")), c.items) << u8(c.what);
}

TEST(CreateContent, AppendsTheInputAsTheElementAfterTheLastOne) {
    const CommandCase cases[] = {
        {u"on an empty store the phrase lands at position 1", u"\r\n", -1, u"T", u"\r\nT", {"2.T"}},
        {u"after phrases", u"A\r\nB\r\n", -1, u"C", u"A\r\nB\r\nC", {"1.A", "2.B", "3.C"}},
        {u"empty input adds an empty element", u"A\r\n", -1, u"", u"A\r\n", {"1.A"}},
        {u"after an empty create the next phrase leaves a gap",
         u"A\r\n\r\n",
         -1,
         u"B",
         u"A\r\n\r\nB",
         {"1.A", "3.B"}},
        {u"input with CR LF gives several phrases",
         u"A\r\n",
         -1,
         u"x\r\n\r\ny",
         u"A\r\nx\r\n\r\ny",
         {"1.A", "2.x", "4.y"}},
        {u"duplicates are stored twice", u"A\r\n", -1, u"A", u"A\r\nA", {"1.A", "2.A"}},
        {u"blanks and full stops unchanged",
         u"A\r\n",
         -1,
         u" a.b ",
         u"A\r\n a.b ",
         {"1.A", "2. a.b "}},
    };
    for (const CommandCase& c : cases) expectCommand(c, createContent(c.phraseText, c.input));
}

TEST(EditContent, ReplacesTheSelectedPhraseCountingPhrasesNotPositions) {
    const CommandCase cases[] = {
        {u"selected phrase after a gap",
         u"a\r\n\r\nb\r\nc\r\n",
         2,
         u"x",
         u"a\r\nb\r\nx",
         {"1.a", "2.b", "3.x"}},
        {u"no selection still closes the gaps",
         u"a\r\n\r\nb\r\n",
         -1,
         u"x",
         u"a\r\nb",
         {"1.a", "2.b"}},
        {u"selection past the end replaces nothing",
         u"a\r\nb\r\n",
         2,
         u"x",
         u"a\r\nb",
         {"1.a", "2.b"}},
        {u"only the selected duplicate changes",
         u"a\r\na\r\na\r\n",
         1,
         u"x",
         u"a\r\nx\r\na",
         {"1.a", "2.x", "3.a"}},
        {u"empty input on the first phrase leaves no trace",
         u"a\r\nb\r\nc\r\n",
         0,
         u"",
         u"b\r\nc",
         {"1.b", "2.c"}},
        {u"empty input in the middle leaves a gap",
         u"a\r\nb\r\nc\r\n",
         1,
         u"",
         u"a\r\n\r\nc",
         {"1.a", "3.c"}},
        {u"empty input on the last phrase ends S with CR LF",
         u"a\r\nb\r\n",
         1,
         u"",
         u"a\r\n",
         {"1.a"}},
        {u"empty input on the only phrase", u"a\r\n", 0, u"", u"", {}},
        {u"input with CR LF moves the later phrases up",
         u"a\r\nb\r\n",
         0,
         u"x\r\ny",
         u"x\r\ny\r\nb",
         {"1.x", "2.y", "3.b"}},
        {u"input starting with CR LF on the first phrase makes position 0 a gap",
         u"a\r\nb\r\n",
         0,
         u"\r\nx",
         u"\r\nx\r\nb",
         {"2.x", "3.b"}},
        {u"empty store", u"\r\n", -1, u"x", u"", {}},
        {u"input used unchanged", u"a\r\n", 0, u"  不同 ", u"  不同 ", {"1.  不同 "}},
    };
    for (const CommandCase& c : cases) {
        expectCommand(c, editContent(c.phraseText, c.selected, c.input));
    }
}

TEST(DeleteContent, RemovesTheSelectedPhraseAndClosesEveryGap) {
    const CommandCase cases[] = {
        {u"selected phrase after a gap", u"a\r\n\r\nb\r\nc\r\n", 2, u"", u"a\r\nb", {"1.a", "2.b"}},
        {u"no selection still closes the gaps",
         u"a\r\n\r\nb\r\n\r\n",
         -1,
         u"",
         u"a\r\nb",
         {"1.a", "2.b"}},
        {u"the only phrase", u"a\r\n", 0, u"", u"", {}},
        {u"only the selected duplicate goes",
         u"a\r\na\r\nb\r\n",
         1,
         u"",
         u"a\r\nb",
         {"1.a", "2.b"}},
        {u"the first phrase", u"a\r\nb\r\nc\r\n", 0, u"", u"b\r\nc", {"1.b", "2.c"}},
        {u"the last phrase", u"a\r\nb\r\nc\r\n", 2, u"", u"a\r\nb", {"1.a", "2.b"}},
        {u"selection past the end removes nothing", u"a\r\n", 1, u"", u"a", {"1.a"}},
        {u"leading gap closed", u"\r\nT\r\n", -1, u"", u"T", {"1.T"}},
        {u"empty store", u"\r\n", -1, u"", u"", {}},
    };
    for (const CommandCase& c : cases) expectCommand(c, deleteContent(c.phraseText, c.selected));
}

TEST(PhraseCommands, WorkPastThe32767thPhrase) {
    const std::u16string phraseText = manyPhrases(33000);
    const std::u16string created = createContent(phraseText, u"new") + u"\r\n";
    EXPECT_EQ(lastItemOf(created), "33001.new");

    const std::u16string edited = editContent(phraseText, 32999, u"x") + u"\r\n";
    EXPECT_EQ(lastItemOf(edited), "33000.x");

    const std::u16string deleted = deleteContent(phraseText, 32767) + u"\r\n";
    EXPECT_EQ(renderListItems(deleted).size(), 32999u);
    EXPECT_EQ(lastItemOf(deleted), "32999.p");
}

}  // namespace
}  // namespace kvchat
