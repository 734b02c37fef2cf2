// The provider's plan as a function of values and a clock handed in: the sports and queries, the
// budget over simulated hours, fair turns, the pace between requests, and each error's effect.
#include <gtest/gtest.h>

#include <map>

#include "provider_plan.h"
#include "timestamp.h"

using namespace std::chrono_literals;
using scanner::Call;
using scanner::CallResult;
using scanner::PlanOptions;
using scanner::ProviderPlan;
using scanner::Sport;
using scanner::TimePoint;

namespace {

// The parsed milliseconds become a TimePoint. The optional is dereferenced unchecked, so only
// valid texts are passed.
TimePoint At(const char* iso) { return TimePoint(std::chrono::milliseconds(*scanner::ParseTimestamp(iso))); }

std::vector<Sport> FiveSports() {
    // The fields are key, group, active and has_outrights. Five sports are active without
    // outrights; soccer_winner has outrights and cricket_test is inactive, so neither may be
    // chosen.
    return {{"soccer_epl", "Soccer", true, false},       {"soccer_spain_la_liga", "Soccer", true, false},
            {"basketball_nba", "Basketball", true, false}, {"tennis_atp", "Tennis", true, false},
            {"icehockey_nhl", "Ice Hockey", true, false},  {"soccer_winner", "Soccer", true, true},
            {"cricket_test", "Cricket", false, false}};
}

// A 200 answer to the sports call: remaining is reported while used and last stay 0.
CallResult GoodSports(long remaining, std::vector<Sport> sports = FiveSports()) {
    CallResult r;
    r.status = 200;
    r.remaining = remaining;
    r.used = 0;
    r.last = 0;
    r.sports = std::move(sports);
    return r;
}

// cost goes into last, the credits this one call took. Any non-200 answer gets a fixed message,
// which the expected log and fatal texts echo.
CallResult Odds(long status, long cost, long remaining, std::string code = "") {
    CallResult r;
    r.status = status;
    r.last = cost;
    r.remaining = remaining;
    r.error.code = std::move(code);
    r.error.message = status == 200 ? "" : "said the provider";
    return r;
}

// Drives a plan through simulated time, answering each call as `answer` says, and records
// every request.
struct Driver {
    explicit Driver(PlanOptions options, TimePoint start = At("2026-12-13T06:00:00Z"))
        : plan(std::move(options)), now(start) {}

    struct Request {
        TimePoint at;
        Call call;
        long cost = 0;
    };

    // Runs until `until`, answering every call 100 ms after it is made.
    template <class Answer>
    void RunUntil(TimePoint until, Answer answer) {
        while (now < until) {
            // Decide gives either a call to make now or a time to wake. A wait that does not move
            // past now would loop forever, hence the assertion.
            const ProviderPlan::Next next = plan.Decide(now);
            if (!next.call) {
                ASSERT_GT(next.wakeAt, now) << "a wait that does not move time on";
                now = next.wakeAt;
                continue;
            }
            const CallResult r = answer(*next.call);
            // Cost is recorded only for odds calls, taken from last, so the budget checks sum what
            // each odds call was charged.
            requests.push_back({now, *next.call, next.call->kind == Call::Kind::Odds ? r.last.value_or(0) : 0});
            // The answer arrives 100 ms after the call, and Record is given that later time, so
            // the next Decide starts from it.
            now += 100ms;
            const auto out = plan.Record(*next.call, r, now);
            for (const auto& line : out.log) log.push_back(line);
            if (out.fatal) fatal = out.fatal;
        }
    }

    // Returns the odds requests for one sport, or for all sports when the argument is empty.
    std::vector<Request> Odds(const std::string& sport = "") const {
        std::vector<Request> out;
        for (const auto& r : requests) {
            if (r.call.kind == Call::Kind::Odds && (sport.empty() || r.call.sport == sport)) out.push_back(r);
        }
        return out;
    }

