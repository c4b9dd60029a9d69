#pragma once
// The bytes of config.txt and the phrase text they stand for, both ways. Pure apart from the
// code page conversion, which the Desktop does.
//
// Reading:
//  - Encoding: a file that starts with the UTF-8 byte-order mark is UTF-8. Otherwise a file that
//    is valid UTF-8 and has a byte above 0x7F is UTF-8 (no mark). Everything else is in the ANSI
//    code page (GBK where there is no system code page), the format the program has always
//    written. A file valid in neither is read with U+FFFD for each byte that does not decode: as
//    UTF-8 when it is mostly UTF-8 (other editors' files with a damaged byte), otherwise in the
//    code page. Such a file is marked, so that saving can keep its original bytes first.
//  - Lines end at CR LF, at a lone CR and at a lone LF (other editors write lone LFs; the
//    program itself always writes CR LF). Nothing is trimmed; a last line without a line end
//    counts in full. Empty lines before the first non-empty line are dropped, later ones kept
//    as gaps. The phrase text is the kept lines joined by CR LF, with one more CR LF after them.
//
// Writing: the content and one CR LF, in the encoding the file was read in. When the code page
// cannot represent the text, or its bytes would read back as something else (they would look
// like UTF-8), the file is written as UTF-8 with the byte-order mark instead, which always reads
// back unchanged. Lone surrogates, which no encoding holds, are written as U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace kvchat {

enum class FileEncoding : std::uint8_t { Ansi, Utf8, Utf8WithBom };

struct DecodedFile {
    std::u16string text;  // the file's characters, line ends and all
    FileEncoding encoding = FileEncoding::Ansi;
    bool hadInvalidBytes = false;  // some bytes became U+FFFD
};

struct EncodedFile {
    Bytes bytes;
    FileEncoding encoding = FileEncoding::Ansi;  // may differ from the one asked for
};

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

DecodedFile decodePhraseFile(std::string_view bytes, Desktop& codec);

// The phrase text of a file's characters: its kept lines joined by CR LF, plus one CR LF.
std::u16string phraseTextFromFile(std::u16string fileText);

// The bytes of a file holding `content` followed by CR LF, in `encoding` where that is lossless.
EncodedFile encodePhraseFile(std::u16string_view content, FileEncoding encoding, Desktop& codec);

}  // namespace kvchat
