// One match however each source spells it: sources that write the teams, the league and the
// start differently, or list the match the other way round, are joined; look-alike teams never
// are; the operator's aliases steer it; and a match keeps its identity while sources come and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "feed/record.h"
#include "scanner/aliases.h"
#include "scanner/match_identity.h"
#include "scanner/opportunities.h"
#include "scanner/pipeline.h"
#include "scanner/team_names.h"
#include "scanner/timestamp.h"
#include "scanner/vocabulary.h"
#include "snapshot_builder.h"
#include "text/extract.h"

using namespace scanner;
using namespace scanner_test;

namespace {

const Millis Now = *ParseTimestamp("2026-12-12T12:00:10Z");
constexpr Millis MaxAge = 30'000;
const std::string Updated = "2026-12-12T12:00:00Z";

// Names as UTF-8, as providers send them, whatever the compiler makes of plain literals.
std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

struct Listing {
    std::string sport, home, away, start;
};

// One source's events, one bookmaker's prices each: `homePrice` for its listed home team.
std::string Source(const std::string& book, const std::vector<Listing>& events, double homePrice, double awayPrice,
                   const std::string& extraMarkets = "") {
    std::vector<std::string> json;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Listing& e = events[i];
        std::string markets = H2h(homePrice, awayPrice, e.home, e.away);
        if (!extraMarkets.empty() && i + 1 == events.size()) markets += "," + extraMarkets;
        json.push_back(EventJson({{book, Updated, markets}}, book + "-" + std::to_string(i), e.start, e.home, e.away, e.sport));
    }
    return Array(json);
}

struct Scan {
    std::vector<std::shared_ptr<const Snapshot>> snapshots;
    std::vector<std::vector<std::uint16_t>> ids;
    std::map<std::string, std::uint16_t, std::less<>> bookIds;
    std::vector<SourceInput> inputs;
    ScanFindings found;

    Scan(const std::vector<std::string>& jsons, const Aliases* aliases = nullptr) {
        for (const std::string& j : jsons) {
            snapshots.push_back(ParseSnapshot(simdjson::padded_string(j), "t", [](std::string_view l) {
                ADD_FAILURE() << "unexpected log line: " << l;
            }));
            std::vector<std::uint16_t> map;
            for (const BookmakerRef& b : snapshots.back()->bookmakers)
                map.push_back(bookIds.try_emplace(std::string(b.key), bookIds.size()).first->second);
            ids.push_back(map);
        }
        for (std::size_t i = 0; i < snapshots.size(); ++i) inputs.push_back({snapshots[i].get(), &ids[i]});
        MatchRules rules;
        rules.aliases = aliases;
        FindOpportunities(inputs, Now, 0.5, 3, MaxAge, found, rules);
    }
    std::size_t MembersOf(std::uint32_t match) const {
        return static_cast<std::size_t>(std::count_if(found.members.begin(), found.members.end(),
                                                      [&](const MatchMember& m) { return m.match == match; }));
    }
};

// Five matches as one source writes them, and as another does: other league keys, club words,
// accents and short forms; one start ten minutes later; one listed the other way round.
const std::vector<Listing> FiveA = {
    {"soccer_epl", "Manchester United", "Chelsea", "2026-12-12T20:00:00Z"},
    {"soccer_germany_bundesliga", U8(u8"Bayern München"), "Borussia Dortmund", "2026-12-12T20:30:00Z"},
    {"soccer_france_ligue_one", "Paris Saint-Germain", "Olympique de Marseille", "2026-12-12T21:00:00Z"},
    {"basketball_nba", "Los Angeles Lakers", "Boston Celtics", "2026-12-13T01:00:00Z"},
    {"soccer_spain_la_liga", U8(u8"Atlético Madrid"), "Sevilla", "2026-12-12T21:30:00Z"},
};
const std::vector<Listing> FiveB = {
    {"soccer_england_premier_league", "Man Utd", "Chelsea FC", "2026-12-12T20:00:00Z"},
    {"soccer_bundesliga", "Bayern Munich", "BV Borussia Dortmund", "2026-12-12T20:30:00Z"},
    {"soccer_ligue1", "Paris SG", "Marseille", "2026-12-12T21:10:00Z"},
    {"basketball_nba_preseason", "LA Lakers", "Boston Celtics", "2026-12-13T01:00:00Z"},
    {"soccer_laliga", "Sevilla FC", "Atletico de Madrid", "2026-12-12T21:30:00Z"},
};

