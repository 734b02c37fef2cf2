// The scan: which pairs of prices become opportunities, with what profit, and which prices are
// too old or too late to count.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "scanner/opportunities.h"
#include "scanner/pipeline.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"

using namespace scanner;
using namespace scanner_test;

namespace {

// Fixed scan time shared by every test; the dereference assumes the literal parses. Price ages and
// start times below are measured against it.
const Millis Now = *ParseTimestamp("2026-12-12T12:00:10Z");
// Price age limit in milliseconds, passed to every FindOpportunities call. As the freshness cases
// show, an age equal to it still counts.
constexpr Millis MaxAge = 30'000;

// Parses snapshots and scans them together, with bookmaker ids shared by key as the scanner does.
struct Scan {
    // Kept alive for the Scan's whole life, because each SourceInput holds only a raw pointer to
    // one of these snapshots.
    std::vector<std::shared_ptr<const Snapshot>> snapshots;
    // Per snapshot, the shared id of each of its bookmakers in the snapshot's own order, so
    // ids[s][i] names bookmaker i of snapshots[s].
    std::vector<std::vector<std::uint16_t>> ids;
    // Key to id across all snapshots; std::less<> allows lookup without building a std::string.
    std::map<std::string, std::uint16_t, std::less<>> bookIds;
    ScanFindings found;

    explicit Scan(const std::vector<std::string>& jsons, Millis now = Now, double minProfit = 0.5,
                  int perLine = 3) {
        for (const std::string& j : jsons) {
            // Source name "t". Any log line from parsing fails the test, since every fixture here
            // is meant to parse without complaint.
            snapshots.push_back(ParseSnapshot(simdjson::padded_string(j), "t", [](std::string_view l) {
                ADD_FAILURE() << "unexpected log line: " << l;
            }));
            std::vector<std::uint16_t> map;
            for (const BookmakerRef& b : snapshots.back()->bookmakers)
                map.push_back(bookIds.try_emplace(std::string(b.key), bookIds.size()).first->second);
            ids.push_back(map);
        }
        std::vector<SourceInput> inputs;
        // Pointers are taken only after both vectors are complete. Taking them inside the first
        // loop would leave them dangling when push_back reallocates.
        for (std::size_t i = 0; i < snapshots.size(); ++i) inputs.push_back({snapshots[i].get(), &ids[i]});
        // Results land in found. The defaults (minimum 0.5 %, three per line) are what the
        // single-case tests rely on.
        FindOpportunities(inputs, now, minProfit, perLine, MaxAge, found);
    }
    // at() throws for a key no snapshot carried, so a misspelt key fails the test instead of
    // yielding a wrong id.
    std::uint16_t Id(const std::string& key) const { return bookIds.at(key); }
};

}  // namespace

// Profit is 100*(1/(1/a+1/b)-1), what a stake split in inverse proportion to the prices returns
// beyond itself. For 1.5 and 4.0 the inverses sum to 0.9167, giving 9.09 %. Two prices of 1.9 sum
// to 1.0526 and lose 5 %, so negative results are returned as they are.
TEST(ScanProfit, IsWhatTheSplitStakeReturns) {
    struct Case {
        double a, b, profit;
    } cases[] = {
        {2.10, 2.05, 3.7349397590361555},  // 1/(1/2.1+1/2.05) = 1.0373...
        {2.05, 2.02, 1.7444717444717479},
        {2.0, 2.0, 0.0},
        {1.5, 4.0, 9.0909090909090828},
        {1.9, 1.9, -5.0000000000000044},
    };
    // The 1e-9 tolerance absorbs floating rounding in the expected values.
    for (const Case& c : cases) EXPECT_NEAR(ProfitPercent(c.a, c.b), c.profit, 1e-9) << c.a << " " << c.b;
}

TEST(ScanPairs, OneSideEachFromTwoDifferentBookmakers) {
    // pinnacle's own two prices would pay 4.8 %, but a bookmaker never pairs with itself.
    Scan s({Array({EventJson({{"pinnacle", "2026-12-12T12:00:00Z", H2h(2.2, 2.2)},
                              {"sbobet", "2026-12-12T12:00:00Z", H2h(1.8, 2.05)}})})});
    // The first bookmaker's home 2.2 against the second's away 2.05 pays 6.12 %. The reverse pair,
    // 1.8 against 2.2, sums its inverses to 1.0101 and loses about 1 %, which is under the 0.5
    // minimum, so one opportunity remains.
    ASSERT_EQ(s.found.opportunities.size(), 1u);
    const Opportunity& o = s.found.opportunities[0];
    EXPECT_EQ(o.a.book, s.Id("pinnacle"));
    EXPECT_DOUBLE_EQ(o.a.price, 2.2);
    EXPECT_EQ(o.b.book, s.Id("sbobet"));
    EXPECT_DOUBLE_EQ(o.b.price, 2.05);
    EXPECT_DOUBLE_EQ(o.profit, ProfitPercent(2.2, 2.05));
    EXPECT_EQ(o.a.event->home, "Arsenal");
    // lines counts the event's single h2h line, not the pairs tried.
    EXPECT_EQ(s.found.lines, 1);
}

