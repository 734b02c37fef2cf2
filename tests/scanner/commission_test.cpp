// Commission: the prices a bettor is really paid, the profit and the minimum-profit test on them,
// the exchange's own price in the note, and the command line that sets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feed/record.h"
#include "options.h"
#include "scanner/commission.h"
#include "scanner/opportunities.h"
#include "scanner/pipeline.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"

using namespace scanner;
using namespace scanner_test;

namespace {

// Turns an ISO-8601 UTC text into a TimePoint from the millisecond count that ParseTimestamp
// yields; every caller here passes a well-formed literal.
TimePoint At(const char* t) { return TimePoint(std::chrono::milliseconds(*ParseTimestamp(t))); }

// The one record of a scan of an exchange's 2.10 on Arsenal against pinnacle's 2.02 on Chelsea.
struct Scanned {
    // Holds the scan's stats and its texts (feed and status) for the checks.
    ScanResult result;
    // Stays empty unless the scan found exactly one opportunity; then it is that opportunity's
    // feed record.
    Text record;
};
// Builds one event where betfair_ex_uk quotes Arsenal 2.10 and pinnacle quotes Chelsea 2.02, so
// 1/2.10 + 1/2.02 < 1 and one arbitrage is possible; the scan runs one second after the snapshot
// arrives.
Scanned ScanExchange(ScanOptions options) {
    const std::string json = Array({EventJson({{"betfair_ex_uk", "2026-12-12T12:00:00Z", H2h(2.10, 1.50)},
                                               {"pinnacle", "2026-12-12T12:00:00Z", H2h(1.50, 2.02)}})});
    Scanner scanner(options, [](std::string_view) {});
    scanner.SetSource("one", ParseSnapshot(simdjson::padded_string(json), "one", [](std::string_view) {}),
                      At("2026-12-12T12:00:00Z"));
    Scanned s{scanner.Scan(At("2026-12-12T12:00:01Z")), {}};
    // Guarding on exactly one opportunity keeps at(0) off an empty feed when a threshold rejects
    // the pair.
    if (s.result.stats.opportunities == 1) s.record = SplitFeed(s.result.texts.feed).at(0);
    return s;
}

}  // namespace

// The cases show the net price as 1 + (price − 1) × (1 − percent/100), truncated to three
// decimals: 2.10 at 5 % gives 1 + 1.10 × 0.95 = 2.045, and 1.91 gives 1.8645, kept as 1.864.
TEST(Commission, NetOddsAreRoundedDown) {
    struct Case {
        double price, percent, net;
    } cases[] = {
        {2.10, 5, 2.045},     // exactly 2.045, though doubles make it 2.04499...
        {1.91, 5, 1.864},     // 1.8645
        {2.333, 5, 2.266},    // 2.26635
        {5.5, 2.5, 5.387},    // 5.3875
        {3.0, 2, 2.96},
        {1.01, 5, 1.009},     // 1.0095
        {1.9091, 0, 1.9091},  // no commission: the price as quoted, not rounded
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NetOdds(c.price, c.percent), c.net) << c.price << " at " << c.percent;
}

