#include "phrases/phrase_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

using testing::u8;

// The phrase text of a file's characters read the plain way, one unit at a time: lines end at
// CR LF, CR or LF; empty lines before the first non-empty one are dropped.
std::u16string plainPhraseText(std::u16string_view fileText) {
    std::u16string phraseText;
    std::u16string line;
    bool started = false;
    auto endLine = [&] {
        if (started) phraseText += u"\r\n";
        phraseText += line;
        started = started || !line.empty();
        line.clear();
    };
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        if (fileText[i] == u'\r' || fileText[i] == u'\n') {
            if (fileText[i] == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') ++i;
            endLine();
        } else {
            line.push_back(fileText[i]);
        }
    }
    if (!line.empty()) endLine();
    return phraseText + u"\r\n";
}

// Lines of 1 to 9 units with CR LF after each, about 300 units: several of the blocks that
// the loader checks at a time, and a part block at the end.
std::u16string programFile() {
    std::u16string text;
    for (int line = 0; text.size() < 300; ++line) {
        text += std::u16string(static_cast<std::size_t>(line % 9 + 1), u'语') + u"\r\n";
    }
    return text;
}

// The program's own files are taken as they stand; anything else is read line by line. Which
// way a file goes must never change what it gives, wherever the unit that decides it sits.
TEST(PhraseTextFromFile, GivesThePlainReadingWhereverALineEndIsOdd) {
    const std::u16string file = programFile();
    std::vector<std::u16string> texts = {
        u"",         u"A",         u"\r",        u"\n",          u"\r\n",
        u"A\r",      u"A\n",       u"A\r\n",     u"\r\nA",       u"\nA\r\n",
        u"A\r\rB",   u"A\n\rB",    u"A\r\n\r\n", u"\uFFFD\r\n",  file,
        file + u"A", file + u"\r", file + u"\n", file + u"\r\n", file.substr(0, file.size() - 1),
    };
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (char16_t odd : {u'\r', u'\n', u'x'}) {
            std::u16string text = file;
            text[at] = odd;
            texts.push_back(text);
        }
        std::u16string lfCr = file;
        lfCr.insert(at, u"\n\r");
        texts.push_back(lfCr);
    }
    for (const std::u16string& text : texts) {
        const std::u16string expected = plainPhraseText(text);
        EXPECT_TRUE(phraseTextFromFile(text) == expected) << u8(text);
    }
}

}  // namespace
}  // namespace kvchat