    ProviderPlan plan;
    TimePoint now;
    std::vector<Request> requests;
    std::vector<std::string> log;
    std::optional<std::string> fatal;
};

// A wanted entry matches a key exactly or a group without regard to case ("ICE HOCKEY" matches
// "Ice Hockey"). The result keeps the list's order, not the wanted order. ParseSports drops an
// entry without a key, keeps the outrights one (2 of 3) for ChooseSports to reject, and refuses a
// non-array or truncated text.
TEST(ScannerProviderPlan, ChoosesActiveSportsWithoutOutrightsByKeyOrGroup) {
    struct Case {
        std::vector<std::string> wanted;
        std::vector<std::string> chosen;
    } cases[] = {
        {{}, {"soccer_epl", "soccer_spain_la_liga", "basketball_nba", "tennis_atp", "icehockey_nhl"}},
        {{"soccer"}, {"soccer_epl", "soccer_spain_la_liga"}},
        {{"ICE HOCKEY", "tennis_atp"}, {"tennis_atp", "icehockey_nhl"}},
        {{"cricket_test", "soccer_winner"}, {}},  // inactive, and outrights only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scanner::ChooseSports(FiveSports(), c.wanted), c.chosen) << c.wanted.size();
    }
    const auto parsed = scanner::ParseSports(
        R"([{"key":"soccer_epl","group":"Soccer","title":"EPL","active":true,"has_outrights":false},
            {"key":"golf_masters","group":"Golf","active":true,"has_outrights":true},{"group":"x"}])");
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ(scanner::ChooseSports(*parsed, {}), std::vector<std::string>{"soccer_epl"});
    EXPECT_FALSE(scanner::ParseSports(R"({"message":"x"})"));
    EXPECT_FALSE(scanner::ParseSports("[1,"));
}

TEST(ScannerProviderPlan, QueriesAndTheirEstimatedCost) {
    PlanOptions o;
    // With no bookmakers the query names regions. With bookmakers it names them instead of
    // regions, and the sport key is percent-encoded.
    EXPECT_EQ(scanner::OddsTarget(o, "soccer_epl"),
              "/v4/sports/soccer_epl/odds?regions=eu,uk&markets=h2h,spreads,totals"
              "&oddsFormat=decimal&dateFormat=iso&includeLinks=true");
    EXPECT_EQ(scanner::EstimateCost(o), 6);
    o.bookmakers = "pinnacle,sbobet";
    o.markets = "h2h";
    EXPECT_EQ(scanner::OddsTarget(o, "a/b?c&d"),
              "/v4/sports/a%2Fb%3Fc%26d/odds?bookmakers=pinnacle,sbobet&markets=h2h"
              "&oddsFormat=decimal&dateFormat=iso&includeLinks=true");
    struct Case {
        const char* markets;
        const char* regions;
        const char* bookmakers;
        long cost;
    } cases[] = {{"h2h", "eu", "", 1},          {"h2h,totals", "eu,uk,us", "", 6},
                 {"h2h,spreads", "", "a,b,c", 2}, {"h2h,spreads", "", "1,2,3,4,5,6,7,8,9,10,11", 4}};
    for (const Case& c : cases) {
        PlanOptions p;
        p.markets = c.markets;
        p.regions = c.regions;
        p.bookmakers = c.bookmakers;
        EXPECT_EQ(scanner::EstimateCost(p), c.cost) << c.markets << " " << c.regions << " " << c.bookmakers;
    }
}

TEST(ScannerProviderPlan, SanitisesWhatTheProviderSays) {
    // CR, LF, ESC and DEL each become a space. 500 bytes are cut to 200 plus "..." (203). An
    // invalid byte becomes "?". With a limit of 4, "ab" plus a three-byte character keeps "ab"
    // rather than splitting the character.
    EXPECT_EQ(scanner::Sanitise("bad\r\nkey\x1b[31m\x7f!"), "bad  key [31m !");
    EXPECT_EQ(scanner::Sanitise(std::string(500, 'a')).size(), 203u);
    EXPECT_EQ(scanner::Sanitise("\xe4\xb8\xad\xff"), "\xe4\xb8\xad?");
    EXPECT_EQ(scanner::Sanitise("ab\xe4\xb8\xad", 4), "ab...");  // never half a character

    // The message and error_code come from a JSON body and are sanitised, so the trailing newline
    // becomes a space. A body that is not JSON becomes the message as it is, with an empty code.
    const auto e = scanner::ParseProviderError(
        R"({"message":"API key is not valid\n","error_code":"INVALID_KEY","details_url":"x"})");
    EXPECT_EQ(e.message, "API key is not valid ");
    EXPECT_EQ(e.code, "INVALID_KEY");
    const auto html = scanner::ParseProviderError("<html>\n<h1>502 Bad Gateway</h1>");
    EXPECT_EQ(html.message, "<html> <h1>502 Bad Gateway</h1>");
    EXPECT_EQ(html.code, "");
}