// The crosswise match's spread as each source lists it: Atlético -0.5 at 2.10 at pinnacle;
// sbobet lists Sevilla first, +0.5 at 2.10.
const std::string SpreadA = Spread(-0.5, 2.10, 0.5, 1.75, U8(u8"Atlético Madrid"), "Sevilla");
const std::string SpreadB = Spread(0.5, 2.10, -0.5, 1.75, "Sevilla FC", "Atletico de Madrid");

}  // namespace

TEST(CrossSource, FiveMatchesSpeltDifferentlyFindTheirArbitrages) {
    // Pinnacle pays 2.2 for each listed home team, sbobet 1.6; sbobet pays 2.2 for its away team.
    // Together that is 10 % on every match, but only with prices taken by team: on the match
    // sbobet lists the other way round, its 2.2 is for Atlético, the team pinnacle also pays
    // 2.2 for, and no pair pays there.
    Scan s({Source("pinnacle", FiveA, 2.2, 1.6, SpreadA), Source("sbobet", FiveB, 1.6, 2.2, SpreadB)});
    EXPECT_EQ(s.found.matches.size(), 5u);
    for (std::uint32_t m = 0; m < s.found.matches.size(); ++m) EXPECT_EQ(s.MembersOf(m), 2u) << m;

    std::vector<std::string> homes;
    for (const Opportunity& o : s.found.opportunities) {
        SCOPED_TRACE(std::string(o.a.event->home));
        EXPECT_NE(o.a.book, o.b.book);
        if (o.market == Market::H2h) {
            homes.emplace_back(o.a.event->home);
            EXPECT_NEAR(o.profit, ProfitPercent(2.2, 2.2), 1e-9);
        }
    }
    std::sort(homes.begin(), homes.end());
    const std::vector<std::string> want = {"Los Angeles Lakers", "Manchester United", "Paris Saint-Germain",
                                           U8(u8"Bayern München")};
    std::vector<std::string> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(homes, sorted);

    // The crosswise match pays on the spread: Atlético -0.5 at pinnacle, Sevilla +0.5 at sbobet,
    // whose own listing has Sevilla at home with +0.5.
    const auto spread = std::find_if(s.found.opportunities.begin(), s.found.opportunities.end(),
                                     [](const Opportunity& o) { return o.market == Market::Spreads; });
    ASSERT_NE(spread, s.found.opportunities.end());
    EXPECT_EQ(spread->line, -0.5);
    EXPECT_EQ(spread->a.price, 2.10);
    EXPECT_EQ(spread->b.price, 2.10);
    EXPECT_FALSE(spread->a.crosswise);
    EXPECT_TRUE(spread->b.crosswise);
    EXPECT_EQ(spread->b.event->home, "Sevilla FC");
    EXPECT_EQ(s.found.opportunities.size(), 5u);

    // Bayern München and Bayern Munich are alike, not equal, as are the acronyms PSG and LA
    // for their words: the operator is told of these three.
    std::vector<std::string> similar;
    for (const SimilarMerge& m : s.found.similar) similar.emplace_back(m.b->home);
    std::sort(similar.begin(), similar.end());
    EXPECT_EQ(similar, (std::vector<std::string>{"Bayern Munich", "LA Lakers", "Paris SG"}));
}

