#include "phrases/phrase_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "phrases/phrase_text.h"
#include "platform/utf8.h"

namespace kvchat {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr std::string_view kCrLfBytes = "\r\n";

// A damaged file counts as UTF-8 when its valid multi-byte sequences outnumber its invalid
// bytes this many times over. Text in a double-byte code page read as UTF-8 gives far more
// invalid bytes than valid sequences.
constexpr std::size_t kMostlyUtf8Ratio = 4;
// Damaged code page text is cut into pieces down to about this size before it is decoded one
// character at a time.
constexpr std::size_t kSmallPiece = 64;

bool startsWithBom(std::string_view bytes) {
    return bytes.starts_with(kUtf8Bom);
}

bool hasNonAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// Would a reader take these bytes for UTF-8 without a byte-order mark?
bool looksLikeUtf8(std::string_view bytes) {
    return hasNonAscii(bytes) && utf8ToUtf16(bytes).has_value();
}

// Length of the UTF-8 sequence that `lead` starts; 0 for a byte that starts none.
std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

struct LossyUtf8 {
    std::u16string text;
    std::size_t invalidBytes = 0;
    std::size_t multiByteSequences = 0;
};

// UTF-8 with U+FFFD for every byte that does not belong to a valid sequence.
LossyUtf8 decodeUtf8Lossy(std::string_view bytes) {
    LossyUtf8 result;
    result.text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            result.text.push_back(lead);
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(lead);
        if (length > 0 && i + length <= bytes.size()) {
            if (auto decoded = utf8ToUtf16(bytes.substr(i, length))) {
                result.text += *decoded;
                ++result.multiByteSequences;
                i += length;
                continue;
            }
        }
        result.text.push_back(kReplacementCharacter);
        ++result.invalidBytes;
        ++i;
    }
    return result;
}

std::optional<std::u16string> decodeNonEmpty(std::string_view bytes, Desktop& codec) {
    auto decoded = codec.decodeAnsi(bytes);
    if (decoded && decoded->empty()) return std::nullopt;
    return decoded;
}

// One character at a time: one byte, else two (a double-byte character), else U+FFFD for the
// byte and on with the next one.
void decodeAnsiPerCharacter(std::string_view bytes, Desktop& codec, std::u16string& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (auto single = decodeNonEmpty(bytes.substr(i, 1), codec)) {
            out += *single;
            i += 1;
        } else if (auto pair = i + 2 <= bytes.size() ? decodeNonEmpty(bytes.substr(i, 2), codec)
                                                     : std::nullopt) {
            out += *pair;
            i += 2;
        } else {
            out.push_back(kReplacementCharacter);
            i += 1;
        }
    }
}

// A place near `middle` where the bytes can be cut without splitting a character: right after
// a byte below 0x40, which is never part of a double-byte character's pair. 0 when none.
std::size_t safeCutNear(std::string_view bytes, std::size_t middle) {
    auto isSingle = [](char byte) { return static_cast<unsigned char>(byte) < 0x40; };
    const auto after = std::find_if(bytes.begin() + middle, bytes.end() - 1, isSingle);
    if (after != bytes.end() - 1) return static_cast<std::size_t>(after - bytes.begin()) + 1;
    const auto before =
        std::find_if(bytes.rbegin() + (bytes.size() - middle), bytes.rend(), isSingle);
    if (before != bytes.rend()) return static_cast<std::size_t>(bytes.rend() - before);
    return 0;
}

// The code page with U+FFFD for what does not decode. Valid stretches are decoded whole; the
// bytes are halved at safe places until the damage is found, so a large file with a few bad
// bytes costs few conversions.
void decodeAnsiLossy(std::string_view bytes, Desktop& codec, std::u16string& out) {
    if (bytes.empty()) return;
    if (auto decoded = codec.decodeAnsi(bytes)) {
        out += *decoded;
        return;
    }
    if (bytes.size() > kSmallPiece) {
        const std::size_t cut = safeCutNear(bytes, bytes.size() / 2);
        if (cut > 0 && cut < bytes.size()) {
            decodeAnsiLossy(bytes.substr(0, cut), codec, out);
            decodeAnsiLossy(bytes.substr(cut), codec, out);
            return;
        }
    }
    decodeAnsiPerCharacter(bytes, codec, out);
}

DecodedFile decodeDamaged(std::string_view bytes, Desktop& codec) {
    LossyUtf8 utf8 = decodeUtf8Lossy(bytes);
    if (utf8.multiByteSequences >= kMostlyUtf8Ratio * utf8.invalidBytes) {
        return {std::move(utf8.text), FileEncoding::Utf8, utf8.invalidBytes > 0};
    }
    DecodedFile result{{}, FileEncoding::Ansi, true};
    result.text.reserve(bytes.size());
    decodeAnsiLossy(bytes, codec, result.text);
    return result;
}

