// Text helpers shared by the e2e tools: UTF-8/UTF-16 conversion, hex-encoded arguments and
// JSON string escaping. The tools talk to the Python harness in ASCII commands and UTF-8 JSON
// answers, because non-ASCII command-line and console text can arrive garbled under Wine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvtools {

// Decodes "e4bda0..." (hex of UTF-8 bytes) into UTF-16. "-" stands for the empty text so that
// an empty argument survives whitespace splitting. Returns nullopt for odd length, non-hex
// digits or bytes that are not valid UTF-8.
std::optional<std::u16string> DecodeHexUtf8(std::string_view hex);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

// The text as a JSON string literal, quotes included. Valid pairs become UTF-8; a lone
// surrogate is written as a \uXXXX escape so that the exact UTF-16 units reach the reader.
std::string JsonString(std::u16string_view text);
std::string JsonString(std::string_view utf8);

}  // namespace kvtools
