// What a match is known by from scan to scan: link names and dwell times hang on it.
//
// A listing's key is its sport class, its two normalised team names as its source lists them
// and its start. A match is known by the least key of the listings it has had lately: those it
// has now, and those it had before a source dropped out (remembered through the identity its
// remaining listings carry). So a source that drops out or comes back changes nothing, and two
// scanners that have seen the same sources agree, whatever order the events and snapshots came
// in. Only a listing new to the match with a lesser key changes it, as a scanner that saw it from
// the start would have had it. A listing forgets its identity once its match has been out of the
// feed for a while.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scanner/opportunities.h"

namespace scanner {

class NameBook;

class MatchIdentities {
public:
    explicit MatchIdentities(Millis memory) : memory_(memory) {}

    // Starts a scan's identities over its findings.
    void BeginScan(const ScanFindings& findings);
    // Match m's identity in this scan. Two matches of one scan never share one.
    const std::string& Of(std::uint32_t m, const ScanFindings& findings, NameBook& names, Millis now);
    // Forgets listings whose matches have been out of the feed longer than the memory.
    void EndScan(Millis now);

private:
    struct Remembered {
        std::string identity;
        Millis lastUsed = 0;
    };
    Millis memory_;
    std::unordered_map<std::string, Remembered> byListing_;
    std::vector<std::string> current_;            // this scan's identities, by match; empty: not asked
    std::unordered_set<std::string> taken_;       // identities given out in this scan
    std::vector<std::uint32_t> firstMember_;      // by match: its first index in findings.members
};

// One listing's key.
std::string ListingKey(const Event& e, NameBook& names);

}  // namespace scanner
