#include "scanner/match_identity.h"

#include <algorithm>

#include "scanner/team_names.h"

namespace scanner {

std::string ListingKey(const Event& e, NameBook& names) {
    std::string key = SportClass(e.sportKey);
    key += '\x1F';
    key += names.Get(e.home).text;
    key += '\x1F';
    key += names.Get(e.away).text;
    key += '\x1F';
    key += std::to_string(e.commence);
    return key;
}

void MatchIdentities::BeginScan(const ScanFindings& findings) {
    current_.assign(findings.matches.size(), std::string());
    taken_.clear();
    firstMember_.assign(findings.matches.size() + 1, static_cast<std::uint32_t>(findings.members.size()));
    for (std::size_t k = findings.members.size(); k-- > 0;)
        firstMember_[findings.members[k].match] = static_cast<std::uint32_t>(k);
}

const std::string& MatchIdentities::Of(std::uint32_t m, const ScanFindings& findings, NameBook& names, Millis now) {
    std::string& id = current_[m];
    if (!id.empty()) return id;
    std::vector<std::string> listings;
    for (std::size_t k = firstMember_[m]; k < findings.members.size() && findings.members[k].match == m; ++k)
        listings.push_back(ListingKey(*findings.members[k].event, names));
    std::sort(listings.begin(), listings.end());
    // The least key of every listing the match has had lately: the ones it has now, and through
    // the identities they carry, the ones it had before a source dropped out.
    std::vector<std::string> choices = listings;
    for (const std::string& l : listings)
        if (const auto it = byListing_.find(l); it != byListing_.end()) choices.push_back(it->second.identity);
    std::sort(choices.begin(), choices.end());
    for (const std::string& c : choices) {
        if (!taken_.contains(c)) {
            id = c;
            break;
        }
    }
    // Every choice taken (two matches with equal listings): the least listing, numbered.
    for (int n = 2; id.empty(); ++n)
        if (std::string c = listings.front() + '#' + std::to_string(n); !taken_.contains(c)) id = c;
    taken_.insert(id);
    for (const std::string& l : listings) byListing_[l] = {id, now};
    return id;
}

void MatchIdentities::EndScan(Millis now) {
    std::erase_if(byListing_, [&](const auto& kv) { return now - kv.second.lastUsed > memory_; });
}

}  // namespace scanner