TEST(ScannerProviderPlan, TheQuotaRenewsMonthly) {
    struct Case {
        const char* now;
        const char* resets;  // "" for the default
        const char* next;
    } cases[] = {
        {"2026-12-13T06:00:00Z", "", "2027-01-01T00:00:00Z"},
        {"2026-02-28T23:59:59Z", "", "2026-03-01T00:00:00Z"},
        {"2026-12-13T06:00:00Z", "2026-12-20T00:00:00Z", "2026-12-20T00:00:00Z"},
        {"2026-12-13T06:00:00Z", "2026-10-05T00:00:00Z", "2027-01-05T00:00:00Z"},
        {"2027-02-10T00:00:00Z", "2026-01-31T00:00:00Z", "2027-02-28T00:00:00Z"},
    };
    for (const Case& c : cases) {
        const std::optional<TimePoint> resets =
            c.resets[0] != '\0' ? std::optional<TimePoint>(At(c.resets)) : std::nullopt;
        EXPECT_EQ(scanner::NextReset(At(c.now), resets), At(c.next)) << c.now << " " << c.resets;
    }
}

// Three simulated hours at 600 credits an hour, 6 credits a call, with 429s and 503s mixed in:
// no sliding hour spends more than the budget, the budget is used, the sports take fair turns,
// and no two requests come within a second of each other.
TEST(ScannerProviderPlan, HoldsTheBudgetOverSimulatedHoursAndSharesItFairly) {
    PlanOptions o;
    o.creditsPerHour = 600;
    Driver d(o);
    const TimePoint start = d.now;
    long remaining = 100000;
    int oddsCalls = 0;
    // Every 13th odds call gets a 429 and every 17th a 503. Neither costs anything, so those turns
    // spend no credits.
    d.RunUntil(start + 3h, [&](const Call& call) {
        if (call.kind == Call::Kind::Sports) return GoodSports(remaining);
        ++oddsCalls;
        if (oddsCalls % 13 == 0) return Odds(429, 0, remaining, "EXCEEDED_FREQ_LIMIT");
        if (oddsCalls % 17 == 0) return Odds(503, 0, remaining);
        remaining -= 6;
        return Odds(200, 6, remaining);
    });
    ASSERT_FALSE(d.fatal);

    const auto odds = d.Odds();
    // For each odds call, costs are summed over the calls in (at - span, at], the window ending at
    // that call. The largest such sum is the most spent in any span.
    auto mostSpentWithin = [&](std::chrono::seconds span) {
        double most = 0;
        for (size_t i = 0; i < odds.size(); ++i) {
            double spent = 0;
            for (size_t j = 0; j <= i; ++j) {
                if (odds[j].at > odds[i].at - span) spent += static_cast<double>(odds[j].cost);
            }
            most = std::max(most, spent);
        }
        return most;
    };
    EXPECT_LE(mostSpentWithin(1h), 600);
    // 570 is 95 % of the 600-credit hour.
    EXPECT_GE(mostSpentWithin(1h), 570);  // the budget is spent, not hoarded
    EXPECT_LE(mostSpentWithin(10min), 150);  // and spread over the hour, not spent in a burst
    for (size_t i = 1; i < d.requests.size(); ++i) {
        EXPECT_GE(d.requests[i].at - d.requests[i - 1].at, 1s) << "request " << i;
    }
    std::map<std::string, int> perSport;
    std::map<std::string, TimePoint> last;
    for (const auto& r : odds) {
        // Each sport is polled at most every 10 s, and every request overall is at least 1 s after
        // the one before.
        if (last.count(r.call.sport)) {
            EXPECT_GE(r.at - last[r.call.sport], 10s) << r.call.sport;
        }
        last[r.call.sport] = r.at;
        ++perSport[r.call.sport];
    }
    ASSERT_EQ(perSport.size(), 5u);
    const auto [least, most] = std::minmax_element(
        perSport.begin(), perSport.end(), [](auto& a, auto& b) { return a.second < b.second; });
    // Over three hours the five sports must differ by no more than two odds calls.
    EXPECT_LE(most->second - least->second, 2) << least->first << " " << most->first;
    // The sports list is asked for at start and every hour.
    int sportsCalls = 0;
    for (const auto& r : d.requests) sportsCalls += r.call.kind == Call::Kind::Sports;
    // The sports calls come at the start, one hour in and two hours in; the run ends just before
    // the third hour.
    EXPECT_EQ(sportsCalls, 3);
}

