// The simulator as the odds provider's API, through its handler (no sockets): what each call
// costs and the quota it counts down, the key, the error bodies, failures on cue, links at three
// levels, the exchange, and an answer the scanner reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api_handler.h"
#include "market.h"
#include "scanner/pipeline.h"

namespace {

using odds_sim::ApiHandler;
using odds_sim::ApiOptions;
using odds_sim::ApiReply;
using odds_sim::ApiRequest;

// The market, the fixture's handler and most requests below use this as now. A test moves past it
// only to reach a new quota period.
const std::time_t kStart = 1797076800;  // 2026-12-12 12:00:00 UTC

// With arbitrageRate at 0, the only opportunities come from the standing line, which the scanner
// test bounds at three. The later check that eu and uk hold nine bookmakers depends on this count.
odds_sim::SimOptions Options() {
    odds_sim::SimOptions o;
    o.bookmakers = 9;  // the ninth is the exchange
    o.arbitrageRate = 0;
    o.standingPercent = 20;
    return o;
}

// Matches the name exactly, case included, and returns the first match. It returns "(none)" rather
// than "" so that a missing header differs from an empty one in failure output.
std::string Header(const ApiReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers) {
        if (n == name) return v;
    }
    return "(none)";
}

// The error_code of a JSON error body, "" for a body that is not one.
std::string ErrorCode(const ApiReply& reply) {
    // Returns "" unless the body parses as JSON with a string error_code and a non-empty string
    // message. A gateway's HTML page and a cut-short body therefore both read as having no code.
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.parse(reply.body).get(doc)) return "";
    std::string_view code, message;
    if (doc["error_code"].get(code) || doc["message"].get(message) || message.empty()) return "";
    return std::string(code);
}

// Each test gets a fresh market and a handler built from key "k", 1000 credits, a period of 0 and
// no cues. The quota test sets that period to 3600.
class OddsSimApi : public testing::Test {
protected:
    // All calls share market_ and handler_, so credits spent by one call show in the headers of
    // the next.
    ApiReply Get(const std::string& path, std::map<std::string, std::string> query, std::time_t now = kStart) {
        return handler_.Handle({path, std::move(query)}, market_, now);
    }
    // emplace leaves an existing value in place, so a query that already carries apiKey keeps it.
    ApiReply Odds(const std::string& sport, std::map<std::string, std::string> query, std::time_t now = kStart) {
        query.emplace("apiKey", "k");
        return Get("/v4/sports/" + sport + "/odds", std::move(query), now);
    }
    // The sport of the first match, the one that carries the standing opportunity.
    std::string StandingSport() {
        for (const auto& s : odds_sim::Market::ListedSports()) {
            int markets = 0;
            odds_sim::OddsQuery q{s.key, {"eu", "uk"}, {}, {"spreads"}, true};
            if (market_.OddsJson(q, kStart, markets).find("\"id\":\"sim-1\"") != std::string::npos) return s.key;
        }
        return "";
    }

    odds_sim::Market market_{Options(), kStart};
    // The fields run key, credits, period, cues, the order every ApiOptions in this file uses.
    ApiHandler handler_{ApiOptions{"k", 1000, 0, {}}, kStart};
};

// Listing sports is free: last and used stay 0 and remaining stays at the full 1000. Every entry
// must carry all five fields with the right JSON types.
TEST_F(OddsSimApi, SportsListIsFreeAndShowsWhatIsInSeason) {
    const ApiReply listed = Get("/v4/sports", {{"apiKey", "k"}});
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(Header(listed, "x-requests-last"), "0");
    EXPECT_EQ(Header(listed, "x-requests-remaining"), "1000");
    EXPECT_EQ(Header(listed, "x-requests-used"), "0");
    simdjson::dom::parser parser;
    simdjson::dom::array sports;
    ASSERT_FALSE(parser.parse(listed.body).get(sports));
    int active = 0, outrights = 0;
    for (simdjson::dom::element s : sports) {
        bool isActive = false, hasOutrights = true;
        std::string_view key, group, title;
        ASSERT_FALSE(s["key"].get(key) || s["group"].get(group) || s["title"].get(title) ||
                     s["active"].get(isActive) || s["has_outrights"].get(hasOutrights));
        active += isActive;
        outrights += hasOutrights;
    }
    EXPECT_EQ(sports.size(), 9u);  // eight sports with matches, one of outrights only
    EXPECT_EQ(active, 9);
    EXPECT_EQ(outrights, 1);
    // The out-of-season sport only when every sport is asked for.
    EXPECT_NE(Get("/v4/sports/", {{"apiKey", "k"}, {"all", "true"}}).body.find("\"active\":false"), std::string::npos);
}

