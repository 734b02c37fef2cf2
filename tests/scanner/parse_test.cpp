// The snapshot parser: what it keeps from a good snapshot, and what it skips, with how many log
// lines, from a bad one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/pipeline.h"
#include "scanner/snapshot.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"

using namespace scanner;
using namespace scanner_test;

namespace {

// snapshot is null when the parser rejects the whole text. log holds every line the parser emitted
// during that one parse.
struct Parsed {
    std::shared_ptr<const Snapshot> snapshot;
    std::vector<std::string> log;
};

// Every parse uses the source name "src", which is why each log line must start with "odds src: ".
// The callback captures p by reference, so its lines are collected before p is returned.
// padded_string copies the text with the padding that simdjson requires.
Parsed Parse(const std::string& json) {
    Parsed p;
    p.snapshot = ParseSnapshot(simdjson::padded_string(json), "src", [&](std::string_view l) {
        p.log.emplace_back(l);
    });
    return p;
}

// The optional is dereferenced without a check, so this is used only with texts known to parse.
Millis At(const char* t) { return *ParseTimestamp(t); }

// Everything a snapshot holds, as one text to compare.
std::string Describe(const Snapshot& s) {
    // Quotes are read from each event's slice [firstQuote, firstQuote + quoteCount) of the
    // snapshot's shared quotes array, and the total count is added at the end. Two snapshots
    // therefore describe alike only when the bookmakers, links, events, quotes and quote count all
    // match.
    std::string d;
    for (const BookmakerRef& b : s.bookmakers) d += "book " + std::string(b.key) + "/" + std::string(b.title) + "\n";
    for (const std::string_view link : s.links) d += "link " + std::string(link) + "\n";
    for (const Event& e : s.events) {
        d += "event " + std::string(e.id) + " " + std::string(e.sportKey) + " " + std::string(e.home) +
             " v " + std::string(e.away) + " " + std::to_string(e.commence) + "\n";
        for (std::uint32_t i = e.firstQuote; i < e.firstQuote + e.quoteCount; ++i) {
            const Quote& q = s.quotes[i];
            d += "  quote " + std::to_string(static_cast<int>(q.market)) + " " + std::to_string(q.line) + " " +
                 std::to_string(q.priceA) + " " + std::to_string(q.priceB) + " book " +
                 std::to_string(q.bookmaker) + " links " + std::to_string(q.linkA) + "/" + std::to_string(q.linkB) + "\n";
        }
    }
    return d + "quotes " + std::to_string(s.quotes.size()) + "\n";
}

}  // namespace

TEST(ParseSnapshot, KeepsEveryTwoWayLineWithItsSides) {
    const std::string json = Array({EventJson({
        {"pinnacle", "2026-12-12T12:00:01Z",
         H2h(2.10, 3.40) + "," + Spread(-0.25, 1.95, 0.25, 1.92) + "," +
             R"({"key":"totals","last_update":"2026-12-12T12:00:05Z","outcomes":[)"
             R"({"name":"Under","price":1.98,"point":2.5},{"name":"Over","price":1.90,"point":2.5}]})",
         "https://example.com/ev-1"},
        // Outcomes in the other order and names in other case: still home and away.
        {"sbobet", "2026-12-12T12:00:02Z", H2h(3.3, 2.2, " chelsea", "ARSENAL ")},
    })});
    // The first bookmaker gives three markets with a link. The second gives only h2h, with the
    // outcomes reversed and the names padded and in other case.
    const Parsed p = Parse(json);
    ASSERT_TRUE(p.snapshot);
    EXPECT_TRUE(p.log.empty());
    const Snapshot& s = *p.snapshot;
    ASSERT_EQ(s.events.size(), 1u);
    const Event& e = s.events[0];
    EXPECT_EQ(e.id, "ev-1");
    EXPECT_EQ(e.sportKey, "soccer_epl");
    EXPECT_EQ(e.sportTitle, "English Premier League");
    EXPECT_EQ(e.home, "Arsenal");
    EXPECT_EQ(e.away, "Chelsea");
    EXPECT_EQ(e.commence, At("2026-12-12T20:45:00Z"));
    ASSERT_EQ(e.quoteCount, 4u);
    ASSERT_EQ(s.bookmakers.size(), 2u);
    EXPECT_EQ(s.bookmakers[0].key, "pinnacle");

    // priceA is the home side (Over for totals) and priceB the away side (Under), whatever order
    // the outcomes arrive in. For spreads, line is the home point. book is the bookmaker's index
    // in s.bookmakers, in the order the bookmakers were first seen.
    struct Want {
        Market market;
        double line, a, b;
        const char* updated;
        std::uint16_t book;
        bool link;
    };
    const Want want[] = {
        {Market::H2h, 0, 2.10, 3.40, "2026-12-12T12:00:01Z", 0, true},
        {Market::Spreads, -0.25, 1.95, 1.92, "2026-12-12T12:00:01Z", 0, true},
        {Market::Totals, 2.5, 1.90, 1.98, "2026-12-12T12:00:05Z", 0, true},  // the market's own time
        {Market::H2h, 0, 2.2, 3.3, "2026-12-12T12:00:02Z", 1, false},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const Quote& q = s.quotes[e.firstQuote + i];
        EXPECT_EQ(q.market, want[i].market);
        EXPECT_DOUBLE_EQ(q.line, want[i].line);
        EXPECT_DOUBLE_EQ(q.priceA, want[i].a);
        EXPECT_DOUBLE_EQ(q.priceB, want[i].b);
        EXPECT_EQ(q.updated, At(want[i].updated));
        EXPECT_EQ(q.bookmaker, want[i].book);
        // linkA and linkB are indices into s.links. A bookmaker without a link still points at an
        // entry, the empty string, rather than at no entry.
        EXPECT_EQ(s.links[q.linkA], want[i].link ? "https://example.com/ev-1" : "");
        EXPECT_EQ(s.links[q.linkB], want[i].link ? "https://example.com/ev-1" : "");
    }
}

