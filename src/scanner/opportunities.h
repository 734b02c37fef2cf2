// The scan proper: sources merged into matches, fresh two-way lines, and the pairs of
// bookmakers whose prices together guarantee a profit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/matches.h"
#include "scanner/snapshot.h"

namespace scanner {

struct SourceInput {
    const Snapshot* snapshot = nullptr;
    // Snapshot bookmaker index to the scanner-wide bookmaker id, so the same bookmaker in two
    // sources is one bookmaker.
    const std::vector<std::uint16_t>* bookIds = nullptr;
    // Snapshot bookmaker index to the commission in percent its prices are paid under.
    const std::vector<double>* commissions = nullptr;
};

struct Side {
    const Event* event = nullptr;  // the event as this side's source gives it
    std::uint16_t book = 0;        // scanner-wide id
    std::string_view bookKey;      // the provider's key, which orders ties the same in every scanner
    double price = 0;              // what the bettor is paid: net of commission, rounded down
    double quoted = 0;             // the price as the bookmaker gives it
    double commission = 0;         // percent
    std::string_view link;         // empty: none given
    LinkLevel linkLevel = LinkLevel::None;
    // Its source lists the match the other way round: the side's team is that source's away
    // team (or home team for side b), and the price and point were taken by team.
    bool crosswise = false;
};

struct Opportunity {
    std::uint32_t match = 0;  // index into ScanFindings::matches
    Market market = Market::H2h;
    double line = 0;
    Side a;  // home or Over
    Side b;  // away or Under
    double profit = 0;  // percent
};

struct ScanFindings {
    std::vector<const Event*> matches;       // one event of each distinct match, not yet started
    std::vector<Opportunity> opportunities;  // best first
    int lines = 0;                           // two-way lines with a fresh price
    std::vector<MatchMember> members;        // each match's events, grouped by match
    std::vector<SimilarMerge> similar;       // matches joined only by the names' similarity
};

// (1 / (1/a + 1/b) - 1) * 100: what a stake split between the two sides returns, in percent.
double ProfitPercent(double a, double b);

// Scans the sources at `now` (milliseconds), events joined into matches by `rules`. Reuses
// `out`'s storage.
void FindOpportunities(std::span<const SourceInput> sources, Millis now, double minProfitPercent,
                       int perLine, Millis maxAge, ScanFindings& out, const MatchRules& rules = {});

}  // namespace scanner