TEST(ScanPairs, SpreadsPairOnlyTheNegatedPointAndTotalsTheSamePoint) {
    Scan s({Array({EventJson({
        {"pinnacle", "2026-12-12T12:00:00Z", Spread(-0.25, 2.10, 0.25, 1.70) + "," + Total(2.5, 2.10, 1.70)},
        // Same numbers on a different line (-0.5 / 2.75): never paired with the lines above.
        {"sbobet", "2026-12-12T12:00:00Z", Spread(-0.5, 1.70, 0.5, 2.10) + "," + Total(2.75, 1.70, 2.10)},
        {"bet365", "2026-12-12T12:00:00Z", Spread(-0.25, 1.70, 0.25, 2.05) + "," + Total(2.5, 1.70, 2.02)},
    })})});
    // Four lines are counted: spreads -0.25 and -0.5, totals 2.5 and 2.75. The -0.5 and 2.75 lines
    // each have one bookmaker and yield nothing. The two wins are 2.10 against 2.05 on the spread
    // (3.73 %) and 2.10 against 2.02 on the total (2.96 %); the opposite pairs at 1.70 lose.
    ASSERT_EQ(s.found.opportunities.size(), 2u);
    EXPECT_EQ(s.found.lines, 4);
    // Results are ordered by profit across markets, so the spread comes before the total.
    const Opportunity& best = s.found.opportunities[0];
    EXPECT_EQ(best.market, Market::Spreads);
    // line holds side A's point, -0.25, not the opposite side's +0.25.
    EXPECT_DOUBLE_EQ(best.line, -0.25);
    EXPECT_EQ(best.a.book, s.Id("pinnacle"));
    EXPECT_EQ(best.b.book, s.Id("bet365"));
    const Opportunity& next = s.found.opportunities[1];
    EXPECT_EQ(next.market, Market::Totals);
    EXPECT_DOUBLE_EQ(next.line, 2.5);
    EXPECT_DOUBLE_EQ(next.profit, ProfitPercent(2.10, 2.02));
}

TEST(ScanPairs, MinimumProfitAndPerLineKeepTheBestFirst) {
    // Side A at 2.2 and 2.15 against side B at 2.0, 1.95 and 1.9: profits from 4.8 down to 0.9.
    std::vector<Book> books = {{"a1", "2026-12-12T12:00:00Z", H2h(2.2, 1.2)},
                               {"a2", "2026-12-12T12:00:00Z", H2h(2.15, 1.2)},
                               {"b1", "2026-12-12T12:00:00Z", H2h(1.2, 2.0)},
                               {"b2", "2026-12-12T12:00:00Z", H2h(1.2, 1.95)},
                               {"b3", "2026-12-12T12:00:00Z", H2h(1.2, 1.9)}};
    // The six positive pairs rank 4.76, 3.61, 3.37, 2.26, 1.95 and 0.86 %; the 1.2 prices lose
    // against anything and never appear. perLine cuts this list from the top and minProfit from
    // the bottom. A minimum equal to a pair's profit keeps that pair, and perLine 0 keeps nothing.
    struct Case {
        double minProfit;
        int perLine;
        std::vector<std::pair<double, double>> want;  // prices, best first
    } cases[] = {
        {0.5, 3, {{2.2, 2.0}, {2.15, 2.0}, {2.2, 1.95}}},
        {0.5, 1, {{2.2, 2.0}}},
        {0.5, 10, {{2.2, 2.0}, {2.15, 2.0}, {2.2, 1.95}, {2.15, 1.95}, {2.2, 1.9}, {2.15, 1.9}}},
        {ProfitPercent(2.15, 2.0), 10, {{2.2, 2.0}, {2.15, 2.0}}},  // at the minimum is kept
        {5.0, 3, {}},
        {0.5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minProfit << " / " << c.perLine);
        // Each case builds a new scan, so nothing carries over between cases.
        Scan s({Array({EventJson(books)})}, Now, c.minProfit, c.perLine);
        // ASSERT ends the case before the index loop can read past the found list.
        ASSERT_EQ(s.found.opportunities.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_DOUBLE_EQ(s.found.opportunities[i].a.price, c.want[i].first);
            EXPECT_DOUBLE_EQ(s.found.opportunities[i].b.price, c.want[i].second);
        }
    }
}

