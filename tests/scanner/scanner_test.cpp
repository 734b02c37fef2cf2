// The scanner from snapshots to the published texts, read back with the program's own feed and
// link-map code; and what it keeps from scan to scan: dwell times and link names.
#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "feed/feed_rows.h"
#include "feed/record.h"
#include "scanner/pipeline.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"
#include "text/extract.h"

using namespace scanner;
using namespace scanner_test;
using namespace std::chrono_literals;

namespace {

// The rows the program's list shows for a feed under a filter, built by the refresh's own code.
std::vector<FeedRow> ListRows(const Text& feed, int filter) {
    // A new FeedState on each call, so every filter is applied as to a first refresh with nothing
    // kept from earlier feeds.
    FeedState state;
    std::optional<std::vector<FeedRow>> rows = ApplyFeed(state, feed, filter);
    // An empty optional from ApplyFeed becomes an empty list, so callers cannot tell no rows from
    // no answer.
    return rows ? std::move(*rows) : std::vector<FeedRow>{};
}

// Turns an ISO timestamp into the scanner's TimePoint; the dereference assumes it parses.
TimePoint At(const char* t) { return TimePoint(std::chrono::milliseconds(*ParseTimestamp(t))); }

std::shared_ptr<const Snapshot> Snap(const std::string& json) {
    // Any log line during parsing fails the test.
    auto s = ParseSnapshot(simdjson::padded_string(json), "t", [](std::string_view l) { ADD_FAILURE() << l; });
    // A failed parse is flagged here, but the empty pointer is still returned and the caller goes
    // on with it.
    EXPECT_TRUE(s);
    return s;
}

struct Fixture {
    // Declared before scanner, so it exists before the callback can run and is destroyed after the
    // scanner.
    std::vector<std::string> log;
    // The callback captures this, so a Fixture must stay where it was built.
    Scanner scanner{ScanOptions{}, [this](std::string_view l) { log.emplace_back(l); }};
    void Set(const std::string& source, const std::string& json, TimePoint received) {
        // received is when the snapshot arrived, set apart from the update times inside the JSON.
        scanner.SetSource(source, Snap(json), received);
    }
};

const std::string Red = "\xE7\xBA\xA2\xE9\x98\x9F", Blue = "\xE8\x93\x9D\xE9\x98\x9F";  // 红队, 蓝队 in UTF-8

// Two matches. Soccer: a spread at -0.25 pays 1.7445 % (pinnacle 2.05 against sbobet 2.02).
// Basketball: totals 1.65 against 2.70 pay 2.4138 % (bet365 against dafabet, no link given).
std::string TwoMatches(const std::string& updated) {
    // Only the soccer bookmakers carry event links; the basketball ones carry none, so their names
    // resolve to bookmaker addresses. The '=' in a team name comes back as a full-width sign in
    // the feed.
    return Array({
        EventJson({{"pinnacle", updated, Spread(-0.25, 2.05, 0.25, 1.80, Red, Blue), "https://p.example/ev-1?a=1"},
                   {"sbobet", updated, Spread(-0.25, 1.80, 0.25, 2.02, Red, Blue), "https://s.example/ev-1"}},
                  "ev-1", "2026-12-27T12:45:00Z", Red, Blue),
        EventJson({{"bet365", updated, Total(220.5, 1.65, 1.5)}, {"dafabet", updated, Total(220.5, 1.5, 2.70)}},
                  "ev-2", "2026-12-27T13:00:00Z", "White=Team", "Black Team", "basketball_nba"),
    });
}

std::vector<std::string> Keys() {
    // Every field key a record must contain.
    return {std::string(keys::Profit),     std::string(keys::League1),    std::string(keys::League2),
            std::string(keys::Odds1),      std::string(keys::Odds2),      std::string(keys::Handicap1),
            std::string(keys::Handicap2),  std::string(keys::Teams1),     std::string(keys::Teams2),
            std::string(keys::Bookmaker1), std::string(keys::Bookmaker2), std::string(keys::Sport),
            std::string(keys::SportDetail), std::string(keys::FirstLink), std::string(keys::SecondLink),
            std::string(keys::HandicapNote1), std::string(keys::HandicapNote2), std::string(keys::DwellTime)};
}

}  // namespace