TEST(CrossSource, LookAlikeTeamsAreNeverOneMatch) {
    // Prices that would pay 10 % if the women's, youth and second teams were merged.
    const std::vector<Listing> a = {
        {"soccer_epl", "Arsenal", "Chelsea", "2026-12-12T20:00:00Z"},
        {"soccer_fifa_world_cup", "Brazil", "Argentina", "2026-12-12T20:00:00Z"},
        {"soccer_spain_la_liga", "Real Madrid", "Barcelona", "2026-12-12T20:00:00Z"},
    };
    const std::vector<Listing> b = {
        {"soccer_england", "Arsenal Women", "Chelsea Women", "2026-12-12T20:00:00Z"},
        {"soccer_international", "Brazil U20", "Argentina U20", "2026-12-12T20:00:00Z"},
        {"soccer_spain", "Real Madrid Castilla", U8(u8"Barcelona Atlètic"), "2026-12-12T20:00:00Z"},
    };
    Scan s({Source("pinnacle", a, 2.2, 1.6), Source("sbobet", b, 1.6, 2.2)});
    EXPECT_EQ(s.found.matches.size(), 6u);
    EXPECT_TRUE(s.found.opportunities.empty());
    EXPECT_TRUE(s.found.similar.empty());
}

TEST(CrossSource, OneSourceNeverJoinsItselfATieJoinsNothingAndNoChains) {
    const Listing at2045{"soccer_epl", "Arsenal", "Chelsea", "2026-12-12T20:45:00Z"};
    auto at = [](const char* start) { return Listing{"soccer_epl", "Arsenal FC", "Chelsea FC", start}; };
    // Two events of one source: the source knows them apart.
    EXPECT_EQ(Scan({Source("pinnacle", {at2045, at2045}, 2.2, 1.6)}).found.matches.size(), 2u);
    EXPECT_EQ(Scan({Source("pinnacle", {at2045, at2045}, 2.2, 1.6), Source("sbobet", {}, 1, 1)}).found.matches.size(), 2u);
    // The closer start of the other source wins; two equally close join nothing.
    {
        Scan s({Source("pinnacle", {at2045}, 2.2, 1.6), Source("sbobet", {at("2026-12-12T20:55:00Z"), at("2026-12-12T20:46:00Z")}, 1.6, 2.2)});
        ASSERT_EQ(s.found.matches.size(), 2u);
        ASSERT_EQ(s.found.opportunities.size(), 1u);
        EXPECT_EQ(s.found.opportunities[0].b.event->commence, *ParseTimestamp("2026-12-12T20:46:00Z"));
    }
    EXPECT_EQ(Scan({Source("pinnacle", {at2045}, 2.2, 1.6),
                    Source("sbobet", {at("2026-12-12T20:40:00Z"), at("2026-12-12T20:50:00Z")}, 1.6, 2.2)})
                  .found.matches.size(),
              3u);
    // Starts 12 minutes apart in turn: the first joins the second, the second the third, but the
    // first and third are 24 minutes apart, so the third stays a match of its own.
    Scan chain({Source("a", {at2045}, 2.2, 1.6), Source("b", {at("2026-12-12T20:57:00Z")}, 1.6, 2.2),
                Source("c", {at("2026-12-12T21:09:00Z")}, 1.6, 2.2)});
    EXPECT_EQ(chain.found.matches.size(), 2u);
    // Beyond the tolerance, never.
    EXPECT_EQ(Scan({Source("pinnacle", {at2045}, 2.2, 1.6), Source("sbobet", {at("2026-12-12T21:01:00Z")}, 1.6, 2.2)})
                  .found.matches.size(),
              2u);
}

TEST(CrossSource, AliasesJoinKeepApartAndLogTheLinesTheySkip) {
    std::vector<std::string> log;
    const Aliases aliases = ParseAliases(U8(u8"# the operator's aliases\n"
                                            u8"Wolves = Wolverhampton Wanderers\n"
                                            u8"Bayern München != Bayern Munich   # not the same, they say\n"
                                            u8"\n"
                                            u8"this line has no sign\n"
                                            u8" = Nobody\n"
                                            u8"Spurs = Tottenham Hotspur\r\n"),
                                         [&](std::string_view l) { log.emplace_back(l); });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("line 5"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("line 6"), std::string::npos) << log[1];

    const std::vector<Listing> a = {{"soccer_epl", "Wolves", "Spurs", "2026-12-12T20:00:00Z"},
                                    {"soccer_bundesliga", U8(u8"Bayern München"), "Hoffenheim", "2026-12-12T20:30:00Z"}};
    const std::vector<Listing> b = {{"soccer_epl", "Wolverhampton Wanderers", "Tottenham Hotspur", "2026-12-12T20:00:00Z"},
                                    {"soccer_bundesliga", "Bayern Munich", "TSG Hoffenheim", "2026-12-12T20:30:00Z"}};
    const std::string one = Source("pinnacle", a, 2.2, 1.6), two = Source("sbobet", b, 1.6, 2.2);
    {
        Scan without({one, two});
        EXPECT_EQ(without.found.matches.size(), 3u);  // Wolves is no spelling of Wolverhampton
        ASSERT_EQ(without.found.opportunities.size(), 1u);
        EXPECT_EQ(without.found.opportunities[0].a.event->home, U8(u8"Bayern München"));
    }
    Scan with({one, two}, &aliases);
    EXPECT_EQ(with.found.matches.size(), 3u);
    ASSERT_EQ(with.found.opportunities.size(), 1u);
    EXPECT_EQ(with.found.opportunities[0].a.event->home, "Wolves");
    EXPECT_TRUE(with.found.similar.empty());
}

