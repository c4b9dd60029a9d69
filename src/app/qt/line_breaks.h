#pragma once
// The input box's text between the core and Qt. The core's texts break lines with CR LF, as
// the Windows edit control does; Qt's text documents break them with LF and would read a CR as
// a break of its own. Caret positions move with the breaks.
#include <cstddef>
#include <string>
#include <string_view>

namespace kvchat::qt {

// CR LF and a lone CR become LF.
inline std::u16string toDocumentLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// LF becomes CR LF.
inline std::u16string toCoreLines(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// A caret index into the core's text (CR LF counting two) as an index into the document's
// text (one LF), for the same core text.
inline std::size_t documentIndex(std::u16string_view coreText, std::size_t coreIndex) {
    std::size_t index = 0;
    const std::size_t end = coreIndex < coreText.size() ? coreIndex : coreText.size();
    for (std::size_t i = 0; i < end; ++i) {
        if (coreText[i] == u'\r' && i + 1 < coreText.size() && coreText[i + 1] == u'\n') {
            if (i + 1 < end) ++i;  // the pair is one break; a caret between CR and LF follows it
        }
        ++index;
    }
    return index;
}

}  // namespace kvchat::qt
