// The simulator's snapshots, read by the scanner itself: they parse cleanly, carry the filter's
// six bookmakers, and cross into arbitrage on a few lines, not on none and not on most.
#include <gtest/gtest.h>

#include "market.h"
#include "scanner/gbk.h"
#include "scanner/pipeline.h"

namespace {

TEST(OddsSim, SnapshotsParseAndShowAFewOpportunities) {
    const std::time_t start = 1797076800;  // 2026-12-12 12:00:00 UTC
    odds_sim::Market market(odds_sim::SimOptions{}, start);
    std::vector<std::string> log;
    scanner::Log keep = [&](std::string_view line) { log.emplace_back(line); };
    scanner::Scanner scan(scanner::ScanOptions{}, keep);
    std::string allFeeds;
    int ticksWithOpportunities = 0, silentWrites = 0, mostLines = 0, mostOpportunities = 0;
    for (int tick = 0; tick < 120; ++tick) {
        const std::time_t now = start + 2 * tick;
        const scanner::TimePoint at = std::chrono::system_clock::from_time_t(now);
        market.Tick(now);
        for (int s = 0; s < market.Sources(); ++s) {
            const std::string json = market.SourceJson(s, now);
            if (json.empty()) {
                ++silentWrites;
                continue;
            }
            auto snapshot = scanner::ParseSnapshot(simdjson::padded_string(json),
                                                   market.SourceName(s), keep);
            ASSERT_TRUE(snapshot) << (log.empty() ? "" : log.back());
            scan.SetSource(market.SourceName(s), snapshot, at);
        }
        const scanner::ScanResult r = scan.Scan(at);
        if (r.stats.opportunities > 0) ++ticksWithOpportunities;
        mostLines = std::max(mostLines, r.stats.lines);
        mostOpportunities = std::max(mostOpportunities, r.stats.opportunities);
        allFeeds += r.texts.feed;
        EXPECT_EQ(r.stats.events, 200) << "tick " << tick;
    }
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_GT(silentWrites, 0) << "no source ever fell silent";
    EXPECT_GT(ticksWithOpportunities, 100);
    EXPECT_GT(mostLines, 400);
    // At most three a line: a tenth of the lines' worth of opportunities is already plenty.
    EXPECT_LT(mostOpportunities, mostLines / 10 * 3);
    for (const char* token : {"Bet365", "DafaSports", "188\xb6\xc4\xd7\xa2", "Newbb", "Sbobet",
                              "Pinnacle"}) {
        EXPECT_NE(allFeeds.find(token), std::string::npos) << token;
    }
}

}  // namespace