// The cost is the number of distinct markets times the number of distinct regions. When bookmakers
// are named, regions give way to one unit per started ten bookmakers. Eleven bookmakers on spreads
// give 2 × 1 = 2, and two bookmakers on h2h and totals give 1 × 2 = 2. An empty answer costs 0.
TEST_F(OddsSimApi, EachCallCostsMarketsInTheAnswerTimesRegionsOrTensOfBookmakers) {
    const std::string eleven = "bet365,dafabet,188bet,newbb,sbobet,pinnacle,meridianbet,harbourbet,"
                               "betfair_ex_eu,nobody,nobody2";
    const struct {
        std::string sport;
        std::map<std::string, std::string> query;
        int cost;
    } cases[] = {
        {"soccer_epl", {{"regions", "eu"}, {"markets", "h2h,spreads,totals"}}, 3},
        {"soccer_epl", {{"regions", "eu,uk"}, {"markets", "h2h,spreads,totals"}}, 6},
        {"soccer_epl", {{"regions", "uk,uk"}, {"markets", "h2h,h2h"}}, 1},  // repeats count once
        {"soccer_epl", {{"regions", "eu"}}, 1},                              // h2h when unsaid
        {"basketball_nba", {{"bookmakers", "bet365,pinnacle"}, {"markets", "h2h,totals"}}, 2},
        {"basketball_nba", {{"bookmakers", eleven}, {"markets", "spreads"}}, 2},
        {"icehockey_nhl", {{"regions", "us"}, {"markets", "h2h,spreads"}}, 0},  // nobody there
        {"soccer_fifa_world_cup_winner", {{"regions", "eu"}, {"markets", "outrights"}}, 0},
    };
    // used runs across the cases because they share one handler, so each case's used and remaining
    // headers depend on every case before it.
    long long used = 0;
    for (const auto& c : cases) {
        // std::map orders keys, so the trace shows the value of bookmakers, markets or regions,
        // whichever sorts first among the keys present.
        SCOPED_TRACE(c.sport + " " + c.query.begin()->second);
        const ApiReply r = Odds(c.sport, c.query);
        ASSERT_EQ(r.status, 200) << r.body;
        used += c.cost;
        EXPECT_EQ(Header(r, "x-requests-last"), std::to_string(c.cost));
        EXPECT_EQ(Header(r, "x-requests-used"), std::to_string(used));
        EXPECT_EQ(Header(r, "x-requests-remaining"), std::to_string(1000 - used));
        // A cost of 0 must come exactly with the empty array, and any positive cost with a
        // non-empty answer.
        EXPECT_EQ(r.body == "[]", c.cost == 0) << r.body.substr(0, 200);
    }
}