TEST(ScannerProviderPlan, TheDefaultBudgetSpreadsWhatRemainsUntilTheReset) {
    PlanOptions o;
    // From 2026-12-21T00:00Z to the first of January: 264 hours.
    Driver d(o, At("2026-12-21T00:00:00Z"));
    // One second covers the first sports call, and its remaining credits set the hourly budget:
    // 26400 / 264 hours = 100.
    d.RunUntil(d.now + 1s, [](const Call&) { return GoodSports(26400); });
    ASSERT_TRUE(d.plan.CreditsPerHour());
    EXPECT_NEAR(*d.plan.CreditsPerHour(), 100, 0.01);

    o.quotaResets = At("2026-12-22T00:00:00Z");
    Driver given(o, At("2026-12-21T00:00:00Z"));
    // With a reset one day ahead: 2400 / 24 hours = 100.
    given.RunUntil(given.now + 1s, [](const Call&) { return GoodSports(2400); });
    EXPECT_NEAR(*given.plan.CreditsPerHour(), 100, 0.01);
}

TEST(ScannerProviderPlan, WarnsWhenTheBudgetPollsASportLessOftenThanPricesLast) {
    PlanOptions o;
    o.creditsPerHour = 360;  // 60 calls of 6 credits an hour among 5 sports: every 300 s each
    Driver d(o);
    d.RunUntil(d.now + 1s, [](const Call&) { return GoodSports(100000); });
    // The poll interval is sports * cost / credits * 3600 s: 5 * 6 / 360 * 3600 = 300 s. That is
    // past the 30 s max age, so a warning is logged once and shown in the notices.
    EXPECT_EQ(d.plan.PollInterval(), 300s);
    const auto warned = std::count_if(d.log.begin(), d.log.end(), [](const std::string& l) {
        return l.find("longer than --max-age 30 s") != std::string::npos;
    });
    EXPECT_EQ(warned, 1);
    const auto notices = d.plan.Notices(d.now);
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const std::string& l) {
        return l.starts_with("Warning: each sport is polled about every 300 s");
    }));

    o.creditsPerHour = 10800;
    Driver enough(o);
    enough.RunUntil(enough.now + 1s, [](const Call&) { return GoodSports(100000); });
    // 5 * 6 / 10800 * 3600 = 10 s, under the 30 s max age, so no notice warns.
    EXPECT_EQ(enough.plan.PollInterval(), 10s);
    for (const auto& l : enough.plan.Notices(enough.now)) EXPECT_FALSE(l.starts_with("Warning")) << l;
}

TEST(ScannerProviderPlan, ARateLimitHoldsEveryCallWithADoublingWait) {
    PlanOptions o;
    o.creditsPerHour = 100000;
    Driver d(o);
    // Every odds call gets a 429, so the hold applies to all calls, not to one sport.
    d.RunUntil(d.now + 4min, [](const Call& call) {
        return call.kind == Call::Kind::Sports ? GoodSports(100000)
                                               : Odds(429, 0, 100000, "EXCEEDED_FREQ_LIMIT");
    });
    std::vector<long long> gaps;
    // Gaps start at index 2, skipping the one from the sports call to the first odds call.
    // duration_cast truncates: a 2 s hold plus the 100 ms answer is read as 2, and 64 is capped at
    // 60.
    for (size_t i = 2; i < d.requests.size(); ++i) {
        gaps.push_back(std::chrono::duration_cast<std::chrono::seconds>(d.requests[i].at -
                                                                        d.requests[i - 1].at).count());
    }
    // Answered 100 ms after each call, then held 2, 4, 8 ... s, never more than a minute.
    const std::vector<long long> expected = {2, 4, 8, 16, 32, 60, 60};
    ASSERT_GE(gaps.size(), expected.size());
    EXPECT_EQ(std::vector<long long>(gaps.begin(), gaps.begin() + 7), expected);
}