TEST(CrossSource, MatchIdentityOutlivesASourceDroppingOutAndComingBack) {
    const std::string one = Source("pinnacle", {FiveA[1]}, 2.2, 1.6), two = Source("sbobet", {FiveB[1]}, 1.6, 2.2);
    NameBook names;
    MatchIdentities ids(5 * 60 * 1000);
    const auto identity = [&](const std::vector<std::string>& sources, MatchIdentities& with, Millis at) {
        Scan s(sources);
        EXPECT_EQ(s.found.matches.size(), 1u);
        with.BeginScan(s.found);
        const std::string id = with.Of(0, s.found, names, at);
        with.EndScan(at);
        return id;
    };
    const std::string both = identity({one, two}, ids, Now);
    EXPECT_EQ(identity({two}, ids, Now + 1000), both);
    EXPECT_EQ(identity({two, one}, ids, Now + 2000), both);
    // Another scanner that saw the same sources, in either order, agrees.
    MatchIdentities other(5 * 60 * 1000), third(5 * 60 * 1000);
    EXPECT_EQ(identity({two, one}, other, Now), both);
    EXPECT_EQ(identity({one, two}, third, Now), both);
    // Out of the feed longer than its memory, a match starts over from what it has.
    MatchIdentities brief(1000);
    identity({one, two}, brief, Now);
    brief.EndScan(Now + 5000);  // scans in which the match was not in the feed
    EXPECT_NE(identity({two}, brief, Now + 5001), both);

    // Two matches of one scan never share an identity, even with equal listings.
    Scan twice({Source("pinnacle", {FiveA[0], FiveA[0]}, 2.2, 1.6)});
    MatchIdentities fresh(1000);
    fresh.BeginScan(twice.found);
    EXPECT_NE(fresh.Of(0, twice.found, names, Now), fresh.Of(1, twice.found, names, Now));
}

TEST(CrossSource, EachSideReadsAsItsOwnSourceListsTheMatch) {
    std::vector<std::string> log;
    Scanner scanner(ScanOptions{}, [&](std::string_view l) { log.emplace_back(l); });
    const auto snap = [](const std::string& j) { return ParseSnapshot(simdjson::padded_string(j), "t", nullptr); };
    const TimePoint received{std::chrono::milliseconds(Now)};
    scanner.SetSource("a", snap(Source("pinnacle", {FiveA[4]}, 1.5, 1.5, SpreadA)), received);
    scanner.SetSource("b", snap(Source("sbobet", {FiveB[4]}, 1.5, 1.5, SpreadB)), received);
    const ScanResult r = scanner.Scan(received);
    ASSERT_EQ(r.stats.opportunities, 1);
    const Text rec = SplitFeed(r.texts.feed).at(0);
    // Side B is sbobet's home team, Sevilla, +0.5, in sbobet's own words and league.
    EXPECT_EQ(FieldValue(rec, keys::Teams2), "Sevilla FC v Atletico de Madrid");
    EXPECT_EQ(FieldValue(rec, keys::Handicap2), HandicapText(Market::Spreads, true, 0.5));
    EXPECT_EQ(FieldValue(rec, keys::HandicapNote2), HandicapNote(Market::Spreads, true, 0.5, "soccer_laliga"));
    EXPECT_EQ(FieldValue(rec, keys::Handicap1), HandicapText(Market::Spreads, true, -0.5));
    EXPECT_EQ(FieldValue(rec, keys::Odds1), "2.10");
    EXPECT_EQ(FieldValue(rec, keys::Odds2), "2.10");
    EXPECT_TRUE(log.empty());
}

