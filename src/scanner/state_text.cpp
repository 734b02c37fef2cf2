/*
 * Turns SavedState into line-based text and back. The text is a header line, a "saved" line, one
 * "dwell" line per opportunity and one "name" line per link name, then an "end" line carrying a
 * 16-hex-digit checksum of everything before it. StateText percent-encodes each string so that
 * every field is one space-separated word. ParseStateText checks the header, the end line and the
 * checksum before reading any line, and rejects the whole text at the first line it cannot read.
 * Lines may come in any order; when "saved" repeats, the last one wins.
 */
#include "scanner/state_text.h"

#include <charconv>
#include <cstdio>

namespace scanner {
namespace {

// Compared byte for byte, newline included, so any other header line is rejected as "not a scanner
// state".
constexpr std::string_view Header = "corvanta-scanner state 1\n";

// Keys hold any byte (team names, separators): blanks, line ends and '%' are percent-encoded so
// each field is one word.
std::string Encode(std::string_view s) {
    // For example "Man Utd" becomes "Man%20Utd" and "%" becomes "%25". Bytes of 0x80 and above
    // pass through unchanged; `hex` holds the three characters plus the terminator.
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// Reverses Encode: "Man%20Utd" becomes "Man Utd". A '%' without two hex digits after it, as in
// "%2" at the end or "%zz", makes the whole word unreadable.
std::optional<std::string> Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= s.size() || std::from_chars(s.data() + i + 1, s.data() + i + 3, value, 16).ptr != s.data() + i + 3)
            return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

// A 64-bit hash over every byte of the body, so a change anywhere in the body almost always
// changes the end line.
std::uint64_t Checksum(std::string_view s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

// The whole word must be a decimal integer that fits Millis; "", "12x" and values out of range
// give nothing.
std::optional<Millis> Number(std::string_view s) {
    Millis v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Splits on single spaces only, so two spaces in a row make an empty word and the line's word
// count no longer matches any kind.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    return words;
}

}  // namespace

std::string StateText(const SavedState& state) {
    std::string body(Header);
    body += "saved " + std::to_string(state.saved) + "\n";
    for (const auto& [key, since] : state.dwell) body += "dwell " + std::to_string(since) + " " + Encode(key) + "\n";
    for (const auto& [key, n] : state.names) {
        body += "name " + std::to_string(n.lastInFeed) + " " + Encode(n.name) + " " + Encode(n.address) + " " +
                Encode(key) + "\n";
    }
    char end[64];
    // The checksum covers the header and every line up to the end line.
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(Checksum(body)));
    return body + end;
}

std::optional<SavedState> ParseStateText(std::string_view text, std::string& why) {
    if (text.substr(0, Header.size()) != Header) {
        why = "not a scanner state";
        return std::nullopt;
    }
    const std::size_t endAt = text.rfind("end ");
    // The last "end " must begin a line, and the text must end in a newline; otherwise the text
    // was cut short.
    if (endAt == std::string_view::npos || endAt == 0 || text[endAt - 1] != '\n' || text.back() != '\n') {
        why = "cut short";
        return std::nullopt;
    }
    char sum[32];
    std::snprintf(sum, sizeof sum, "end %016llx\n", static_cast<unsigned long long>(Checksum(text.substr(0, endAt))));
    // The whole tail must match exactly, so any bytes after the end line also count as damage.
    if (text.substr(endAt) != sum) {
        why = "damaged (checksum)";
        return std::nullopt;
    }
    SavedState state;
    bool hasSaved = false;
    // The byte before the end line is a newline, so every line in `rest` ends in one and `nl` is
    // never npos here.
    std::string_view rest = text.substr(Header.size(), endAt - Header.size());
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        const std::vector<std::string_view> w = Words(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
        bool ok = false;
        if (w.size() == 2 && w[0] == "saved") {
            const auto t = Number(w[1]);
            ok = t.has_value();
            if (ok) {
                state.saved = *t;
                hasSaved = true;
            }
        } else if (w.size() == 3 && w[0] == "dwell") {
            const auto since = Number(w[1]);
            auto key = Decode(w[2]);
            ok = since && key;
            if (ok) state.dwell.emplace_back(std::move(*key), *since);
        } else if (w.size() == 5 && w[0] == "name") {
            const auto last = Number(w[1]);
            auto name = Decode(w[2]), address = Decode(w[3]), key = Decode(w[4]);
            // A name line with an empty name is rejected.
            ok = last && name && address && key && !name->empty();
            if (ok) state.names.emplace_back(std::move(*key), HeldName{std::move(*name), std::move(*address), *last});
        }
        if (!ok) {
            why = "damaged (a line not understood)";
            return std::nullopt;
        }
    }
    // Without a saved time, the caller cannot check the state's age.
    if (!hasSaved) {
        why = "damaged (no time saved)";
        return std::nullopt;
    }
    return state;
}

}  // namespace scanner
