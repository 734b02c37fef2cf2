// Which events of the sources are one match: same sport group, starts close together, and both
// teams the same, home with home and away with away or crosswise.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "scanner/snapshot.h"

namespace scanner {

struct Aliases;
class NameBook;
struct SourceInput;

struct MatchRules {
    Millis timeTolerance = 15 * 60 * 1000;
    double nameThreshold = 0.9;
    const Aliases* aliases = nullptr;  // none: no aliases
    NameBook* names = nullptr;         // none: a book of the calling thread's own
};

// One source's event in a match. Crosswise: its source lists the match's home team as away.
struct MatchMember {
    std::uint32_t match = 0;
    std::uint32_t source = 0;
    const Event* event = nullptr;
    bool crosswise = false;
};

// Two events joined only because their names are alike: the operator should see these.
struct SimilarMerge {
    std::uint32_t match = 0;
    const Event* a = nullptr;
    const Event* b = nullptr;
    std::uint32_t sourceA = 0, sourceB = 0;
};

struct MatchGroups {
    std::vector<const Event*> matches;  // each match's first member, whose listing orients it
    std::vector<MatchMember> members;   // grouped by match, in source order within one
    std::vector<SimilarMerge> similar;
};

// Groups the events that have not started at `now`. An event joins at most the one best
// candidate of each other source, and only when each is the other's best (a tie joins nothing);
// two events of one source are never one match, and a match grows only by events that join
// every member it already has. The same sources in the same order give the same result.
// Reuses `out`'s storage.
void GroupMatches(std::span<const SourceInput> sources, Millis now, const MatchRules& rules, MatchGroups& out);

}  // namespace scanner