// A released snapshot's memory serves the next parse: nothing of the old one may show through.
TEST(ParseSnapshot, ASnapshotBuiltInAReleasedOnesMemoryHoldsOnlyItsOwn) {
    // There are 300 events with two bookmakers and three quotes each, so the storage this parse
    // grows is far larger than the small snapshot needs.
    std::vector<std::string> big;
    for (int i = 0; i < 300; ++i) {
        big.push_back(EventJson({{"pinnacle", "2026-12-12T12:00:01Z", H2h(2.1, 3.4) + "," + Total(2.5, 1.9, 1.98),
                                  "https://example.com/big-" + std::to_string(i)},
                                 {"bet365", "2026-12-12T12:00:02Z", Spread(-0.5, 1.95, 0.5, 1.92)}},
                                "big-" + std::to_string(i), "2026-12-12T20:45:00Z", "Home " + std::to_string(i),
                                "Away " + std::to_string(i)));
    }
    const std::string small = Array({EventJson(
        {{"sbobet", "2026-12-12T12:00:03Z", H2h(2.5, 2.6, "Leeds", "Hull"), "https://example.com/small"}},
        "small", "2026-12-13T19:00:00Z", "Leeds", "Hull")});

    // The reference description is taken before any large parse has touched the storage.
    const std::string fresh = Describe(*Parse(small).snapshot);
    Parse(Array(big));  // parsed and released at once: its storage is kept for the next parse
    const Parsed again = Parse(small);
    ASSERT_TRUE(again.snapshot);
    // Equal descriptions and a single quote show that no event, bookmaker, link or quote of the
    // 300-event parse shows through in the reused storage.
    EXPECT_EQ(Describe(*again.snapshot), fresh);
    EXPECT_EQ(again.snapshot->quotes.size(), 1u);
}

TEST(ParseSnapshot, TakesOnlyLinesBothSidesOfWhichArePriced) {
    const std::string json = Array({EventJson({{"pinnacle", "2026-12-12T12:00:01Z",
        // Three-way h2h: not a two-way line.
        R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":2.5},{"name":"Chelsea","price":3.1},)"
        R"({"name":"Draw","price":3.2}]},)"
        // Two spread lines, one with its partner's point not negated.
        R"({"key":"spreads","outcomes":[{"name":"Arsenal","price":1.9,"point":-0.75},)"
        R"({"name":"Chelsea","price":1.9,"point":0.75},{"name":"Arsenal","price":2.0,"point":-1},)"
        R"({"name":"Chelsea","price":1.8,"point":1.5}]},)"
        // Totals with different points on the two sides.
        R"({"key":"totals","outcomes":[{"name":"Over","price":1.9,"point":2.5},)"
        R"({"name":"Under","price":1.9,"point":3}]},)"
        // A market the scan does not know.
        R"({"key":"outrights","outcomes":[{"name":"Arsenal","price":9}]})"}})});
    // Only the -0.75/+0.75 spread pair is kept. The three-way h2h, the -1/1.5 spread pair, the
    // totals at 2.5 and 3, and the unknown market are all dropped without a log line.
    const Parsed p = Parse(json);
    ASSERT_TRUE(p.snapshot);
    EXPECT_TRUE(p.log.empty());
    ASSERT_EQ(p.snapshot->quotes.size(), 1u);
    EXPECT_EQ(p.snapshot->quotes[0].market, Market::Spreads);
    EXPECT_DOUBLE_EQ(p.snapshot->quotes[0].line, -0.75);
}

