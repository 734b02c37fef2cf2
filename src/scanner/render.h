// The published texts: the feed's records, the link map and the status page, all GBK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scanner/opportunities.h"

namespace scanner {

// What a record shows beyond the opportunity itself.
struct RecordExtras {
    std::string_view bookA, bookB;  // bookmaker names, GBK
    std::string_view linkA, linkB;  // link names
    Millis dwell = 0;
};

std::string ProfitText(double percent);  // four decimals: "1.7445"
std::string OddsText(double price);      // at least two decimals: "2.10", "1.955"

std::string RecordText(const Opportunity& o, const RecordExtras& x, int tzOffsetMinutes);

// 盘口说明1 / 盘口说明2 of a record (GBK): the handicap's note, and for a side under commission the
// exchange's own price and what it pays net.
std::string SideNote(const Opportunity& o, bool sideA);

// Records best first in, the feed out: the program shows the feed's last record in its top row,
// so the best goes last. No records give a one-line notice, since a shorter text would leave
// the program showing its old rows.
std::string FeedText(const std::vector<std::string>& bestFirst);

struct LinkEntry {
    std::string name;
    std::string address;  // already made safe for the map
};
std::string LinkMapText(const std::vector<LinkEntry>& entries);

struct SourceStatus {
    std::string name;
    double ageSeconds = 0;
    std::size_t events = 0;
    double newestPriceAgeSeconds = -1;  // negative: no price at all
};
struct StatusRow {
    std::string profit, time, teams, sport, handicapA, handicapB, bookA, bookB, oddsA, oddsB, dwell;  // GBK
};
// What the shell wants the operator to see beside the scan (the provider's credits, a warning
// about the budget), one plain UTF-8 line each.
using Notices = std::vector<std::string>;
// The operator's page: notices, sources, the last scan and every opportunity.
std::string StatusPage(const std::vector<SourceStatus>& sources, int events, int lines, int opportunities,
                       double milliseconds, const std::vector<StatusRow>& rows, const Notices& notices);
// The public page: only when the last scan ran and how many opportunities it found.
std::string PublicPage(Millis scanTime, int opportunities, int tzOffsetMinutes);

}  // namespace scanner
