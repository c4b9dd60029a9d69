// Arbitrary bytes as config.txt: load, render, save what was loaded, load again, then run one
// phrase command with arbitrary input text and load once more.
//
// What must hold, besides no crash and no sanitizer report:
//  - a loaded phrase text ends with CR LF, its elements hold no CR or LF, and it starts with a
//    phrase unless it is a lone CR LF;
//  - saving the loaded phrase text and loading it again gives the same phrase text;
//  - after a command, loading gives what a plain reading of S + CR LF as lines gives: lines end
//    at CR LF, CR or LF, leading empty lines are dropped, lone surrogates (which no encoding
//    holds) come back as U+FFFD;
//  - a failed save changes no file; a backup, when one is written, holds the original bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "fakes/quiet_desktop.h"
#include "phrases/phrase_store.h"
#include "phrases/phrase_text.h"
#include "phrases/quick_commands.h"
#include "platform/desktop.h"
#include "platform/posix/gbk_codec.h"

namespace kvchat {
namespace {

// Files in memory, GBK as the code page; everything else does nothing.
class MemoryDesktop : public testing::QuietDesktop {
  public:
    std::map<std::u16string, Bytes> files;
    bool failWrites = false;

    std::u16string programDirectory() override { return u"/program"; }
    bool isRegularFile(const std::u16string& path) override { return files.contains(path); }
    std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            reason = u"no such file";
            return std::nullopt;
        }
        return found->second;
    }
    IoResult replaceFile(const std::u16string& path, const Bytes& bytes) override {
        if (failWrites) return IoResult::failure(u"disk full");
        files[path] = bytes;
        return IoResult::success();
    }
};

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::u16string withoutLoneSurrogates(std::u16string_view text) {
    std::u16string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (isHighSurrogate(out[i]) && i + 1 < out.size() && isLowSurrogate(out[i + 1])) {
            ++i;
        } else if (isHighSurrogate(out[i]) || isLowSurrogate(out[i])) {
            out[i] = 0xFFFD;
        }
    }
    return out;
}

// A plain reading of a file's characters as the loader should read them, kept apart from the
// loader's own code on purpose.
std::u16string readAsLines(std::u16string_view fileText) {
    std::u16string phraseText;
    std::u16string line;
    bool started = false;
    bool lineOpen = false;
    auto endLine = [&] {
        if (started || !line.empty()) {
            if (started) phraseText += u"\r\n";
            phraseText += line;
            started = true;
        }
        line.clear();
        lineOpen = false;
    };
    for (std::size_t i = 0; i < fileText.size(); ++i) {
        const char16_t unit = fileText[i];
        if (unit == u'\r') {
            if (i + 1 < fileText.size() && fileText[i + 1] == u'\n') ++i;
            endLine();
        } else if (unit == u'\n') {
            endLine();
        } else {
            line.push_back(unit);
            lineOpen = true;
        }
    }
    if (lineOpen) endLine();
    return phraseText + u"\r\n";
}

void checkPhraseText(std::u16string_view phraseText) {
    check(phraseText.ends_with(kCrLf), "phrase text ends with CR LF");
    const auto elements = splitElements(phraseText);
    for (std::u16string_view element : elements) {
        check(element.find_first_of(u"\r\n") == std::u16string_view::npos,
              "no CR or LF inside an element");
    }
    check(phraseText == kCrLf || !elements.front().empty(), "no gap before the first phrase");
}

void checkRenderings(std::u16string_view phraseText) {
    const auto elements = splitElements(phraseText);
    std::size_t phrases = 0;
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) phrases += !elements[i].empty();
    check(renderListItems(phraseText).size() == phrases, "one list item per phrase");
    for (const auto& [k, caption] : renderQuickCaptions(phraseText)) {
        check(k >= 0 && k < kQuickCommandCount, "caption of a quick-command item");
        check(caption.size() <=
                  kQuickCommandDesignCaptions[static_cast<std::size_t>(k)].size() + 5 + 15,
              "caption no longer than design caption, separator and 15 units");
    }
}

std::u16string loadFresh(MemoryDesktop& desktop) {
    PhraseStore store(desktop);
    std::u16string message;
    const std::optional<std::u16string> text = store.load(message);
    check(text.has_value() && message.empty(), "an in-memory file always loads");
    return *text;
}

std::u16string unitsOf(const std::string& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return units;
}

}  // namespace
}  // namespace kvchat

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kvchat;
    FuzzedDataProvider provider(data, size);
    const int command = provider.ConsumeIntegralInRange(0, 2);
    const int selected = provider.ConsumeIntegralInRange(-1, 40);
    const bool failFirstSave = provider.ConsumeBool();
    const std::u16string input = unitsOf(provider.ConsumeRandomLengthString(256));
    const std::string original = provider.ConsumeRemainingBytesAsString();

    MemoryDesktop desktop;
    PhraseStore store(desktop);
    const std::u16string configPath = store.path();
    const std::u16string backupPath = configPath + u".bak";
    desktop.files[configPath] = original;

    std::u16string message;
    const std::optional<std::u16string> loaded = store.load(message);
    check(loaded.has_value(), "an in-memory file always loads");
    checkPhraseText(*loaded);
    checkRenderings(*loaded);
    const std::u16string content = loaded->substr(0, loaded->size() - 2);

    if (failFirstSave) {
        desktop.failWrites = true;
        check(!store.save(content, message) && !message.empty(), "a failed save says so");
        check(desktop.files.size() == 1 && desktop.files[configPath] == original,
              "a failed save changes no file");
        desktop.failWrites = false;
    }
    check(store.save(content, message), "save");
    check(!desktop.files.contains(backupPath) || desktop.files[backupPath] == original,
          "the backup holds the original bytes");
    check(loadFresh(desktop) == *loaded, "saving what was loaded loads the same again");

    std::u16string next;
    switch (command) {
        case 0:
            next = createContent(*loaded, input);
            break;
        case 1:
            next = editContent(*loaded, selected, input);
            break;
        default:
            next = deleteContent(*loaded, selected);
            break;
    }
    check(store.save(next, message), "save after a command");
    const std::u16string reloaded = loadFresh(desktop);
    check(reloaded == readAsLines(withoutLoneSurrogates(next + u"\r\n")),
          "the file holds the command's content");
    checkRenderings(reloaded);
    return 0;
}