// Index of the next CR or LF at or after `from`, or the text's size. std::find_if: the string's
// own find_first_of is several times slower on UTF-16 text.
std::size_t nextLineEnd(std::u16string_view text, std::size_t from) {
    const auto end = std::find_if(text.begin() + from, text.end(), [](char16_t unit) {
        return unit <= u'\r' && (unit == u'\r' || unit == u'\n');  // one test for most units
    });
    return static_cast<std::size_t>(end - text.begin());
}

// Units checked per step for the program's own line ends: a fixed count, which the compiler
// turns into vector instructions.
constexpr std::size_t kBlockUnits = 64;

// Whether each of the `count` units from `units` is a CR exactly when the unit after it is an
// LF; reads `count` + 1 units. No branch per unit, so a block of fixed size vectorises, and a
// flag as wide as a unit, so no vector needs widening.
bool crsAndLfsPair(const char16_t* units, std::size_t count) {
    std::uint16_t mismatch = 0;
    for (std::size_t i = 0; i < count; ++i) {
        mismatch |= static_cast<std::uint16_t>((units[i] == u'\r') ^ (units[i + 1] == u'\n'));
    }
    return mismatch == 0;
}

// True for the program's own files: a first line with text and CR LF after every line (the last
// may lack it). Their characters are the phrase text as they stand, so loading needs no copy.
// That is: every CR is followed by an LF, every LF follows a CR, and the text starts with
// neither and does not end with a CR.
bool isPhraseTextAlready(std::u16string_view text) {
    if (text.empty() || text.front() == u'\r' || text.front() == u'\n' || text.back() == u'\r') {
        return false;
    }
    const std::size_t pairs = text.size() - 1;
    std::size_t at = 0;
    for (; at + kBlockUnits <= pairs; at += kBlockUnits) {
        if (!crsAndLfsPair(text.data() + at, kBlockUnits)) return false;
    }
    return crsAndLfsPair(text.data() + at, pairs - at);
}

Bytes utf8WithBom(std::u16string_view content) {
    Bytes bytes(kUtf8Bom);
    bytes += utf16ToUtf8(content);
    bytes += kCrLfBytes;
    return bytes;
}

}  // namespace

DecodedFile decodePhraseFile(std::string_view bytes, Desktop& codec) {
    if (startsWithBom(bytes)) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        if (auto text = utf8ToUtf16(body)) return {std::move(*text), FileEncoding::Utf8WithBom};
        return {decodeUtf8Lossy(body).text, FileEncoding::Utf8WithBom, true};
    }
    if (hasNonAscii(bytes)) {
        if (auto text = utf8ToUtf16(bytes)) return {std::move(*text), FileEncoding::Utf8};
    }
    if (auto text = codec.decodeAnsi(bytes)) return {std::move(*text), FileEncoding::Ansi};
    return decodeDamaged(bytes, codec);
}

std::u16string phraseTextFromFile(std::u16string fileText) {
    if (isPhraseTextAlready(fileText)) {
        if (!fileText.ends_with(kCrLf)) fileText += kCrLf;
        return fileText;
    }
    const std::u16string_view text = fileText;
    std::u16string phraseText;
    phraseText.reserve(text.size() + kCrLf.size());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = nextLineEnd(text, start);
        // Empty lines before the first non-empty one leave the text empty and so vanish.
        if (!phraseText.empty()) phraseText += kCrLf;
        phraseText += text.substr(start, end - start);
        start = end;
        if (start < text.size()) {
            const bool crLf =
                text[start] == u'\r' && start + 1 < text.size() && text[start + 1] == u'\n';
            start += crLf ? 2 : 1;
        }
    }
    phraseText += kCrLf;
    return phraseText;
}

EncodedFile encodePhraseFile(std::u16string_view content, FileEncoding encoding, Desktop& codec) {
    if (encoding == FileEncoding::Ansi) {
        if (auto bytes = codec.encodeAnsi(content)) {
            *bytes += kCrLfBytes;
            if (!startsWithBom(*bytes) && !looksLikeUtf8(*bytes)) {
                return {std::move(*bytes), FileEncoding::Ansi};
            }
        }
    } else if (encoding == FileEncoding::Utf8) {
        Bytes bytes = utf16ToUtf8(content);
        // Text that starts with U+FEFF would lose it to the reader, which takes it for the mark.
        if (!startsWithBom(bytes)) {
            bytes += kCrLfBytes;
            return {std::move(bytes), FileEncoding::Utf8};
        }
    }
    return {utf8WithBom(content), FileEncoding::Utf8WithBom};
}

}  // namespace kvchat