TEST(ScannerFeed, ReadsBackWithTheProgramsOwnCodeFieldByField) {
    Fixture f;
    f.Set("one", TwoMatches("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:01Z"));
    // The scan runs 5 s after the prices' update, inside the age limit, so both opportunities
    // stand.
    const ScanResult r = f.scanner.Scan(At("2026-12-12T12:00:05Z"));
    EXPECT_EQ(r.stats.sources, 1);
    EXPECT_EQ(r.stats.events, 2);
    // Each event has exactly one line: a spread for soccer, a total for basketball.
    EXPECT_EQ(r.stats.lines, 2);
    EXPECT_EQ(r.stats.opportunities, 2);

    // SplitFeed is the program's own reader, so records are checked as the client sees them.
    const std::vector<Text> records = SplitFeed(r.texts.feed);
    ASSERT_EQ(records.size(), 2u);
    // Values as the program reads them; link names are checked through the link map below.
    const std::vector<std::map<std::string, std::string>> want = {
        {{"利润:", "1.7445"}, {"联赛1:", "English Premier League"}, {"联赛2:", "English Premier League"},
         {"赔率1:", "2.05"}, {"赔率2:", "2.02"}, {"盘口1:", "主 -0.25"}, {"盘口2:", "客 +0.25"},
         {"队伍1:", "红队 - 蓝队"}, {"队伍2:", "红队 v 蓝队"}, {"庄家1:", "Pinnacle"}, {"庄家2:", "Sbobet"},
         {"体育类别:", "足球"}, {"体育小类:", "让球"}, {"盘口说明1:", "主队让0.25球"},
         {"盘口说明2:", "客队受让0.25球"}, {"停留时间:", "0秒"}},
        {{"利润:", "2.4138"}, {"联赛1:", "English Premier League"}, {"联赛2:", "English Premier League"},
         {"赔率1:", "1.65"}, {"赔率2:", "2.70"}, {"盘口1:", "大 220.5"}, {"盘口2:", "小 220.5"},
         {"队伍1:", "White＝Team - Black Team"}, {"队伍2:", "White＝Team v Black Team"},
         {"庄家1:", "Bet365"}, {"庄家2:", "DafaSports"}, {"体育类别:", "篮球"}, {"体育小类:", "大小球"},
         {"盘口说明1:", "总分大于220.5"}, {"盘口说明2:", "总分小于220.5"}, {"停留时间:", "0秒"}},
    };
    // Start times of 12:45 and 13:00 UTC are shown eight hours later, with the day of the month.
    const char* times[] = {"27号20:45", "27号21:00"};
    const char* addresses[][2] = {{"https://p.example/ev-1?a=1", "https://s.example/ev-1"},
                                  {"https://www.bet365.com", "https://www.dafabet.com"}};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const Text& rec = records[i];
        // Dwell is 0 s because this is the first scan that sees either opportunity.
        for (const auto& [key, value] : want[i]) EXPECT_EQ(FieldValue(rec, key), value) << key;
        EXPECT_EQ(MatchTime(rec), times[i]);
        // rfind at position 0 tests only a prefix: the record must not begin with the time marker
        // minus its first character.
        EXPECT_NE(rec.rfind(keys::TimeMarker.substr(1), 0), 0u) << "the time field is never first";
        // FindText gives -1 for a missing key.
        for (const std::string& key : Keys()) EXPECT_NE(FindText(rec, key), -1) << key;
        const Text first = FieldValue(rec, keys::FirstLink), second = FieldValue(rec, keys::SecondLink);
        // Soccer names resolve to the event links from the JSON, query string kept; basketball
        // names fall back to each bookmaker's own address.
        EXPECT_EQ(LinkAddress(r.texts.linkMap, first), addresses[i][0]);
        EXPECT_EQ(LinkAddress(r.texts.linkMap, second), addresses[i][1]);
        names.push_back(first);
        names.push_back(second);
    }
    // The best profit in the program's top row; each record under its two bookmakers' buttons.
    const std::vector<FeedRow> rows = ListRows(r.texts.feed, ShowAllFilter);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "2.4138");
    EXPECT_EQ(rows[1][0], "1.7445");
    // These are filter values of the program, used as they stand and not derived here.
    const int pinnacle = 6, bet365 = 1, dafa = 2, newbb = 4;
    // A record shows under each of its two bookmakers, so each filter here has one row, and a
    // bookmaker in no record has none.
    EXPECT_EQ(ListRows(r.texts.feed, pinnacle).size(), 1u);
    EXPECT_EQ(ListRows(r.texts.feed, bet365).at(0)[0], "2.4138");
    EXPECT_EQ(ListRows(r.texts.feed, dafa).size(), 1u);
    EXPECT_TRUE(ListRows(r.texts.feed, newbb).empty());

    // The notes must hold no NUL byte and split on '|' into at least four parts.
    EXPECT_EQ(r.texts.notes.find('\0'), std::string::npos);
    EXPECT_GE(SplitText(r.texts.notes, "|").size(), 4u);
    // The status page names the source in a table cell and gives the counts and the best profit.
    EXPECT_NE(r.texts.status.find("<td>one</td>"), std::string::npos);
    EXPECT_NE(r.texts.status.find("2 events, 2 lines, 2 opportunities"), std::string::npos);
    EXPECT_NE(r.texts.status.find("2.4138"), std::string::npos);
}