// Each case: one snapshot text, whether the file is kept, how many events and quotes survive,
// and how many log lines it gives.
struct BadCase {
    // events and quotes are checked only when kept is true. logLines is checked whether or not the
    // snapshot is kept.
    const char* name;
    std::string json;
    bool kept;
    std::size_t events;
    std::size_t quotes;
    std::size_t logLines;
};

std::vector<BadCase> BadCases() {
    // good is a valid one-event snapshot entry used to show what survives beside a bad one.
    // withMarket puts one market text, good or bad, into an event whose single bookmaker offers
    // only that market.
    const std::string good = EventJson({{"pinnacle", "2026-12-12T12:00:01Z", H2h(2.1, 2.0)}}, "good");
    const auto withMarket = [](const std::string& market) {
        return EventJson({{"pinnacle", "2026-12-12T12:00:01Z", market}}, "bad");
    };
    // longText is 10 MiB of 'x'. It checks that neither a kept value nor a log line echoes a huge
    // input, since the line-size check caps each log line at 200 bytes.
    const std::string longText(10 * 1024 * 1024, 'x');
    std::string deep;
    // deep nests 100 arrays and tooDeep nests 5000. Inside an unknown field both must be skipped
    // with no log line and no loss of the event.
    for (int i = 0; i < 100; ++i) deep += "[";
    deep += "1";
    for (int i = 0; i < 100; ++i) deep += "]";
    std::string tooDeep;
    for (int i = 0; i < 5000; ++i) tooDeep += "[";
    for (int i = 0; i < 5000; ++i) tooDeep += "]";
    // As the table reads: a fault in the whole text (empty, truncated, not an array, trailing
    // text, invalid UTF-8) rejects the snapshot with one line. A bad event drops that event with
    // one line. A bad price, point or name drops only that line, so the "bad" event still counts
    // (2 events, 1 quote). In the last case, the good spread in the event survives while its two
    // bad markets give one line.
    return {
        {"empty array", "[]", true, 0, 0, 0},
        {"empty text", "", false, 0, 0, 1},
        {"truncated", Array({good, good}).substr(0, 150), false, 0, 0, 1},
        {"truncated after an event", Array({good}).substr(0, Array({good}).size() - 1), false, 0, 0, 1},
        {"not an array", good, false, 0, 0, 1},
        {"trailing garbage", Array({good}) + " {", false, 0, 0, 1},
        {"an event not an object", Array({"42", good}), true, 1, 1, 1},
        {"team not a text", Array({EventJson({}, "e", "2026-12-12T20:45:00Z", "\",\"home_team\":7,\"x\":\""), good}),
         true, 1, 1, 1},
        {"no home team", Array({R"({"id":"x","sport_key":"soccer_epl","away_team":"B","commence_time":"2026-12-12T20:45:00Z"})", good}),
         true, 1, 1, 1},
        {"id a number, title null: only names, the event stays",
         Array({R"({"id":17,"sport_title":null,)" + good.substr(good.find("\"sport_key\""))}), true, 1, 1, 0},
        {"bookmaker time bad, the market's own time stands in",
         Array({EventJson({{"pinnacle", "yesterday", R"({"key":"h2h","last_update":"2026-12-12T12:00:00Z","outcomes":[{"name":"Arsenal","price":2.1},{"name":"Chelsea","price":2}]})"}})}),
         true, 1, 1, 0},
        {"bad start time", Array({EventJson({}, "e", "12/12/2026 20:45"), good}), true, 1, 1, 1},
        {"price a text", Array({withMarket(R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":"2.1"},{"name":"Chelsea","price":2}]})"), good}),
         true, 2, 1, 1},
        {"price NaN", Array({withMarket(R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":NaN},{"name":"Chelsea","price":2}]})"), good}),
         true, 2, 1, 1},
        {"price zero", Array({withMarket(H2h(0, 2.0)), good}), true, 2, 1, 1},
        {"price negative", Array({withMarket(H2h(-2.5, 2.0)), good}), true, 2, 1, 1},
        {"price of one", Array({withMarket(H2h(1, 2.0)), good}), true, 2, 1, 1},
        {"price huge", Array({withMarket(R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":1e300},{"name":"Chelsea","price":2}]})"), good}),
         true, 2, 1, 1},
        {"price beyond double", Array({withMarket(R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":1e999},{"name":"Chelsea","price":2}]})"), good}),
         true, 2, 1, 1},
        {"integer beyond 64 bits", Array({withMarket(R"({"key":"h2h","outcomes":[{"name":"Arsenal","price":123456789012345678901234567890},{"name":"Chelsea","price":2}]})"), good}),
         true, 2, 1, 1},
        {"point missing", Array({withMarket(R"({"key":"totals","outcomes":[{"name":"Over","price":2.1},{"name":"Under","price":2,"point":2.5}]})"), good}),
         true, 2, 1, 1},
        {"h2h names not the teams", Array({withMarket(H2h(2.1, 2.0, "Arsenal", "Spurs")), good}), true, 2, 1, 1},
        {"no last_update anywhere", Array({EventJson({{"pinnacle", "", H2h(2.1, 2.0)}}).replace(EventJson({{"pinnacle", "", H2h(2.1, 2.0)}}).find(",\"last_update\":\"\""), 17, ""), good}),
         true, 2, 1, 1},
        {"10 MB team name", Array({EventJson({}, "e", "2026-12-12T20:45:00Z", longText), good}), true, 1, 1, 1},
        {"10 MB unknown field", Array({R"({"note":")" + longText + R"(",)" + good.substr(1)}), true, 1, 1, 0},
        {"nesting in an unknown field", Array({R"({"x":)" + deep + "," + good.substr(1)}), true, 1, 1, 0},
        {"deeper nesting in an unknown field", Array({R"({"x":)" + tooDeep + "," + good.substr(1)}), true, 1, 1, 0},
        {"team name not UTF-8", Array({EventJson({}, "e", "2026-12-12T20:45:00Z", "Ars\xC3\x28nal"), good}), false, 0, 0, 1},
        {"several markets bad in one event: one line",
         Array({withMarket(H2h(0, 2.0) + "," + Total(2.5, -1, 2) + "," + Spread(-1, 2.0, 1, 1.9))}), true, 1, 1, 1},
    };
}

