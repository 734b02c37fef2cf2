// The fetcher against a scripted local server: the key goes into the address and nowhere else,
// only good answers reach the scanner, a slow server is given up on, and stopping is prompt.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "fetcher.h"
#include "scripted_http.h"

using namespace std::chrono_literals;
using scanner_test::Answer;
using scanner_test::ScriptedHttp;

namespace {

// A distinctive key, so that any copy leaking into a log line or a source name is easy to spot.
const std::string kKey = "s3cr3t-k3y";

// Bundles the whole-transfer time limit with a body cap that defaults to 64 MiB (64 << 20 bytes).
scanner::TransferLimits Limits(std::chrono::milliseconds total, std::size_t maxBody = 64u << 20) {
    scanner::TransferLimits limits;
    limits.total = total;
    limits.maxBody = maxBody;
    return limits;
}

// Collects what the fetcher's thread hands back. The mutex guards both vectors, and every callback
// notifies `changed`, so WaitFor re-checks its condition after each delivery.
struct Collected {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> bodies;
    std::vector<std::string> log;

    scanner::OnFetched Sink() {
        // The body is copied into a std::string so it can be compared after the padded buffer is
        // gone.
        return [this](const std::string& source, simdjson::padded_string body) {
            std::lock_guard lock(mutex);
            bodies.emplace_back(source, std::string(body.data(), body.size()));
            changed.notify_all();
        };
    }
    scanner::Log Logger() {
        return [this](std::string_view line) {
            std::lock_guard lock(mutex);
            log.emplace_back(line);
            changed.notify_all();
        };
    }
    // Waits until `done` holds; false at the deadline.
    template <class Condition>
    bool WaitFor(Condition done, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex);
        // The condition is tested under the lock, so it reads the vectors the callbacks fill;
        // wait_for returns false if the limit passes first.
        return changed.wait_for(lock, limit, [&] { return done(); });
    }
};

TEST(ScannerFetch, ExpandsTheKeyAndPassesOnlyGoodAnswers) {
    // The answers are served in order: 200, 500, 404, 200.
    ScriptedHttp server({{200, "[1]"}, {500, "[2]"}, {404, "[3]"}, {200, "[4]"}});
    Collected c;
    const std::string url = server.Url("/v4/odds?apiKey={KEY}&regions=eu");
    {
        // The fetcher is scoped so that its destruction stops delivery before the vectors are read
        // without the lock.
        scanner::Fetcher fetcher({url, kKey, 50ms, Limits(5000ms)}, c.Sink(), c.Logger());
        ASSERT_TRUE(c.WaitFor([&] { return c.bodies.size() >= 2; })) << c.log.size();
    }
    // Named by the address as written, so the key never travels with the source's name.
    EXPECT_EQ(c.bodies[0], std::make_pair(url, std::string("[1]")));
    // The 500 and 404 answers were skipped, so the second body delivered is the fourth answer.
    EXPECT_EQ(c.bodies[1].second, "[4]");
    ASSERT_EQ(c.log.size(), 2u);
    EXPECT_NE(c.log[0].find("500"), std::string::npos) << c.log[0];
    EXPECT_NE(c.log[1].find("404"), std::string::npos) << c.log[1];
    const auto requests = server.RequestLines();
    // Only the request line carries the expanded key.
    EXPECT_EQ(requests[0], "GET /v4/odds?apiKey=" + kKey + "&regions=eu HTTP/1.1");
    for (const auto& line : c.log) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST(ScannerFetch, GivesUpOnASlowServerAndTriesAgain) {
    // The first answer stalls until the 300 ms transfer limit gives up on it; the second answer is
    // then fetched.
    ScriptedHttp server({{200, "", true}, {200, "[5]"}});
    Collected c;
    const auto start = std::chrono::steady_clock::now();
    scanner::Fetcher fetcher({server.Url("/{KEY}"), kKey, 50ms, Limits(300ms)}, c.Sink(), c.Logger());
    ASSERT_TRUE(c.WaitFor([&] { return !c.bodies.empty(); }));
    // Finishing well inside 5 s shows the stalled transfer was cut off, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(c.bodies[0].second, "[5]");
    ASSERT_EQ(c.log.size(), 1u);
    EXPECT_NE(c.log[0].find("keeping the last good snapshot"), std::string::npos) << c.log[0];
    EXPECT_EQ(c.log[0].find(kKey), std::string::npos) << c.log[0];
}

TEST(ScannerFetch, ALibraryMessageThatQuotesTheKeyIsLoggedWithoutIt) {
    Collected c;
    {
        // The key in the host name: the resolver's complaint names the host.
        scanner::Fetcher fetcher({"http://{KEY}.invalid/odds", kKey, 50ms, Limits(1000ms)}, c.Sink(),
                                 c.Logger());
        // Two log lines show that the fetcher retried after the first failure and scrubbed the key
        // from both messages.
        ASSERT_TRUE(c.WaitFor([&] { return c.log.size() >= 2; }));
    }
    EXPECT_TRUE(c.bodies.empty());
    for (const auto& line : c.log) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST(ScannerFetch, StoppingCutsAFetchInProgressShort) {
    ScriptedHttp server({{200, "", true}});
    Collected c;
    // A 10 s transfer limit keeps the stalled request alive, so only stopping can end it.
    auto fetcher = std::make_unique<scanner::Fetcher>(
        scanner::FetchOptions{server.Url("/"), "", 50ms, Limits(10000ms)}, c.Sink(), c.Logger());
    // Poll until the request is in, so the stop lands during the fetch.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (server.RequestLines().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(server.RequestLines().empty());
    const auto start = std::chrono::steady_clock::now();
    fetcher.reset();
    // Destroying the fetcher must abort the pending request within 3 s and log nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(c.log.empty()) << c.log.front();
}

TEST(ScannerFetch, AnAnswerOverTheLimitIsAbandonedWithALogLine) {
    // The 2003-byte first body exceeds the 1000-byte cap, so the fetcher drops it and delivers the
    // next answer.
    ScriptedHttp server({{200, std::string(2000, ' ') + "[6]"}, {200, "[7]"}});
    Collected c;
    scanner::Fetcher fetcher({server.Url("/"), "", 50ms, Limits(5000ms, 1000)}, c.Sink(),
                             c.Logger());
    ASSERT_TRUE(c.WaitFor([&] { return !c.bodies.empty(); }));
    EXPECT_EQ(c.bodies[0].second, "[7]");
    ASSERT_EQ(c.log.size(), 1u);
    EXPECT_NE(c.log[0].find("larger than 1000 bytes abandoned"), std::string::npos) << c.log[0];
}

TEST(ScannerFetch, ExpandKeyReplacesEveryMarker) {
    // Every {KEY} marker is replaced, a text without one is unchanged, and an empty key simply
    // removes the marker.
    EXPECT_EQ(scanner::ExpandKey("https://a/{KEY}/b?k={KEY}", "xy"), "https://a/xy/b?k=xy");
    EXPECT_EQ(scanner::ExpandKey("https://a/b", "xy"), "https://a/b");
    EXPECT_EQ(scanner::ExpandKey("https://a/{KEY}", ""), "https://a/");
}

}  // namespace