TEST(ScannerFeed, WithNothingToShowTheFeedStillReplacesTheOldRows) {
    Fixture f;
    f.Set("one", TwoMatches("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:01Z"));
    // A minute later every price is stale.
    const ScanResult r = f.scanner.Scan(At("2026-12-12T12:01:00Z"));
    EXPECT_EQ(r.stats.opportunities, 0);
    EXPECT_FALSE(IsShortFeed(r.texts.feed)) << "a short answer would leave stale rows on screen";
    const std::vector<Text> records = SplitFeed(r.texts.feed);
    // One placeholder record stands in for the empty list.
    ASSERT_EQ(records.size(), 1u);
    // Column 5 of the show-all row carries the placeholder text.
    EXPECT_EQ(ListRows(r.texts.feed, ShowAllFilter).at(0)[5], "暂无套利机会");
    // Filters from 1 up show nothing, so no bookmaker button lists the placeholder.
    for (int filter = 1; filter < FilterCount; ++filter) EXPECT_TRUE(ListRows(r.texts.feed, filter).empty());
}

TEST(ScannerFeed, KeepsTheLastGoodSnapshotOfASource) {
    Fixture f;
    f.Set("one", TwoMatches("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:01Z"));
    // A null snapshot leaves the last good one in place, so the next scan still finds both
    // opportunities.
    f.scanner.SetSource("one", nullptr, At("2026-12-12T12:00:02Z"));
    EXPECT_EQ(f.scanner.Scan(At("2026-12-12T12:00:05Z")).stats.opportunities, 2);
    // Only RemoveSource drops a source; the next scan counts none.
    f.scanner.RemoveSource("one");
    EXPECT_EQ(f.scanner.Scan(At("2026-12-12T12:00:06Z")).stats.sources, 0);
}