TEST(ScannerProviderPlan, AFailingSportBacksOffAloneAndAWrongOneIsLeftOut) {
    PlanOptions o;
    o.creditsPerHour = 100000;
    o.sports = {"soccer", "tennis_atp"};
    // "soccer" brings in both soccer keys by group, and tennis_atp is wanted by key. Only
    // soccer_epl fails with a 503 and only tennis_atp with a 422.
    Driver d(o);
    d.RunUntil(d.now + 2min, [](const Call& call) {
        if (call.kind == Call::Kind::Sports) return GoodSports(100000);
        if (call.sport == "soccer_epl") return Odds(503, 0, 100000);
        if (call.sport == "tennis_atp") return Odds(422, 0, 100000, "INVALID_MARKET");
        return Odds(200, 6, 100000);
    });
    // The good sport keeps its pace; the 503 one comes back at a growing interval; the 422 one
    // is asked once and left out until the sports list is asked for again.
    EXPECT_GE(d.Odds("soccer_spain_la_liga").size(), 10u);
    const auto failing = d.Odds("soccer_epl");
    ASSERT_GE(failing.size(), 5u);
    // This gap, between the fourth and fifth soccer_epl calls, lies between 16 s and 17 s: the
    // grown wait plus the 100 ms answer.
    EXPECT_GE(failing[4].at - failing[3].at, 16s);
    EXPECT_LT(failing[4].at - failing[3].at, 17s);
    EXPECT_EQ(d.Odds("tennis_atp").size(), 1u);
    EXPECT_NE(std::find(d.log.begin(), d.log.end(),
                        "provider: tennis_atp left out until the next sports call: 422 "
                        "INVALID_MARKET: said the provider"),
              d.log.end());

    // Within the hour a new sports call comes, which lets tennis_atp back in.
    d.RunUntil(d.now + 1h, [](const Call& call) {
        return call.kind == Call::Kind::Sports ? GoodSports(100000) : Odds(200, 6, 100000);
    });
    EXPECT_GE(d.Odds("tennis_atp").size(), 2u);
}

TEST(ScannerProviderPlan, OutOfCreditsStopsOddsCallsUntilTheSportsCallSeesThemBack) {
    struct Case {
        const char* name;
        CallResult spent;  // the odds answer that ends the credits
    } cases[] = {
        {"401 OUT_OF_USAGE_CREDITS", Odds(401, 0, 0, "OUT_OF_USAGE_CREDITS")},
        {"fewer than a call costs", Odds(200, 6, 5)},
    };
    for (const Case& c : cases) {
        PlanOptions o;
        o.creditsPerHour = 100000;
        Driver d(o);
        long remaining = 1000;
        d.RunUntil(d.now + 1h, [&](const Call& call) {
            if (call.kind == Call::Kind::Sports) return GoodSports(remaining);
            // Every odds answer sets remaining to 5, so the sports calls made while stopped still
            // report too little.
            remaining = 5;  // the sports calls while stopped see nothing back at first
            return c.spent;
        });
        EXPECT_EQ(d.Odds().size(), 1u) << c.name;
        const auto stops = std::count_if(d.log.begin(), d.log.end(), [](const std::string& l) {
            return l.starts_with("provider: odds calls stopped");
        });
        EXPECT_EQ(stops, 1) << c.name;
        ASSERT_TRUE(d.plan.StoppedBecause()) << c.name;
        // Only the free sports call, every 10 minutes.
        std::vector<TimePoint> sports;
        for (const auto& r : d.requests) {
            if (r.call.kind == Call::Kind::Sports) sports.push_back(r.at);
        }
        ASSERT_GE(sports.size(), 6u) << c.name;
        // The window is [10 min, 10 min + 1 s), so stopped sports calls come every 10 minutes with
        // little drift.
        EXPECT_GE(sports[2] - sports[1], 10min) << c.name;
        EXPECT_LT(sports[2] - sports[1], 10min + 1s) << c.name;

        // With 50000 credits the next sports call, due within 11 minutes, resumes the odds calls
        // with a single log line.
        remaining = 50000;
        d.RunUntil(d.now + 11min, [&](const Call& call) {
            return call.kind == Call::Kind::Sports ? GoodSports(remaining) : Odds(200, 6, remaining);
        });
        EXPECT_FALSE(d.plan.StoppedBecause()) << c.name;
        EXPECT_GE(d.Odds().size(), 5u) << c.name;
        EXPECT_EQ(std::count_if(d.log.begin(), d.log.end(),
                                [](const std::string& l) {
                                    return l == "provider: odds calls resume: 50000 credits remain";
                                }),
                  1)
            << c.name;
    }
}

