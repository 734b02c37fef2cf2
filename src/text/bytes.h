// The byte classes of GBK text and the ASCII case fold, each defined once.
#pragma once

namespace bytes {

// How the text functions step: any byte of 0x80 or above starts a two-byte character. No table
// of real lead bytes is used, so a search never depends on which code page made the text.
constexpr bool StartsPair(unsigned char c) { return c >= 0x80; }
constexpr bool StartsPair(char c) { return StartsPair(static_cast<unsigned char>(c)); }

// Code page 936's own lead bytes: where the converter joins two bytes into one character, which
// is what matters when text is cut for a control or quoted for a command line.
constexpr bool IsCodePageLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsCodePageLead(char c) { return IsCodePageLead(static_cast<unsigned char>(c)); }

// A to Z become a to z; every other unit is left alone (no locale, no wider letters).
template <class Unit>
constexpr Unit FoldAscii(Unit c) {
    return (c >= Unit('A') && c <= Unit('Z')) ? static_cast<Unit>(c - Unit('A') + Unit('a')) : c;
}

}  // namespace bytes