TEST(ScannerDwell, CountsFromTheFirstScanAndRestartsAfterAGap) {
    Fixture f;
    // The soccer spread closes for one scan: sbobet's price drops.
    const std::string closed = Array({EventJson({{"pinnacle", "2026-12-12T12:01:30Z", Spread(-0.25, 2.05, 0.25, 1.80, Red, Blue)},
                                                 {"sbobet", "2026-12-12T12:01:30Z", Spread(-0.25, 1.80, 0.25, 1.90, Red, Blue)}},
                                                "ev-1", "2026-12-27T12:45:00Z", Red, Blue),
                                      EventJson({{"bet365", "2026-12-12T12:01:30Z", Total(220.5, 1.65, 1.5)},
                                                 {"dafabet", "2026-12-12T12:01:30Z", Total(220.5, 1.5, 2.70)}},
                                                "ev-2", "2026-12-27T13:00:00Z", "White=Team", "Black Team",
                                                "basketball_nba")});
    // Maps each record's profit text to its dwell text. The two profits differ, so the profit
    // identifies the opportunity.
    const auto dwell = [](const ScanResult& r) {
        std::map<std::string, std::string> byProfit;
        for (const Text& rec : SplitFeed(r.texts.feed)) byProfit[FieldValue(rec, keys::Profit)] = FieldValue(rec, keys::DwellTime);
        return byProfit;
    };
    f.Set("one", TwoMatches("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:00Z"));
    // Counting starts at the first scan that finds the opportunity: 0 s there, 2 s two seconds
    // later.
    EXPECT_EQ(dwell(f.scanner.Scan(At("2026-12-12T12:00:00Z")))["1.7445"], "0秒");
    EXPECT_EQ(dwell(f.scanner.Scan(At("2026-12-12T12:00:02Z")))["1.7445"], "2秒");
    // A new snapshot carrying the same opportunity does not restart the count, which reads 25 s
    // from the first scan.
    f.Set("one", TwoMatches("2026-12-12T12:00:20Z"), At("2026-12-12T12:00:20Z"));
    EXPECT_EQ(dwell(f.scanner.Scan(At("2026-12-12T12:00:25Z")))["1.7445"], "25秒");

    // 12:01:30: the soccer line is closed for one scan; basketball stands on.
    f.Set("one", closed, At("2026-12-12T12:01:30Z"));
    // At 1.90 the second soccer price sums inverses with 2.05 to 1.014, so the spread loses and
    // leaves this scan. No scan ran in the 65 s before, yet basketball keeps counting from the
    // first scan: a gap between scans does not reset dwell, only a scan without the opportunity
    // does.
    auto d = dwell(f.scanner.Scan(At("2026-12-12T12:01:30Z")));
    EXPECT_EQ(d.count("1.7445"), 0u);
    EXPECT_EQ(d["2.4138"], "1分30秒");

    f.Set("one", TwoMatches("2026-12-12T12:01:32Z"), At("2026-12-12T12:01:32Z"));
    d = dwell(f.scanner.Scan(At("2026-12-12T12:01:32Z")));
    EXPECT_EQ(d["1.7445"], "0秒") << "back after a scan without it: counts anew";
    EXPECT_EQ(d["2.4138"], "1分32秒");

    f.Set("one", TwoMatches("2026-12-12T12:03:30Z"), At("2026-12-12T12:03:30Z"));
    d = dwell(f.scanner.Scan(At("2026-12-12T12:03:35Z")));
    // Soccer counts from its return two minutes three seconds earlier; basketball counts from the
    // very first scan.
    EXPECT_EQ(d["1.7445"], "2分3秒");
    EXPECT_EQ(d["2.4138"], "3分35秒");
}

