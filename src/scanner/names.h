// Names from the odds providers as the scanner compares them: blanks around them do not count,
// nor does the case of ASCII letters.
#pragma once

#include <string_view>

#include "text/bytes.h"

namespace scanner {

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a == b) return true;  // most feeds spell a name the same way every time
    a = TrimBlanks(a);
    b = TrimBlanks(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bytes::FoldAscii(a[i]) != bytes::FoldAscii(b[i])) return false;
    return true;
}

}  // namespace scanner
