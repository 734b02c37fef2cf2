// Texts from the input, made into GBK values the program can read back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace scanner {

// UTF-8 to GBK. A character GBK cannot hold, and a byte that is not part of valid UTF-8, become
// '?'. The result is well-formed GBK: every byte of 0x80 or above leads a two-byte character.
std::string Utf8ToGbk(std::string_view utf8);

// A GBK text made safe as a feed value: control bytes become blanks, and '=', ':', '\', '[' and
// ']' their full-width forms, so no value can end a field, hold a key or the record separator,
// or break the link map. Blanks are trimmed off both ends.
std::string SanitizeValue(std::string_view gbk);

// An input text (UTF-8) as a feed value that names no filter bookmaker: a team called
// "Pinnacle FC" must not put its match under that bookmaker's button.
std::string InputValue(std::string_view utf8);

// A page address for the link map: bytes that are not printable ASCII, blanks, '[' and ']' are
// percent-encoded, so the address is plain ASCII with no bracket.
std::string LinkAddress(std::string_view url);

// HTML text with &, <, >, " escaped.
std::string HtmlEscape(std::string_view text);

}  // namespace scanner
