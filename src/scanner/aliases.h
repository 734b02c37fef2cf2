// The operator's team aliases: `alias = canonical` makes two spellings one team, `name != name`
// keeps two apart whatever else says they are alike. Names are compared normalised.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "scanner/pipeline.h"
#include "scanner/team_names.h"

namespace scanner {

struct Aliases {
    std::unordered_map<std::uint64_t, std::uint64_t> canonical;  // a name's key hash -> its canonical's
    std::unordered_set<std::uint64_t> apart;                     // PairHash of the two names

    std::uint64_t Canonical(std::uint64_t key) const {
        const auto it = canonical.find(key);
        return it == canonical.end() ? key : it->second;
    }
    bool Apart(const TeamName& a, const TeamName& b) const {
        return !apart.empty() && apart.contains(PairHash(a.keyHash, b.keyHash));
    }
    static std::uint64_t PairHash(std::uint64_t a, std::uint64_t b) {
        if (a > b) std::swap(a, b);
        return a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    }
};

// Parses the aliases file's text (UTF-8): one `alias = canonical` or `name != name` a line, `#`
// to the end of a line a comment, blank lines ignored. A line that does not parse is logged with
// its number and skipped.
Aliases ParseAliases(std::string_view text, const Log& log);

}  // namespace scanner
