// The provider's API as a source, against a scripted provider: the calls it makes and their
// queries, each sport's answer handed on as a source of its own, the key masked in everything
// said, the provider's errors and an oversized answer, and a prompt stop.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "provider_source.h"
#include "scanner/snapshot.h"
#include "scripted_provider.h"
#include "snapshot_builder.h"

using namespace std::chrono_literals;
using namespace scanner_test;

namespace {

// Every log line, notice and refusal is checked for this text, so it must be distinctive enough
// that no masked message contains it by chance.
const std::string kKey = "k3y-7f3a9";

// The first test chooses "soccer" and expects exactly three calls: the sports list, soccer_epl and
// soccer_fa_cup. So the outright sport and the tennis sport are never polled there.
const char kSports[] =
    R"([{"key":"soccer_epl","group":"Soccer","active":true,"has_outrights":false},
        {"key":"soccer_fa_cup","group":"Soccer","active":true,"has_outrights":false},
        {"key":"soccer_winner","group":"Soccer","active":true,"has_outrights":true},
        {"key":"tennis_atp","group":"Tennis","active":true,"has_outrights":false}])";

// Used is derived as 5000 minus remaining; remaining 4994 gives used 6, the "6 used" in the first
// test's notice. Last is what that one call cost.
Reply Quota(int status, std::string body, long remaining, long last) {
    return Reply{status,
                 {{"x-requests-remaining", std::to_string(remaining)},
                  {"x-requests-used", std::to_string(5000 - remaining)},
                  {"x-requests-last", std::to_string(last)}},
                 std::move(body)};
}

// One event with a single bookmaker's two-way price; the tests only read back its id.
std::string OneEvent(const std::string& id) {
    return Array({EventJson({{"pinnacle", "2026-12-12T12:00:00Z", H2h(2.1, 1.9)}}, id)});
}

// Each callback runs under mutex and notifies changed, so WaitFor can block on any predicate over
// these fields.
struct Collected {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, std::vector<std::string>> events;  // source → event ids of each answer
    std::vector<std::string> gone;
    // Holds only the latest refusal; nullopt means none arrived.
    std::optional<std::string> refused;
    std::vector<std::string> log;