TEST(CrossSource, AMatchJoinedBySimilarNamesIsLoggedOnceAndListedUntilAnAliasConfirmsIt) {
    std::vector<std::string> log;
    Scanner scanner(ScanOptions{}, [&](std::string_view l) { log.emplace_back(l); });
    const auto snap = [](const std::string& j) { return ParseSnapshot(simdjson::padded_string(j), "t", nullptr); };
    const TimePoint at{std::chrono::milliseconds(Now)};
    scanner.SetNotices({"credits: 100 left"});
    scanner.SetSource("a", snap(Source("pinnacle", {FiveA[1]}, 2.2, 1.6)), at);
    scanner.SetSource("b", snap(Source("sbobet", {FiveB[1]}, 1.6, 2.2)), at);
    const ScanResult first = scanner.Scan(at);
    scanner.Scan(at + std::chrono::seconds(2));
    EXPECT_EQ(first.stats.events, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Bayern Munich - BV Borussia Dortmund\" (b)"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find(U8(u8"\"Bayern München - Borussia Dortmund\" (a)")), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("2026-12-12 20:30 UTC"), std::string::npos) << log[0];
    const std::size_t credits = first.texts.status.find("100 left");
    const std::size_t merge = first.texts.status.find("joined by similar names");
    ASSERT_NE(credits, std::string::npos);
    ASSERT_NE(merge, std::string::npos);
    EXPECT_LT(credits, merge) << "the shell's lines first";

    scanner.SetAliases(ParseAliases(U8(u8"Bayern Munich = Bayern München"), nullptr));
    const ScanResult confirmed = scanner.Scan(at + std::chrono::seconds(4));
    EXPECT_EQ(confirmed.stats.events, 1);
    EXPECT_EQ(confirmed.texts.status.find("joined by similar names"), std::string::npos);
    scanner.SetAliases(ParseAliases(U8(u8"Bayern Munich != Bayern München"), nullptr));
    EXPECT_EQ(scanner.Scan(at + std::chrono::seconds(6)).stats.events, 2);
}

TEST(CrossSource, ACrosswiseSideLinksToItsOwnTeamsBetSlip) {
    // sbobet lists the match the other way round, with a bet slip on each outcome: the side that
    // backs Chelsea at sbobet must open Chelsea's slip, never Arsenal's.
    const std::string pinnacle = Array({EventJson({{"pinnacle", Updated, H2h(2.2, 1.6)}}, "p-1")});
    const std::string sbobet = Array({EventJson(
        {{"sbobet", Updated,
          R"({"key":"h2h","outcomes":[{"name":"Chelsea","price":2.2,"link":"https://s.example/slip/chelsea"},)"
          R"({"name":"Arsenal","price":1.6,"link":"https://s.example/slip/arsenal"}]})"}},
        "s-1", "2026-12-12T20:45:00Z", "Chelsea", "Arsenal")});
    for (const auto& order : {std::vector<std::string>{pinnacle, sbobet}, std::vector<std::string>{sbobet, pinnacle}}) {
        Scan s(order);
        ASSERT_EQ(s.found.opportunities.size(), 1u);
        const Opportunity& o = s.found.opportunities[0];
        const Side& atSbobet = o.a.event->id == "s-1" ? o.a : o.b;
        const Side& atPinnacle = o.a.event->id == "s-1" ? o.b : o.a;
        EXPECT_EQ(atSbobet.event->id, "s-1");
        EXPECT_EQ(atSbobet.price, 2.2);
        EXPECT_EQ(atSbobet.link, "https://s.example/slip/chelsea");
        EXPECT_EQ(atSbobet.linkLevel, LinkLevel::Outcome);
        EXPECT_EQ(atPinnacle.event->id, "p-1");
        EXPECT_EQ(atPinnacle.price, 2.2);
        EXPECT_TRUE(atPinnacle.link.empty());
    }
}