TEST(ScannerProviderPlan, ARefusedKeyIsFatalAtStartAndStopsOddsCallsLater) {
    // A refused key on the first call is fatal, with the provider's code and message in the text.
    // A 404 at start is fatal too.
    for (const char* code : {"INVALID_KEY", "MISSING_KEY", "DEACTIVATED_KEY"}) {
        Driver d(PlanOptions{});
        d.RunUntil(d.now + 1s, [&](const Call&) { return Odds(401, 0, 0, code); });
        ASSERT_TRUE(d.fatal) << code;
        EXPECT_EQ(*d.fatal, std::string("the provider refused the key: 401 ") + code + ": said the provider");
    }
    Driver wrongBase(PlanOptions{});
    wrongBase.RunUntil(wrongBase.now + 1s, [&](const Call&) { return Odds(404, 0, 0); });
    ASSERT_TRUE(wrongBase.fatal);
    EXPECT_NE(wrongBase.fatal->find("404"), std::string::npos);

    // Later, the key is refused mid-run: odds calls stop, nothing fatal.
    PlanOptions o;
    o.creditsPerHour = 100000;
    Driver d(o);
    int odds = 0;
    // The first sports call and two odds calls succeed, then every call is refused. The odds count
    // stays at 3, showing that no odds call follows the refusal. Odds calls stop with the key code
    // as the reason, and nothing is fatal.
    d.RunUntil(d.now + 30min, [&](const Call& call) {
        if (call.kind == Call::Kind::Sports) return odds == 0 ? GoodSports(1000) : Odds(401, 0, 0, "DEACTIVATED_KEY");
        return ++odds < 3 ? Odds(200, 6, 1000) : Odds(401, 0, 0, "DEACTIVATED_KEY");
    });
    EXPECT_FALSE(d.fatal);
    EXPECT_EQ(odds, 3);
    ASSERT_TRUE(d.plan.StoppedBecause());
    EXPECT_NE(d.plan.StoppedBecause()->find("DEACTIVATED_KEY"), std::string::npos);
}

TEST(ScannerProviderPlan, AFailedFirstSportsCallIsRetriedWithABackoff) {
    // timeout sets only failure, with no status, the way a call that got no answer reports.
    Driver d(PlanOptions{});
    CallResult timeout;
    timeout.failure = "Operation timed out";
    d.RunUntil(d.now + 10s, [&](const Call&) { return timeout; });
    ASSERT_EQ(d.requests.size(), 3u);
    // The backoff doubles from 2 s: requests at 0, 2.1 and 6.2 s, each gap including the 100 ms
    // answer. The next would come after 8 s more, past the 10 s run, so there are exactly three.
    EXPECT_EQ(d.requests[1].at - d.requests[0].at, 2100ms);
    EXPECT_EQ(d.requests[2].at - d.requests[1].at, 4100ms);
    EXPECT_FALSE(d.fatal);
    EXPECT_EQ(d.log[0], "provider: sports call failed: Operation timed out; again in 2 s");
}

}  // namespace