// Per the cases, a key absent from the table counts 5 % if it is matchbook or has an _ex_ part,
// and 0 otherwise; any table entry wins, even 0, as smarkets shows.
TEST(Commission, ExchangesCountFivePercentUnlessTheOperatorSaysOtherwise) {
    const CommissionTable given = {{"betfair_ex_uk", 2}, {"pinnacle", 1.5}, {"smarkets", 0}};
    struct Case {
        const char* key;
        double percent;
    } cases[] = {
        {"betfair_ex_eu", 5}, {"betfair_ex_au", 5}, {"matchbook", 5}, {"someone_ex_us", 5},
        {"betfair_ex_uk", 2}, {"pinnacle", 1.5},    {"smarkets", 0},  {"sbobet", 0},
        {"exchange", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CommissionPercent(c.key, given), c.percent) << c.key;
}

TEST(Commission, TheFeedProfitAndNoteUseTheNetPrice) {
    const Scanned s = ScanExchange(ScanOptions{});
    ASSERT_EQ(s.result.stats.opportunities, 1);
    EXPECT_EQ(FieldValue(s.record, keys::Odds1), "2.045");
    // Pinnacle has no default commission, so its quoted 2.02 passes through unchanged.
    EXPECT_EQ(FieldValue(s.record, keys::Odds2), "2.02");
    // 1 / (1/2.045 + 1/2.02) - 1 = 1.6212 %, where the quoted 2.10 would claim 2.9612 %.
    EXPECT_EQ(FieldValue(s.record, keys::Profit), "1.6212");
    EXPECT_EQ(FieldValue(s.record, keys::HandicapNote1), "主队获胜，交易所赔率 2.10，扣佣金 5% 后 2.045");
    EXPECT_EQ(FieldValue(s.record, keys::HandicapNote2), "客队获胜");
    // The status text quotes the net pair too, not the quoted 2.10.
    EXPECT_NE(s.result.texts.status.find("2.045 / 2.02"), std::string::npos);

    // Setting the exchange to 0 % gives back the quoted price, the 2.9612 % profit and a note
    // without the commission clause.
    ScanOptions none;
    none.commission["betfair_ex_uk"] = 0;
    const Scanned raw = ScanExchange(none);
    ASSERT_EQ(raw.result.stats.opportunities, 1);
    EXPECT_EQ(FieldValue(raw.record, keys::Odds1), "2.10");
    EXPECT_EQ(FieldValue(raw.record, keys::Profit), "2.9612");
    EXPECT_EQ(FieldValue(raw.record, keys::HandicapNote1), "主队获胜");

    // A table entry charges commission even on a non-exchange key; with both sides net, 1 /
    // (1/2.045 + 1/1.994) − 1 = 0.9589 %.
    ScanOptions both;
    both.commission["pinnacle"] = 2.5;
    const Scanned two = ScanExchange(both);
    ASSERT_EQ(two.result.stats.opportunities, 1);
    EXPECT_EQ(FieldValue(two.record, keys::Odds2), "1.994");  // 1 + 1.02 * 0.975 = 1.9945
    EXPECT_EQ(FieldValue(two.record, keys::HandicapNote2), "客队获胜，交易所赔率 2.02，扣佣金 2.5% 后 1.994");
    EXPECT_EQ(FieldValue(two.record, keys::Profit), "0.9589");
}

// The net profit of 1.6212 % passes a 1.62 minimum but not 1.63, and the quoted 2.9612 % passes
// 2.0 only when the exchange is set to 0.
TEST(Commission, TheMinimumProfitIsTestedOnTheNetPrices) {
    struct Case {
        double minProfit, exchangePercent;
        int found;
    } cases[] = {{2.0, 0, 1}, {2.0, 5, 0}, {1.62, 5, 1}, {1.63, 5, 0}};
    for (const Case& c : cases) {
        ScanOptions o;
        o.minProfitPercent = c.minProfit;
        o.commission["betfair_ex_uk"] = c.exchangePercent;
        EXPECT_EQ(ScanExchange(o).result.stats.opportunities, c.found) << c.minProfit << " " << c.exchangePercent;
    }
}

// Repeating --commission for one key keeps the last value. An empty key, an empty value, a missing
// '=', 100, a negative, nan or a trailing % are each rejected.
TEST(Commission, TheCommandLineSetsItPerKey) {
    std::vector<const char*> args = {"corvanta-scanner", "--odds", "d", "--commission", "betfair_ex_uk=2",
                                     "--commission", "pinnacle=0.5", "--commission", "pinnacle=1"};
    std::string error;
    const auto o = ParseOptions(static_cast<int>(args.size()), args.data(), error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scan.commission, (CommissionTable{{"betfair_ex_uk", 2}, {"pinnacle", 1}})) << "the last one counts";

    for (const char* bad : {"=5", "k=", "k5", "k=100", "k=-1", "k=nan", "k=5%"}) {
        std::vector<const char*> b = {"corvanta-scanner", "--odds", "d", "--commission", bad};
        EXPECT_FALSE(ParseOptions(static_cast<int>(b.size()), b.data(), error)) << bad;
    }
}