TEST(ScanFreshness, APriceOlderThanMaxAgeOrAStartedMatchIsGone) {
    // Now is 12:00:10 and the limit 30 s: 11:59:40 is exactly 30 s old, 11:59:39 one second past.
    struct Case {
        const char* name;
        std::string updatedA;
        std::string start;
        std::size_t found;
    } cases[] = {
        {"both fresh", "2026-12-12T12:00:00Z", "2026-12-12T20:45:00Z", 1},
        {"exactly at the limit", "2026-12-12T11:59:40Z", "2026-12-12T20:45:00Z", 1},
        {"one second past the limit", "2026-12-12T11:59:39Z", "2026-12-12T20:45:00Z", 0},
        {"started a second ago", "2026-12-12T12:00:00Z", "2026-12-12T12:00:09Z", 0},
        {"starting now", "2026-12-12T12:00:00Z", "2026-12-12T12:00:10Z", 0},
        {"starting in a second", "2026-12-12T12:00:00Z", "2026-12-12T12:00:11Z", 1},
    };
    // The second bookmaker's price is always fresh; only the first bookmaker's update time and the
    // start time vary. A start at or before Now drops the match, so only a start strictly after
    // Now is scanned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first bookmaker's home 2.2 against the second's away 2.2 pays 10 %, so any drop
        // comes from freshness, not profit.
        Scan s({Array({EventJson({{"pinnacle", c.updatedA, H2h(2.2, 1.5)},
                                  {"sbobet", "2026-12-12T12:00:00Z", H2h(1.5, 2.2)}},
                                 "ev", c.start)})});
        EXPECT_EQ(s.found.opportunities.size(), c.found);
    }
}

TEST(ScanFreshness, TheMarketsOwnTimeOverridesTheBookmakers) {
    const std::string staleBookFreshMarket =
        R"({"key":"h2h","last_update":"2026-12-12T12:00:05Z","outcomes":[{"name":"Arsenal","price":2.2},)"
        R"({"name":"Chelsea","price":1.5}]})";
    const std::string freshBookStaleMarket =
        R"({"key":"h2h","last_update":"2026-12-12T11:00:00Z","outcomes":[{"name":"Arsenal","price":1.5},)"
        R"({"name":"Chelsea","price":2.2}]})";
    // The first bookmaker's own time is an hour old but its market's time is 5 s old, so its
    // prices count. The second bookmaker is fresh but its market is an hour old, so it is dropped.
    // Had it counted, its 2.2 against the first's 2.2 would add a second opportunity.
    Scan s({Array({EventJson({{"pinnacle", "2026-12-12T11:00:00Z", staleBookFreshMarket},
                              {"sbobet", "2026-12-12T12:00:00Z", freshBookStaleMarket},
                              {"bet365", "2026-12-12T12:00:00Z", H2h(1.5, 2.1)}})})});
    ASSERT_EQ(s.found.opportunities.size(), 1u);
    EXPECT_EQ(s.found.opportunities[0].a.book, s.Id("pinnacle"));
    EXPECT_EQ(s.found.opportunities[0].b.book, s.Id("bet365"));
}

TEST(ScanMerge, TheSameMatchFromTwoSourcesIsOneAndABookmakerCountsOnceWithItsFreshestPrices) {
    // Source 2 names the teams in other case with blanks around them: still the same match.
    const std::string one = Array({EventJson({{"pinnacle", "2026-12-12T12:00:00Z", H2h(2.2, 1.5)},
                                              {"sbobet", "2026-12-12T12:00:01Z", H2h(1.5, 2.2)}})});
    const std::string two = Array({EventJson({{"sbobet", "2026-12-12T12:00:05Z", H2h(1.5, 1.6)},
                                              {"bet365", "2026-12-12T12:00:00Z", H2h(1.5, 2.05)}},
                                             "other-id", "2026-12-12T20:45:00Z", " ARSENAL", "chelsea ")});
    // A different start time is a different match.
    const std::string three = Array({EventJson({{"newbb", "2026-12-12T12:00:00Z", H2h(1.5, 3.0)}},
                                               "x", "2026-12-13T20:45:00Z")});
    Scan s({one, two, three});
    // Sources one and two merge into one match; three's later start keeps it apart.
    EXPECT_EQ(s.found.matches.size(), 2u);
    // sbobet's fresher 1.6 from source 2 replaces its 2.2: only pinnacle against bet365 remains.
    ASSERT_EQ(s.found.opportunities.size(), 1u);
    // After the merge, 2.2 against 2.05 pays 6.12 %, while 2.2 against the replacing 1.6 sums
    // inverses to 1.08 and loses.
    const Opportunity& o = s.found.opportunities[0];
    EXPECT_EQ(o.a.book, s.Id("pinnacle"));
    EXPECT_EQ(o.b.book, s.Id("bet365"));
    EXPECT_EQ(o.b.event->home, " ARSENAL") << "each side keeps its own source's event";
    // The merged match has one member per source event, two here.
    EXPECT_EQ(std::count_if(s.found.members.begin(), s.found.members.end(),
                            [&](const MatchMember& m) { return m.match == o.match; }),
              2);
}