TEST(ParseSnapshot, SkipsWhatIsBrokenWithOneLogLineEach) {
    // Each case runs in its own SCOPED_TRACE so a failure names the case. rfind with position 0 is
    // a prefix test.
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        const Parsed p = Parse(c.json);
        EXPECT_EQ(bool(p.snapshot), c.kept);
        if (p.snapshot) {
            EXPECT_EQ(p.snapshot->events.size(), c.events);
            EXPECT_EQ(p.snapshot->quotes.size(), c.quotes);
        }
        EXPECT_EQ(p.log.size(), c.logLines);
        for (const std::string& line : p.log) {
            EXPECT_EQ(line.rfind("odds src: ", 0), 0u) << line;
            EXPECT_LT(line.size(), 200u) << "a log line never carries a long input text";
        }
    }
}

TEST(ParseSnapshot, ManyBadEventsLogAFewLinesAndACount) {
    // Each event carries only an id, so every one of the 100 is faulty.
    std::vector<std::string> events(100, R"({"id":"x"})");
    const Parsed p = Parse(Array(events));
    ASSERT_TRUE(p.snapshot);
    // With 21 lines and a summary of 80 more, the first 100 - 80 = 20 faulty events get a line
    // each and the one summary line counts the rest.
    ASSERT_EQ(p.log.size(), 21u);
    EXPECT_EQ(p.log.back(), "odds src: 80 more events with faults");
}

// The result is milliseconds since the epoch with the offset removed: 04:45+08:00 and 15:45-05:00
// both equal 20:45Z, and .250 adds 250 ms. The refused texts lack a time or a zone, give month 13,
// trail text, have a dot with no digits, or use the compact form.
TEST(ParseTimestamp, ReadsUtcOffsetsAndFractions) {
    EXPECT_EQ(ParseTimestamp("1970-01-01T00:00:00Z"), 0);
    EXPECT_EQ(ParseTimestamp("2026-12-12T20:45:00Z"), 1797108300000);
    EXPECT_EQ(ParseTimestamp("2026-12-12T20:45:00.250Z"), 1797108300250);
    EXPECT_EQ(ParseTimestamp("2026-12-13T04:45:00+08:00"), 1797108300000);
    EXPECT_EQ(ParseTimestamp("2026-12-12T15:45:00-05:00"), 1797108300000);
    for (const char* bad : {"", "2026-12-12", "2026-12-12T20:45:00", "2026-13-12T20:45:00Z",
                            "2026-12-12T20:45:00Zx", "2026-12-12T20:45:00.Z", "20261212T204500Z"})
        EXPECT_FALSE(ParseTimestamp(bad)) << bad;
}
