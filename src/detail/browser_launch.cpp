#include "detail/browser_launch.h"

#include <vector>

#include "text/bytes.h"

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (bytes::FoldAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The ideographic space, U+3000, as code page 936 writes it.
constexpr std::string_view FullWidthBlank = "\xA1\xA1";

bool IsBlank(std::string_view character) { return character == " " || character == FullWidthBlank; }

// The address cut into characters: one byte, or a lead byte with its trail. Nothing when a lead
// byte has no trail or a byte is no character of the code page at all.
std::optional<std::vector<std::string_view>> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xFF) return std::nullopt;
        const std::size_t length = bytes::IsCodePageLead(c) ? 2 : 1;
        if (i + length > text.size()) return std::nullopt;
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

bool IsRefused(std::string_view character) {
    if (character.size() != 1) return false;
    const unsigned char c = static_cast<unsigned char>(character[0]);
    // Control bytes end or split a command line in some readers; a backslash changes how the
    // quotes around the argument are read.
    return c < 0x20 || c == 0x7F || c == '\\';
}

}  // namespace

std::optional<Text> BrowserAddress(std::string_view address) {
    std::optional<std::vector<std::string_view>> characters = Characters(address);
    if (!characters) return std::nullopt;
    std::size_t first = 0, last = characters->size();
    while (first < last && IsBlank((*characters)[first])) ++first;
    while (last > first && IsBlank((*characters)[last - 1])) --last;

    Text out;
    for (std::size_t i = first; i < last; ++i) {
        const std::string_view c = (*characters)[i];
        if (IsRefused(c)) return std::nullopt;
        if (c == " ") {
            out += "%20";
        } else if (c == "\"") {
            out += "%22";
        } else {
            out += c;
        }
        if (out.size() > MaxBrowserAddressLength) return std::nullopt;
    }
    std::size_t hostStart = 0;
    if (StartsWithNoCase(out, "http://")) {
        hostStart = 7;
    } else if (StartsWithNoCase(out, "https://")) {
        hostStart = 8;
    } else {
        return std::nullopt;
    }
    // An absolute address names a host, and no blank or quote is part of a host name.
    const std::string_view rest = std::string_view(out).substr(hostStart);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.find('%') != std::string_view::npos ||
        host.find(FullWidthBlank) != std::string_view::npos)
        return std::nullopt;
    return out;
}

Text QuoteCommandLineArgument(std::string_view argument) {
    Text out = "\"";
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (c == '\\') {
            ++backslashes;
            out += c;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are escapes: double them, then escape the quote.
            out.append(backslashes + 1, '\\');
        }
        backslashes = 0;
        out += c;
        if (bytes::IsCodePageLead(c) && i + 1 < argument.size()) {
            out += argument[++i];
        }
    }
    // Trailing backslashes would escape the closing quote.
    out.append(backslashes, '\\');
    out += '"';
    return out;
}

bool IsBatchFile(std::string_view path) {
    // Windows drops trailing dots and blanks from a file name; control bytes are stripped as well,
    // to err on the side of calling a file a batch file.
    while (!path.empty()) {
        const unsigned char last = static_cast<unsigned char>(path.back());
        if (last != '.' && last > 0x20) break;
        path.remove_suffix(1);
    }
    return EndsWithNoCase(path, ".bat") || EndsWithNoCase(path, ".cmd");
}

Text BrowserParameters(std::string_view browserPath, std::string_view address) {
    if (IsBatchFile(browserPath)) return {};
    const std::optional<Text> opened = BrowserAddress(address);
    return opened ? QuoteCommandLineArgument(*opened) : Text{};
}
