// Links down to the bet: which of the bookmaker's, the market's and the outcome's links each side
// of a line gets, which addresses are refused, and the link names the feed hands out for them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "feed/record.h"
#include "scanner/pipeline.h"
#include "scanner/snapshot.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"

using namespace scanner;
using namespace scanner_test;

namespace {

// Parses the text under the source name "src" and turns every log line the parser emits into a
// test failure, so a case cannot pass while the parser quietly complains about it.
std::shared_ptr<const Snapshot> Parse(const std::string& json) {
    return ParseSnapshot(simdjson::padded_string(json), "src",
                         [](std::string_view l) { ADD_FAILURE() << "unexpected log line: " << l; });
}

// A JSON member, or nothing when the value is left out.
std::string Member(const char* name, const std::string& value) {
    // The comma comes first so the member can follow any earlier member. An empty value writes
    // nothing, which leaves the key out. The text null writes the key present with a JSON null, so
    // ("link", "null") gives ,"link":null.
    return value.empty() ? "" : std::string(",\"") + name + "\":" + value;
}

// One h2h market with a link at each of the three levels (a JSON value each, "" to leave it out).
std::string LinkedEvent(const std::string& bookLink, const std::string& marketLink, const std::string& homeLink,
                        const std::string& awayLink) {
    // Builds one event with one bookmaker and one h2h market, home at 2.1 and away at 1.9. Each
    // link member goes right after the fixed fields of its object, and the text goes to Array as
    // its single element.
    return Array({R"({"id":"e1","sport_key":"soccer_epl","commence_time":"2026-12-12T20:45:00Z",)"
                  R"("home_team":"Arsenal","away_team":"Chelsea","bookmakers":[{"key":"pinnacle",)"
                  R"("last_update":"2026-12-12T12:00:00Z")" +
                  Member("link", bookLink) + R"(,"markets":[{"key":"h2h")" + Member("link", marketLink) +
                  R"(,"outcomes":[{"name":"Arsenal","price":2.1)" + Member("link", homeLink) +
                  R"(},{"name":"Chelsea","price":1.9)" + Member("link", awayLink) + "}]}]}]}"});
}

// The value ParseTimestamp returns is dereferenced directly and read as milliseconds, so callers
// pass only the fixed, well-formed times written in these tests.
TimePoint At(const char* t) { return TimePoint(std::chrono::milliseconds(*ParseTimestamp(t))); }

}  // namespace