TEST(ScannerLinks, NamesAreStableUniqueWithoutTailsAndLingerFiveMinutes) {
    Fixture f;
    // 30 matches, each with an opportunity between two of four bookmakers: 60 names, some with
    // two-digit numbers, so a tail would show.
    std::vector<std::string> events;
    const char* books[] = {"pinnacle", "sbobet", "bet365", "williamhill"};
    for (int i = 0; i < 30; ++i) {
        const std::string home = "Home " + std::to_string(i);
        // Event i pairs bookmaker i%4 at home with bookmaker (i+1)%4 away, both at 2.2, for 10 %.
        // Each of the 30 events yields one opportunity with two link names.
        events.push_back(EventJson({{books[i % 4], "2026-12-12T12:00:00Z", H2h(2.2, 1.5, home, "Away")},
                                    {books[(i + 1) % 4], "2026-12-12T12:00:00Z", H2h(1.5, 2.2, home, "Away")}},
                                   "e" + std::to_string(i), "2026-12-27T12:45:00Z", home, "Away"));
    }
    const std::string all = Array(events);
    f.Set("one", all, At("2026-12-12T12:00:00Z"));
    const ScanResult first = f.scanner.Scan(At("2026-12-12T12:00:00Z"));
    std::map<std::string, std::string> nameOf;  // teams + side -> link name
    std::vector<std::string> names;
    for (const Text& rec : SplitFeed(first.texts.feed)) {
        // Key is the teams text plus the side digit, e.g. "Home 5 - Away" + "1".
        nameOf[FieldValue(rec, keys::Teams1) + "1"] = FieldValue(rec, keys::FirstLink);
        nameOf[FieldValue(rec, keys::Teams1) + "2"] = FieldValue(rec, keys::SecondLink);
    }
    ASSERT_EQ(nameOf.size(), 60u);
    for (const auto& [k, n] : nameOf) names.push_back(n);
    for (const std::string& a : names) {
        // No name may contain a bracket.
        EXPECT_EQ(a.find_first_of("[]"), std::string::npos);
        for (const std::string& b : names) {
            if (&a != &b) {
                // Over every ordered pair of distinct entries, no name may end with another name.
                EXPECT_FALSE(b.size() >= a.size() && b.compare(b.size() - a.size(), a.size(), a) == 0)
                    << a << " is the tail of " << b;
            }
        }
    }
    // Every name resolves, through the program's lookup, to the address of its own bookmaker.
    for (const Text& rec : SplitFeed(first.texts.feed)) {
        const Text book = FieldValue(rec, keys::Bookmaker1);
        const Text address = LinkAddress(first.texts.linkMap, FieldValue(rec, keys::FirstLink));
        // With no event links given, the first link resolves to the bookmaker's own address.
        if (book == "Pinnacle") {
            EXPECT_EQ(address, "https://www.pinnacle.com");
        }
        if (book == "William Hill") {
            EXPECT_EQ(address, "https://www.williamhill.com");
        }
    }

    // Later scans keep the names; only match 0 stays once the others' prices go.
    const ScanResult again = f.scanner.Scan(At("2026-12-12T12:00:10Z"));
    for (const Text& rec : SplitFeed(again.texts.feed))
        EXPECT_EQ(FieldValue(rec, keys::FirstLink), nameOf[FieldValue(rec, keys::Teams1) + "1"]);
    // Only match 0 is left in the source; the other 29 leave the feed.
    f.Set("one", Array({events[0]}), At("2026-12-12T12:00:20Z"));
    const ScanResult one = f.scanner.Scan(At("2026-12-12T12:00:20Z"));
    ASSERT_EQ(SplitFeed(one.texts.feed).size(), 1u);
    const std::string gone = nameOf["Home 5 - Away1"];
    EXPECT_FALSE(gone.empty());
    // A name that has left the feed still resolves in the link map.
    EXPECT_NE(LinkAddress(one.texts.linkMap, gone), "") << "still resolves just after leaving the feed";

    // Keep match 0 fresh for five more minutes: the others' names stay 5 minutes, then go.
    f.Set("one", Array({EventJson({{"pinnacle", "2026-12-12T12:05:10Z", H2h(2.2, 1.5, "Home 0", "Away")},
                                   {"sbobet", "2026-12-12T12:05:10Z", H2h(1.5, 2.2, "Home 0", "Away")}},
                                  "e0", "2026-12-27T12:45:00Z", "Home 0", "Away")}),
          At("2026-12-12T12:05:10Z"));
    // Exactly five minutes after the last scan that showed it, the name still resolves; one second
    // later it is gone. Meanwhile the refreshed match 0 keeps its first name.
    EXPECT_NE(LinkAddress(f.scanner.Scan(At("2026-12-12T12:05:10Z")).texts.linkMap, gone), "");
    const ScanResult later = f.scanner.Scan(At("2026-12-12T12:05:11Z"));
    EXPECT_EQ(LinkAddress(later.texts.linkMap, gone), "");
    EXPECT_EQ(FieldValue(SplitFeed(later.texts.feed)[0], keys::FirstLink), nameOf["Home 0 - Away1"]);
}

TEST(ScannerBookmakers, OneBookmakerUnderTwoKeysOrTitlesIsNeverPairedWithItself) {
    Fixture f;
    // dafabet and dafasports are the same bookmaker; so is "Book X" under two titles.
    f.Set("one", Array({EventJson({{"dafabet", "2026-12-12T12:00:00Z", H2h(2.3, 1.5)},
                                   {"bookx", "2026-12-12T12:00:00Z", H2h(2.3, 1.5)}})}),
          At("2026-12-12T12:00:00Z"));
    // The second source is a second fresher: its prices are the ones that count.
    std::string two = Array({EventJson({{"dafasports", "2026-12-12T12:00:01Z", H2h(1.5, 2.3)},
                                        {"bookx", "2026-12-12T12:00:01Z", H2h(1.5, 2.3)}})});
    // Replaces only the last title in the JSON, the second book's; 15 is the length of the old
    // text.
    two.replace(two.rfind(R"("title":"bookx")"), 15, R"("title":"Book X")");
    // The received time equals the first source's; the later update time inside the JSON is what
    // makes source two's prices win.
    f.Set("two", two, At("2026-12-12T12:00:00Z"));
    // After the merge each bookmaker holds only its fresher 1.5 home and 2.3 away prices, and
    // those lose against each other. Were the two keys or titles taken as separate bookmakers, the
    // first source's 2.3 home prices would pair with the second source's 2.3 away prices at 15 %.
    EXPECT_EQ(f.scanner.Scan(At("2026-12-12T12:00:02Z")).stats.opportunities, 0);
}