    // The snapshot callback keeps only the event ids of each answer, appended under the source
    // name, so repeated answers for one source pile up in order.
    scanner::ProviderEvents Events() {
        scanner::ProviderEvents e;
        e.snapshot = [this](const std::string& source, std::shared_ptr<const scanner::Snapshot> s) {
            std::lock_guard lock(mutex);
            for (const auto& ev : s->events) events[source].emplace_back(ev.id);
            changed.notify_all();
        };
        e.gone = [this](const std::string& source) {
            std::lock_guard lock(mutex);
            gone.push_back(source);
            changed.notify_all();
        };
        e.refused = [this](const std::string& message) {
            std::lock_guard lock(mutex);
            refused = message;
            changed.notify_all();
        };
        return e;
    }
    scanner::Log Logger() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex);
            log.emplace_back(line);
            changed.notify_all();
        };
    }
    // The predicate runs with mutex held, so it may read the fields and call Logged directly. The
    // result is false when limit passes first.
    template <class Condition>
    bool WaitFor(Condition done, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return done(); });
    }
    // Takes no lock of its own; it relies on WaitFor's lock, or on being called when no callback
    // can run.
    bool Logged(const std::string& text) {
        for (const auto& line : log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

scanner::ProviderOptions Options(const std::string& base, std::vector<std::string> sports = {}) {
    scanner::ProviderOptions o;
    o.base = base;
    o.key = kKey;
    o.plan.sports = std::move(sports);
    // A budget this large keeps credits from limiting calls; the first test's notice quotes it as
    // "of 100000 allowed".
    o.plan.creditsPerHour = 100000;
    o.plan.minGap = 20ms;  // the provider's one request a second is the plan's to test
    // With a 60 s interval only one round of calls falls within the first test, which its count of
    // three targets relies on.
    o.plan.minInterval = 60s;
    return o;
}

TEST(ScannerProviderSource, PollsTheChosenSportsAndHandsOnEachAsASource) {
    // The sports list and soccer_epl succeed; every other sport gets a 422 whose message quotes
    // the key followed by a control character.
    ScriptedProvider provider([](const std::string& target) {
        if (target.starts_with("/v4/sports?")) return Quota(200, kSports, 5000, 0);
        if (target.starts_with("/v4/sports/soccer_epl/odds?")) return Quota(200, OneEvent("epl-1"), 4994, 6);
        // The provider quotes the key back: it must not reach the log.
        return Quota(422, R"({"message":"Markets not supported for key )" + kKey +
                              R"(\u0007","error_code":"INVALID_MARKET"})",
                     4994, 0);
    });
    Collected c;
    {
        scanner::ProviderSource source(Options(provider.Base(), {"soccer"}), c.Events(), c.Logger());
        // Waits for both the epl answer and fa_cup's exclusion. On timeout, the number of calls
        // made is printed.
        ASSERT_TRUE(c.WaitFor([&] { return c.events.count("api:soccer_epl") && c.Logged("soccer_fa_cup left out"); }))
            << provider.Targets().size();
        EXPECT_EQ(source.CreditsRemaining(), 4994);
        const auto notices = source.Notices();
        ASSERT_FALSE(notices.empty());
        // 4994 remaining comes from the latest reply, 6 used is 5000 minus 4994, and 6 spent is
        // the sum of x-requests-last over the calls: 0 for sports, 6 for epl and 0 for fa_cup.
        EXPECT_EQ(notices[0], "Provider credits: 4994 remaining, 6 used; 6 spent in the last hour of 100000 allowed");
        for (const auto& line : notices) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
    // Read once the source's scope has ended.
    EXPECT_EQ(c.events["api:soccer_epl"], std::vector<std::string>{"epl-1"});
    // Only soccer_epl became a source, since fa_cup was refused and the other two sports were
    // never asked for.
    EXPECT_EQ(c.events.size(), 1u);
    const auto targets = provider.Targets();
    ASSERT_EQ(targets.size(), 3u);
    // The key is the last query parameter in both calls.
    EXPECT_EQ(targets[0], "/v4/sports?apiKey=" + kKey);
    EXPECT_EQ(targets[1], "/v4/sports/soccer_epl/odds?regions=eu,uk&markets=h2h,spreads,totals"
                          "&oddsFormat=decimal&dateFormat=iso&includeLinks=true&apiKey=" + kKey);
    EXPECT_TRUE(targets[2].starts_with("/v4/sports/soccer_fa_cup/odds?")) << targets[2];
    // The key is masked as ***, and the logged line has a space where the control character
    // followed the key.
    EXPECT_TRUE(c.Logged("soccer_fa_cup left out until the next sports call: 422 INVALID_MARKET: "
                         "Markets not supported for key *** "));
    EXPECT_TRUE(c.refused == std::nullopt);
    for (const auto& line : c.log) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST(ScannerProviderSource, ARefusedKeyAtStartIsReportedWithTheProvidersMessage) {
    // Every call gets 401, so a single target shows that polling ends after the refused sports
    // call. The refusal arrives through the refused callback, not the log.
    ScriptedProvider provider([](const std::string&) {
        return Reply{401, {}, R"({"message":"API key is not valid: )" + kKey + R"(","error_code":"INVALID_KEY"})"};
    });
    Collected c;
    scanner::ProviderSource source(Options(provider.Base()), c.Events(), c.Logger());
    ASSERT_TRUE(c.WaitFor([&] { return c.refused.has_value(); }));
    EXPECT_EQ(*c.refused, "the provider refused the key: 401 INVALID_KEY: API key is not valid: ***");
    EXPECT_EQ(provider.Targets().size(), 1u);
}

TEST(ScannerProviderSource, AFailingSportKeepsItsLastGoodAnswerAndAHugeOneIsAbandoned) {
    std::atomic<int> eplCalls{0};
    ScriptedProvider provider([&](const std::string& target) {
        if (target.starts_with("/v4/sports?")) return Quota(200, kSports, 5000, 0);
        if (target.starts_with("/v4/sports/soccer_epl/")) {
            // Epl answers in order: good, unparseable, 503, then good for every later call. Only
            // calls 0 and 3 onward can yield snapshots.
            switch (eplCalls++) {
                case 0: return Quota(200, OneEvent("epl-1"), 4990, 6);
                case 1: return Quota(200, "[{\"id\": ", 4984, 6);  // broken
                case 2: return Quota(503, "<html>busy</html>", 4984, 0);
                default: return Quota(200, OneEvent("epl-2"), 4978, 6);
            }
        }
        // Far more than the limit, announced by no length.
        Reply huge = Quota(200, "[{\"id\":\"x\"},", 4990, 6);
        // 200u << 20 is 209715200 bytes, against the maxBody of 1u << 20 = 1048576 that the log
        // reports as "1 MB".
        huge.streamBytes = 200u << 20;
        return huge;
    });
    auto options = Options(provider.Base(), {"soccer_epl", "tennis_atp"});
    // A one-second interval lets the four epl rounds fit well inside the 20 s wait.
    options.plan.minInterval = 1s;
    options.limits.maxBody = 1u << 20;
    Collected c;
    scanner::ProviderSource source(options, c.Events(), c.Logger());
    // Two epl snapshots can only mean the fourth call succeeded, so both failures have already
    // been logged.
    ASSERT_TRUE(c.WaitFor([&] { return c.events["api:soccer_epl"].size() >= 2; }, 20s)) << eplCalls;
    // Only good answers reached the scanner: the broken one and the 503 were logged and skipped.
    EXPECT_EQ(c.events["api:soccer_epl"], (std::vector<std::string>{"epl-1", "epl-2"}));
    EXPECT_TRUE(c.Logged("soccer_epl failed, keeping its last good snapshot: the answer is not a list of events"));
    EXPECT_TRUE(c.Logged("soccer_epl failed, keeping its last good snapshot: 503: <html>busy</html>"));
    EXPECT_TRUE(c.Logged("tennis_atp failed, keeping its last good snapshot: answer larger than 1 MB abandoned"));
    // Tennis never produced a snapshot, so no source was handed on for it.
    EXPECT_FALSE(c.events.count("api:tennis_atp"));
}

TEST(ScannerProviderSource, StoppingCutsACallInProgressShort) {
    // Every call gets Silent(). The loop waits until the first call has reached the provider, then
    // times the destruction, which must finish within 3 s while that call is still pending.
    ScriptedProvider provider([](const std::string&) { return Silent(); });
    Collected c;
    // Held by unique_ptr so reset can destroy it at a timed moment.
    auto source = std::make_unique<scanner::ProviderSource>(Options(provider.Base()), c.Events(), c.Logger());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (provider.Targets().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(provider.Targets().empty());
    const auto start = std::chrono::steady_clock::now();
    source.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