// With 8 credits, the first call costs 2 regions × 3 markets = 6 and leaves 2. The second wants 6
// more, is refused with 401 and is not charged. One full period later the credits return to 8, and
// the same call leaves 2 with used at 6.
TEST_F(OddsSimApi, SpentQuotaAnswersOutOfCreditsUntilItsPeriodStartsAfresh) {
    ApiHandler small{ApiOptions{"k", 8, 3600, {}}, kStart};
    // Every call asks the same 6-credit question; only the time changes.
    const auto odds = [&](std::time_t now) {
        return small.Handle({"/v4/sports/soccer_epl/odds", {{"apiKey", "k"}, {"regions", "eu,uk"},
                                                            {"markets", "h2h,spreads,totals"}}},
                            market_, now);
    };
    EXPECT_EQ(odds(kStart).status, 200);
    const ApiReply spent = odds(kStart + 10);  // 6 wanted, 2 left
    EXPECT_EQ(spent.status, 401);
    EXPECT_EQ(ErrorCode(spent), "OUT_OF_USAGE_CREDITS");
    EXPECT_EQ(Header(spent, "x-requests-last"), "0");
    EXPECT_EQ(Header(spent, "x-requests-remaining"), "2");
    // The summary must name both the status and the code.
    EXPECT_NE(spent.summary.find("401 OUT_OF_USAGE_CREDITS"), std::string::npos) << spent.summary;
    // The free sports call still answers, and tells when credits are back.
    const ApiReply sports = small.Handle({"/v4/sports", {{"apiKey", "k"}}}, market_, kStart + 20);
    EXPECT_EQ(sports.status, 200);
    EXPECT_EQ(Header(sports, "x-requests-remaining"), "2");
    // kStart + 3600 is exactly one period after the handler's start.
    const ApiReply back = odds(kStart + 3600);
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(Header(back, "x-requests-remaining"), "2");
    EXPECT_EQ(Header(back, "x-requests-used"), "6");
}

