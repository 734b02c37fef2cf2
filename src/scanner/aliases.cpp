/*
 * Parses the aliases text line by line into two sets of facts: joined spellings and pairs that
 * must stay apart. Each line is cut at its first "!=" or else its first "=", and both sides are
 * normalised to key hashes. Joins are first collected as written. Chains are then walked so that
 * every alias maps directly to its final canonical key, and a loop settles on its least key.
 */
#include "scanner/aliases.h"

#include <algorithm>
#include <string>
#include <vector>

namespace scanner {
namespace {

std::string_view Blankless(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

Aliases ParseAliases(std::string_view text, const Log& log) {
    Aliases out;
    std::unordered_map<std::uint64_t, std::uint64_t> joined;  // as written, before chains resolve
    int number = 0;
    // `<=` lets a last line without a newline be read. Empty text becomes one empty line, which is
    // skipped.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Blankless(line);
        if (line.empty()) continue;
        // "!=" must be looked for first, because "a != b" also holds an '=' that would otherwise
        // cut it as a join.
        const std::size_t notEqual = line.find("!=");
        const std::size_t equal = line.find('=');
        const bool apart = notEqual != std::string_view::npos;
        const std::size_t cut = apart ? notEqual : equal;
        const std::size_t width = apart ? 2 : 1;
        const std::string_view left = cut == std::string_view::npos ? "" : Blankless(line.substr(0, cut));
        const std::string_view right = cut == std::string_view::npos ? "" : Blankless(line.substr(cut + width));
        // Rejects lines with a second '=', such as "a = b = c" or "a == b", whose right side "= b"
        // keeps an '='.
        if (left.empty() || right.empty() || right.find('=') != std::string_view::npos) {
            if (log) log("aliases: line " + std::to_string(number) + " skipped, not `alias = canonical` or `name != name`: " + std::string(line.substr(0, 120)));
            continue;
        }
        const TeamName a = NormaliseTeam(left), b = NormaliseTeam(right);
        if (apart) {
            out.apart.insert(Aliases::PairHash(a.keyHash, b.keyHash));
        } else if (a.keyHash != b.keyHash) {
            joined[a.keyHash] = b.keyHash;
        }
    }
    // "A = B" and "B = C": A, B and C are one team, named by C. Names in a loop ("A = B", "B = A")
    // are named by the loop's least key, whichever name the walk starts from.
    std::vector<std::uint64_t> walk;
    // Example: with "A = B" and "B = C", A's walk goes A→B→C, and C has no entry, so A maps to C.
    for (const auto& [alias, target] : joined) {
        walk.assign({alias});
        std::uint64_t c = target;
        for (;;) {
            if (std::find(walk.begin(), walk.end(), c) != walk.end()) {
                // For "A = B" and "B = A", the walk from A is [A, B] and then meets A again. The
                // least key in the loop, the smaller of A and B, is taken.
                c = *std::min_element(std::find(walk.begin(), walk.end(), c), walk.end());
                break;
            }
            const auto next = joined.find(c);
            if (next == joined.end()) break;
            walk.push_back(c);
            c = next->second;
        }
        out.canonical[alias] = c;
    }
    return out;
}

}  // namespace scanner