// Each case sets the bookmaker, market and two outcome links, then checks what each side ends up
// with. The expectations follow one order: the side's own outcome link if usable, else the
// market's, else the bookmaker's, else none. In the second case the away outcome is null, so side
// B drops to the market address with LinkLevel::Market.
TEST(Links, EachSideTakesTheMostSpecificUsableLink) {
    // The addresses keep their JSON quotes because LinkedEvent splices values in as they stand.
    // Texts such as "null", "7" or "{}" in the cases below are likewise raw JSON.
    const std::string book = R"("https://b.example/ev")", market = R"("https://m.example/h2h")";
    const std::string home = R"("https://o.example/slip?sel=1")", away = R"("https://o.example/slip?sel=2")";
    // wantA and wantB are the expected entries of the snapshot's link table, with "" where no
    // level gave a usable link. levelA and levelB name the level that supplied each one.
    struct Case {
        const char* name;
        std::string bookLink, marketLink, homeLink, awayLink;
        std::string wantA, wantB;
        LinkLevel levelA, levelB;
    } cases[] = {
        {"all three levels: the slips", book, market, home, away, "https://o.example/slip?sel=1",
         "https://o.example/slip?sel=2", LinkLevel::Outcome, LinkLevel::Outcome},
        {"one outcome without: the market", book, market, home, "null", "https://o.example/slip?sel=1",
         "https://m.example/h2h", LinkLevel::Outcome, LinkLevel::Market},
        {"market null, outcomes missing: the bookmaker", book, "null", "", "", "https://b.example/ev",
         "https://b.example/ev", LinkLevel::Bookmaker, LinkLevel::Bookmaker},
        {"none at all", "", "", "", "", "", "", LinkLevel::None, LinkLevel::None},
        {"scheme in capitals", "", "", R"("HTTPS://O.Example:8443/s")", "", "HTTPS://O.Example:8443/s", "",
         LinkLevel::Outcome, LinkLevel::None},
        {"not http: the next level", book, "\"javascript:alert(1)\"", R"("ftp://o.example/x")",
         R"("mailto:x@o.example")", "https://b.example/ev", "https://b.example/ev", LinkLevel::Bookmaker,
         LinkLevel::Bookmaker},
        {"no host, a user part, a blank in the host", R"("https://")", R"("https://user@m.example/")",
         R"("https:///slip")", R"("https://o example/slip")", "", "", LinkLevel::None, LinkLevel::None},
        {"a backslash or a control byte anywhere", book, R"("https://m.example/a\\b")",
         R"("https://o.example/\u0007")", "", "https://b.example/ev", "https://b.example/ev",
         LinkLevel::Bookmaker, LinkLevel::Bookmaker},
        {"a control byte far into a long address", "", "",
         R"("https://o.example/betslip?event=abcdefgh&market=spreads\u0001&sel=Arsenal")",
         R"("https://o.example/betslip?event=abcdefgh&market=spreads&sel=Chelsea+FC+London")", "",
         "https://o.example/betslip?event=abcdefgh&market=spreads&sel=Chelsea+FC+London", LinkLevel::None,
         LinkLevel::Outcome},
        {"not a text", book, "7", "{}", "[1]", "https://b.example/ev", "https://b.example/ev",
         LinkLevel::Bookmaker, LinkLevel::Bookmaker},
        {"too long", book, "", "\"https://o.example/" + std::string(3000, 'x') + "\"", "", "https://b.example/ev",
         "https://b.example/ev", LinkLevel::Bookmaker, LinkLevel::Bookmaker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parse already fails on any log line, so a bad link must be dropped silently and never
        // reported.
        const auto s = Parse(LinkedEvent(c.bookLink, c.marketLink, c.homeLink, c.awayLink));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->quotes.size(), 1u) << "a bad link never costs the price";
        const Quote& q = s->quotes[0];
        // A priceA of 2.1 shows that side A is the home outcome, so linkA and levelA belong to the
        // outcome built from homeLink.
        EXPECT_DOUBLE_EQ(q.priceA, 2.1);
        // linkA and linkB are indices into s->links, not texts. In the "none at all" case the
        // entry they select holds an empty text.
        EXPECT_EQ(s->links[q.linkA], c.wantA);
        EXPECT_EQ(s->links[q.linkB], c.wantB);
        EXPECT_EQ(q.levelA, c.levelA);
        EXPECT_EQ(q.levelB, c.levelB);
    }
}

// The exchange sends both h2h and h2h_lay. Only its back prices may become a quote.
TEST(Links, LayMarketsAreNotPrices) {
    // A lay price is what the bettor pays out if the side wins, not a price they are paid: the
    // lay 3.0 on Chelsea against pinnacle's 1.8 on Arsenal would look like an 11 % opportunity.
    const std::string json = Array({EventJson({{"betfair_ex_uk", "2026-12-12T12:00:00Z",
                                                H2h(2.0, 1.95) + R"(,{"key":"h2h_lay","outcomes":[)"
                                                                 R"({"name":"Arsenal","price":1.5},)"
                                                                 R"({"name":"Chelsea","price":3.0}]})"},
                                               {"pinnacle", "2026-12-12T12:00:00Z", H2h(1.8, 1.9)}})});
    const auto s = Parse(json);
    ASSERT_TRUE(s);
    // Two quotes, one per bookmaker: the lay market adds none and does not replace the exchange's
    // back prices.
    ASSERT_EQ(s->quotes.size(), 2u);
    EXPECT_DOUBLE_EQ(s->quotes[0].priceA, 2.0);
    EXPECT_DOUBLE_EQ(s->quotes[0].priceB, 1.95);
    // The scanner's log discards its lines, and the scan runs one second after the source's time.
    Scanner scanner(ScanOptions{}, [](std::string_view) {});
    scanner.SetSource("one", s, At("2026-12-12T12:00:00Z"));
    // With back prices only, the best home price is 2.0 and the best away price is 1.95. That
    // gives 1/2.0 + 1/1.95 ≈ 0.5 + 0.513 = 1.013, above 1, so there is no opportunity.
    EXPECT_EQ(scanner.Scan(At("2026-12-12T12:00:01Z")).stats.opportunities, 0);
}

// Three opportunities are expected. The spread pairs the first bookmaker's home 2.1 with the
// second's away 2.05, about 0.476 + 0.488 = 0.964. The totals pair the second's over 2.05 with the
// first's under 2.1, the same sum. The h2h pairs 2.2 with 2.2, about 0.909.
TEST(Links, TwoBetsAtOneBookmakerNeverShareAName) {
    // pinnacle is side A of the spread and side B of the totals, each with its own slip; sbobet
    // gives only its event page, so both of its sides share one name; bet365 gives nothing.
    const std::string spreads =
        R"({"key":"spreads","link":"https://p.example/ev/spreads","outcomes":[)"
        R"({"name":"Arsenal","price":2.1,"point":-0.5,"link":"https://p.example/slip/home-0.5"},)"
        R"({"name":"Chelsea","price":1.7,"point":0.5,"link":"https://p.example/slip/away+0.5"}]})";
    const std::string totals =
        R"({"key":"totals","link":"https://p.example/ev/totals","outcomes":[)"
        R"({"name":"Over","price":1.7,"point":2.5},{"name":"Under","price":2.1,"point":2.5}]})";
    const std::string json = Array({EventJson(
        {{"pinnacle", "2026-12-12T12:00:00Z", spreads + "," + totals, "https://p.example/ev"},
         {"sbobet", "2026-12-12T12:00:00Z", Spread(-0.5, 1.7, 0.5, 2.05) + "," + Total(2.5, 2.05, 1.7),
          "https://s.example/ev"},
         {"bet365", "2026-12-12T12:00:00Z", H2h(2.2, 1.5)},
         {"dafabet", "2026-12-12T12:00:00Z", H2h(1.5, 2.2)}})});
    Scanner scanner(ScanOptions{}, [](std::string_view) {});
    scanner.SetSource("one", Parse(json), At("2026-12-12T12:00:00Z"));
    const ScanResult r = scanner.Scan(At("2026-12-12T12:00:01Z"));
    ASSERT_EQ(r.stats.opportunities, 3);

    // Each record fills one entry per side. The key joins the handicap label and the bookmaker
    // name as the feed writes them, so one bookmaker on two lines gives two keys.
    std::map<std::string, std::string> linkOf;  // handicap and bookmaker -> link name
    for (const Text& rec : SplitFeed(r.texts.feed)) {
        linkOf[FieldValue(rec, keys::Handicap1) + " " + FieldValue(rec, keys::Bookmaker1)] =
            FieldValue(rec, keys::FirstLink);
        linkOf[FieldValue(rec, keys::Handicap2) + " " + FieldValue(rec, keys::Bookmaker2)] =
            FieldValue(rec, keys::SecondLink);
    }
    // at throws when the feed has no record for that side, and an uncaught throw fails the test.
    const std::string spreadA = linkOf.at("主 -0.5 Pinnacle"), totalB = linkOf.at("小 2.5 Pinnacle");
    EXPECT_NE(spreadA, totalB);
    EXPECT_EQ(LinkAddress(r.texts.linkMap, spreadA), "https://p.example/slip/home-0.5");
    // The totals outcomes carry no link, so this side falls back to the market's address rather
    // than the spread's slip.
    EXPECT_EQ(LinkAddress(r.texts.linkMap, totalB), "https://p.example/ev/totals");
    EXPECT_EQ(linkOf.at("客 +0.5 Sbobet"), linkOf.at("大 2.5 Sbobet")) << "one event page, one name";
    EXPECT_EQ(LinkAddress(r.texts.linkMap, linkOf.at("大 2.5 Sbobet")), "https://s.example/ev");
    // A bookmaker that sent no links at all still gets a name. Its address is one the feed never
    // carried.
    EXPECT_EQ(LinkAddress(r.texts.linkMap, linkOf.at("主胜 Bet365")), "https://www.bet365.com");
    // Six sides map to five names. The first bookmaker's two sides stay apart, the second
    // bookmaker's two share one name, and each h2h bookmaker has its own.
    std::set<std::string> names;
    for (const auto& [what, name] : linkOf) names.insert(name);
    EXPECT_EQ(names.size(), 5u);
}