TEST_F(OddsSimApi, KeyAndOptionErrorsAnswerTheProvidersJsonBody) {
    const std::map<std::string, std::string> fine = {{"regions", "eu"}, {"markets", "h2h"}};
    // Starts from a valid eu/h2h query with the right key. A change with an empty value removes
    // that key, so a regions change of "" tests a missing region. The "empty key" case skips this
    // helper so that its empty apiKey is actually sent.
    const auto with = [&](std::map<std::string, std::string> changes) {
        std::map<std::string, std::string> q = fine;
        q["apiKey"] = "k";
        for (auto& [k, v] : changes) {
            if (v.empty()) q.erase(k);
            else q[k] = v;
        }
        return q;
    };
    const struct {
        const char* what;
        std::string path;
        std::map<std::string, std::string> query;
        int status;
        const char* code;
    } cases[] = {
        {"no key", "/v4/sports", {}, 401, "MISSING_KEY"},
        {"empty key", "/v4/sports", {{"apiKey", ""}}, 401, "MISSING_KEY"},
        {"wrong key", "/v4/sports/soccer_epl/odds", with({{"apiKey", "K"}}), 401, "INVALID_KEY"},
        {"no region", "/v4/sports/soccer_epl/odds", with({{"regions", ""}}), 422, "MISSING_REGION"},
        {"bad region", "/v4/sports/soccer_epl/odds", with({{"regions", "eu,mars"}}), 422, "INVALID_REGION"},
        {"bad market", "/v4/sports/soccer_epl/odds", with({{"markets", "h2h,corners"}}), 422, "INVALID_MARKET"},
        {"outrights of a match sport", "/v4/sports/soccer_epl/odds", with({{"markets", "outrights"}}), 422,
         "INVALID_MARKET"},
        {"american odds", "/v4/sports/soccer_epl/odds", with({{"oddsFormat", "american"}}), 422,
         "INVALID_ODDS_FORMAT"},
        {"unix dates", "/v4/sports/soccer_epl/odds", with({{"dateFormat", "unix"}}), 422, "INVALID_DATE_FORMAT"},
        {"unknown sport", "/v4/sports/curling_x/odds", with({}), 404, "UNKNOWN_SPORT"},
        {"unknown path", "/v4/sports/soccer_epl/scores", with({}), 404, "NOT_FOUND"},
        {"no sport", "/v4/sports//odds", with({}), 404, "NOT_FOUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ApiReply r = Get(c.path, c.query);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(ErrorCode(r), c.code) << r.body;
        // A refused request is never charged.
        EXPECT_EQ(Header(r, "x-requests-last"), "0");
        // The key must never appear in the summary, not even its parameter name.
        EXPECT_EQ(r.summary.find("apiKey"), std::string::npos);
    }
    // Used() is still 0 after all twelve refusals.
    EXPECT_EQ(handler_.Used(), 0);
}

// A cue is "which:what". Which is a request number, a range a-b, an open range a- (last -1), or
// else a sport key, including sports, with first and last 0. What is a status or a code, and each
// fills in the other where a pairing is known: 429 gives EXCEEDED_FREQ_LIMIT, while 502 has no
// code. "broken" keeps status 200. Request 0, reversed ranges, status 200, unknown codes and empty
// parts are rejected, each with an error text.
TEST(OddsSimCue, ReadsWhichAndWhat) {
    const struct {
        const char* text;
        bool ok;
        long first, last;
        const char* sport;
        int status;
        const char* code;
    } cases[] = {
        {"3:429", true, 3, 3, "", 429, "EXCEEDED_FREQ_LIMIT"},
        {"2-4:500", true, 2, 4, "", 500, "INTERNAL_ERROR"},
        {"5-:OUT_OF_USAGE_CREDITS", true, 5, -1, "", 401, "OUT_OF_USAGE_CREDITS"},
        {"sports:DEACTIVATED_KEY", true, 0, 0, "sports", 401, "DEACTIVATED_KEY"},
        {"basketball_nba:422", true, 0, 0, "basketball_nba", 422, "INVALID_MARKET"},
        {"1:502", true, 1, 1, "", 502, ""},
        {"7:broken", true, 7, 7, "", 200, "broken"},
        {"x-y:429", true, 0, 0, "x-y", 429, "EXCEEDED_FREQ_LIMIT"},
        {"3", false, 0, 0, "", 0, ""},
        {":429", false, 0, 0, "", 0, ""},
        {"3:", false, 0, 0, "", 0, ""},
        {"0:429", false, 0, 0, "", 0, ""},
        {"4-2:429", false, 0, 0, "", 0, ""},
        {"3:200", false, 0, 0, "", 0, ""},
        {"3:NO_SUCH_CODE", false, 0, 0, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        odds_sim::Cue cue;
        std::string error;
        ASSERT_EQ(odds_sim::ParseCue(c.text, cue, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(cue.first, c.first);
        EXPECT_EQ(cue.last, c.last);
        EXPECT_EQ(cue.sport, c.sport);
        EXPECT_EQ(cue.status, c.status);
        EXPECT_EQ(cue.code, c.code);
    }
}

// Request numbers count every call through this handler, including cued ones. Request 7 is
// therefore the one cut short. The sport cue fires on both NHL requests, not only once. The 4-5
// range hits a different sport on request 5.
TEST_F(OddsSimApi, CuesFailTheRequestsAskedForAndCostNothing) {
    ApiOptions options{"k", 1000, 0, {}};
    for (const char* text : {"2:429", "4-5:503", "icehockey_nhl:422", "sports:DEACTIVATED_KEY", "7:broken"}) {
        odds_sim::Cue cue;
        std::string error;
        ASSERT_TRUE(odds_sim::ParseCue(text, cue, error)) << error;
        options.cues.push_back(cue);
    }
    ApiHandler cued{options, kStart};
    const std::map<std::string, std::string> q = {{"apiKey", "k"}, {"regions", "eu"}, {"markets", "h2h"}};
    const struct {
        const char* path;
        int status;
        const char* code;  // "" for no JSON error body
        bool quotaHeaders;
    } expected[] = {
        {"/v4/sports/soccer_epl/odds", 200, "", true},
        {"/v4/sports/soccer_epl/odds", 429, "EXCEEDED_FREQ_LIMIT", true},
        {"/v4/sports/soccer_epl/odds", 200, "", true},
        {"/v4/sports/soccer_epl/odds", 503, "", false},  // a gateway's page: HTML, no quota
        {"/v4/sports/basketball_nba/odds", 503, "", false},
        {"/v4/sports/icehockey_nhl/odds", 422, "INVALID_MARKET", true},
        {"/v4/sports/soccer_epl/odds", 200, "", true},  // cut short
        {"/v4/sports", 401, "DEACTIVATED_KEY", true},
        {"/v4/sports/icehockey_nhl/odds", 422, "INVALID_MARKET", true},
    };
    long long used = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("request " + std::to_string(i + 1));
        const ApiReply r = cued.Handle({expected[i].path, q}, market_, kStart);
        EXPECT_EQ(r.status, expected[i].status);
        EXPECT_EQ(ErrorCode(r), expected[i].code) << r.body.substr(0, 200);
        EXPECT_EQ(r.headers.empty(), !expected[i].quotaHeaders);
        // Each answered request is one region × one market and adds 1. Cued failures add nothing,
        // though request 7, cut short, is charged.
        if (r.status == 200) used += 1;
        if (expected[i].quotaHeaders) {
            EXPECT_EQ(Header(r, "x-requests-used"), std::to_string(used));
        }
    }
    // The seventh answer stops half-way: not JSON that parses, though it was paid for.
    const ApiReply whole = Odds("soccer_epl", {{"regions", "eu"}, {"markets", "h2h"}});
    ApiHandler cutter{ApiOptions{"k", 1000, 0, {{1, 1, "", 200, "broken"}}}, kStart};
    const ApiReply cut = cutter.Handle({"/v4/sports/soccer_epl/odds", q}, market_, kStart);
    // Exactly half the full length, with integer division.
    EXPECT_EQ(cut.body.size(), whole.body.size() / 2);
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    EXPECT_TRUE(parser.parse(cut.body).get(doc));
    // The broken answer still costs the one credit its query is worth.
    EXPECT_EQ(Header(cut, "x-requests-last"), "1");
}

TEST_F(OddsSimApi, LinksAtThreeLevelsWhenAskedAndAnExchangeWithLayPrices) {
    const std::string sport = StandingSport();
    ASSERT_FALSE(sport.empty());
    const std::map<std::string, std::string> q = {
        {"regions", "eu,uk"}, {"markets", "h2h,spreads,totals"}, {"includeLinks", "true"}};
    const ApiReply linked = Odds(sport, q);
    ASSERT_EQ(linked.status, 200);
    std::map<std::string, std::string> bare = q;
    bare.erase("includeLinks");
    // Without includeLinks no link member appears anywhere in the body.
    EXPECT_EQ(Odds(sport, bare).body.find("\"link\""), std::string::npos);

    simdjson::dom::parser parser;
    simdjson::dom::array events;
    ASSERT_FALSE(parser.parse(linked.body).get(events));
    simdjson::dom::object standing;
    bool found = false;
    for (simdjson::dom::object e : events) {
        if (std::string_view(e["id"]) == "sim-1") {
            standing = e;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no match sim-1 in " << sport;
    // The link, present and null, or missing, at each level, per bookmaker.
    const auto linkAt = [](simdjson::dom::object o) -> std::string {
        simdjson::dom::element link;
        if (o["link"].get(link)) return "(missing)";
        if (link.is_null()) return "(null)";
        return std::string(std::string_view(link));
    };
    // Per bookmaker, the entries are the event link, then the spreads market link, then its first
    // outcome's link. A bookmaker without spreads has only the first.
    std::map<std::string, std::vector<std::string>> seen;  // bookmaker: event, spreads, its home outcome
    std::map<std::string, double> homePrice, awayPrice;
    std::set<std::string> marketsOfExchange;
    for (simdjson::dom::object b : standing["bookmakers"].get_array()) {
        const std::string key{std::string_view(b["key"])};
        seen[key].push_back(linkAt(b));
        for (simdjson::dom::object m : b["markets"].get_array()) {
            const std::string market{std::string_view(m["key"])};
            // The exchange's markets are gathered before the spreads filter, so h2h_lay is
            // recorded too.
            if (key == "betfair_ex_eu") marketsOfExchange.insert(market);
            if (market != "spreads") continue;
            seen[key].push_back(linkAt(m));
            simdjson::dom::array outcomes = m["outcomes"];
            seen[key].push_back(linkAt(outcomes.at(0)));
            homePrice[key] = double(outcomes.at(0)["price"]);
            awayPrice[key] = double(outcomes.at(1)["price"]);
        }
    }
    const std::string bet365 = "https://www.bet365.example";
    // One bookmaker links all three levels, one sends null at each, and one omits the member at
    // each. Others mix null and missing, so every fallback state shows up.
    EXPECT_EQ(seen["bet365"], (std::vector<std::string>{bet365 + "/event/sim-1", bet365 + "/event/sim-1/spreads",
                                                        bet365 + "/betslip?event=sim-1&market=spreads&pick=home"}));
    EXPECT_EQ(seen["sbobet"], (std::vector<std::string>{"(null)", "(null)", "(null)"}));
    EXPECT_EQ(seen["dafabet"], (std::vector<std::string>{"(missing)", "(missing)", "(missing)"}));
    EXPECT_EQ(seen["188bet"][1], "(null)");
    EXPECT_EQ(seen["pinnacle"][2], "(missing)");
    EXPECT_EQ(seen.size(), 9u);  // eu and uk hold every bookmaker
    EXPECT_EQ(marketsOfExchange, (std::set<std::string>{"h2h", "h2h_lay", "spreads", "totals"}));

    // The standing opportunity: Bet365's home side with the best away price of the others.
    double bestAway = 0;
    // bestAway is the maximum over every bookmaker's away price. A home price of 2.1 against an
    // away price of 2.2 would give 0.476 + 0.455 = 0.931, below 0.97.
    for (const auto& [key, price] : awayPrice) bestAway = std::max(bestAway, price);
    EXPECT_LT(1 / homePrice["bet365"] + 1 / bestAway, 0.97);
}

// Fetches every active match sport with links, parses each answer under its sport key, and
// registers it as its own source at kStart. One scan then covers all of them.
TEST_F(OddsSimApi, TheScannerReadsTheAnswersAndFindsTheStandingOpportunity) {
    std::vector<std::string> log;
    scanner::Log keep = [&](std::string_view line) { log.emplace_back(line); };
    scanner::Scanner scan(scanner::ScanOptions{}, keep);
    const scanner::TimePoint at = std::chrono::system_clock::from_time_t(kStart);
    int events = 0;
    for (const auto& sport : odds_sim::Market::ListedSports()) {
        // Outright-only and inactive sports are skipped, because the odds call would reject or
        // empty them.
        if (sport.hasOutrights || !sport.active) continue;
        const ApiReply r = Odds(sport.key, {{"regions", "eu,uk"}, {"markets", "h2h,spreads,totals"},
                                            {"oddsFormat", "decimal"}, {"dateFormat", "iso"},
                                            {"includeLinks", "true"}});
        ASSERT_EQ(r.status, 200);
        auto snapshot = scanner::ParseSnapshot(simdjson::padded_string(r.body), sport.key, keep);
        // On failure, the last log line shows why the parse returned nothing.
        ASSERT_TRUE(snapshot) << (log.empty() ? "" : log.back());
        scan.SetSource(sport.key, snapshot, at);
    }
    const scanner::ScanResult result = scan.Scan(at);
    events = result.stats.events;
    // Any log line, from parsing or scanning, fails the test.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(events, 200);
    // Up to three a line, all on the standing line: no lagging prices were asked for.
    EXPECT_GE(result.stats.opportunities, 1);
    EXPECT_LE(result.stats.opportunities, 3);
    // The feed must name the bookmaker whose home side makes the standing line.
    EXPECT_NE(result.texts.feed.find("Bet365"), std::string::npos);
}

}  // namespace
