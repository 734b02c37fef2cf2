#include "scanner/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "feed/record.h"

namespace scanner {
namespace {

// Length of the valid UTF-8 sequence at s, or 0.
std::size_t Utf8Length(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (c == 0xED && b(1) >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && b(1) < 0x90) return 0;
        if (c == 0xF4 && b(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// One conversion descriptor for the process; iconv() on it is serialised, since a descriptor
// carries shift state.
struct Converter {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::mutex mutex;
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

Converter& SharedConverter() {
    static Converter c;
    return c;
}

// Keeps whole GBK characters; any other byte of 0x80 or above becomes '?', since the program
// would take it for the first half of a character and swallow the byte after it.
std::string WellFormed(std::string_view g) {
    std::string out;
    out.reserve(g.size());
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto c = static_cast<unsigned char>(g[i]);
        if (c < 0x80) {
            out += g[i];
        } else if (IsGbkLead(c) && i + 1 < g.size() && IsGbkTrail(static_cast<unsigned char>(g[i + 1]))) {
            out.append(g.substr(i, 2));
            ++i;
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(utf8);

    Converter& conv = SharedConverter();
    std::string raw;
    if (conv.cd == reinterpret_cast<iconv_t>(-1)) {
        for (std::size_t i = 0; i < utf8.size();) {
            const std::size_t n = Utf8Length(utf8.substr(i));
            raw += n == 1 ? utf8[i] : '?';
            i += n == 0 ? 1 : n;
        }
        return raw;
    }
    std::lock_guard lock(conv.mutex);
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    raw.resize(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* out = raw.data();
    std::size_t outLeft = raw.size();
    while (inLeft > 0) {
        if (iconv(conv.cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            // Cannot happen (GBK never takes more bytes than UTF-8), but never loop on it.
            break;
        }
        // Not valid UTF-8, or a character GBK does not hold: one '?' for it, then go on.
        const std::size_t n = Utf8Length(std::string_view(in, inLeft));
        const std::size_t skip = n == 0 ? 1 : n;
        in += skip;
        inLeft -= skip;
        if (outLeft > 0) {
            *out++ = '?';
            --outLeft;
        }
        iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
    raw.resize(raw.size() - outLeft);
    return WellFormed(raw);
}

std::string SanitizeValue(std::string_view g) {
    std::string out;
    out.reserve(g.size());
    for (std::size_t i = 0; i < g.size(); ++i) {
        const auto c = static_cast<unsigned char>(g[i]);
        if (c >= 0x80 && i + 1 < g.size()) {
            out.append(g.substr(i, 2));
            ++i;
            continue;
        }
        switch (c) {
            case '=': out += "\xA3\xBD"; break;   // ＝
            case ':': out += "\xA3\xBA"; break;   // ：
            case '\\': out += "\xA3\xDC"; break;  // ＼
            case '[': out += "\xA3\xDB"; break;   // ［
            case ']': out += "\xA3\xDD"; break;   // ］
            default: out += (c < 0x20 || c == 0x7F) ? ' ' : (c >= 0x80 ? '?' : static_cast<char>(c));
        }
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string InputValue(std::string_view utf8) {
    std::string v = SanitizeValue(Utf8ToGbk(utf8));
    // The filter searches whole records, so a token inside a team or league name is broken up:
    // its first byte is lower-cased (the search is case-sensitive), or for "188赌注" a blank put
    // after the digits.
    for (std::string_view token : BookmakerTokens) {
        for (std::size_t at = 0; at < v.size(); at += static_cast<unsigned char>(v[at]) >= 0x80 ? 2 : 1) {
            if (v.compare(at, token.size(), token) != 0) continue;
            if (token[0] >= 'A' && token[0] <= 'Z')
                v[at] = static_cast<char>(token[0] - 'A' + 'a');
            else
                v.insert(at + 3, 1, ' ');
        }
    }
    return v;
}

std::string LinkAddress(std::string_view url) {
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '[' || c == ']') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace scanner
