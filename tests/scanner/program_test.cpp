// The scanner program as a whole: a directory of snapshots in, the texts over HTTP, the log,
// and a clean stop on SIGINT and SIGTERM.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "raw_client.h"
#include "scripted_http.h"
#include "scripted_provider.h"
#include "scanner_process.h"
#include "snapshot_builder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace scanner_test;

namespace {

struct OddsDir {
    // mkdtemp replaces XXXXXX in place, which is why the pattern is a mutable string. The
    // destructor removes the directory with whatever it still holds.
    OddsDir() {
        std::string pattern = (fs::temp_directory_path() / "scanner-program-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~OddsDir() { fs::remove_all(path); }
    // Written aside and renamed, as a feeder does, so the scanner never reads half a file.
    void Put(const std::string& name, const std::string& text) const {
        // The temporary ofstream is destroyed at the end of this statement, so the text is flushed
        // and closed before the rename.
        std::ofstream(path / ("." + name), std::ios::binary) << text;
        fs::rename(path / ("." + name), path / name);
    }
    fs::path path;
};

// Far-future matches and an age limit of a century keep these fixed prices fresh.
std::vector<std::string> WithFreshPrices(std::vector<std::string> args) {
    // --max-age 3153600000 is 100 * 365 * 86400 seconds. Port 0 lets the system choose a free
    // port, read back through Port(). The 0.2 s interval keeps each wait for a new scan short.
    args.insert(args.end(), {"--max-age", "3153600000", "--port", "0", "--interval", "0.2"});
    return args;
}

// Each bookmaker is best on one side only, with 1.5 on the other, so the opportunity pairs the
// first one's home price with the second one's away price. The event starts far in the future so
// it stays upcoming.
std::string ArbitrageSnapshot(double home, double away) {
    return Array({EventJson({{"pinnacle", "2026-12-12T12:00:00Z", H2h(home, 1.5), ""},
                             {"sbobet", "2026-12-12T12:00:00Z", H2h(1.5, away), ""}},
                            "ev-1", "2099-06-01T12:00:00Z")});
}

std::string Get(int port, const std::string& path) {
    // An HTTP/1.0 request without keep-alive lets the server close after answering, which is what
    // ReadUntilClosed waits for. Only the body is returned.
    RawClient c(static_cast<std::uint16_t>(port));
    c.Send("GET " + path + " HTTP/1.0\r\n\r\n");
    c.ReadUntilClosed(5s);
    return c.TakeResponse().body;
}

// Polls the feed until it holds `text`; the last feed seen.
std::string WaitForFeed(int port, const std::string& text) {
    // The last feed is returned even on timeout, so callers make their own check on it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string feed;
    while (std::chrono::steady_clock::now() < deadline) {
        feed = Get(port, "/777.asp");
        if (feed.find(text) != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    return feed;
}

TEST(ScannerProgram, PublishesKeepsTheLastGoodSnapshotAndStopsOnSigterm) {
    OddsDir odds;
    // 1/2.2 + 1/2.2 = 0.909...: a profit of 10 %.
    odds.Put("alpha.json", ArbitrageSnapshot(2.2, 2.2));
    ScannerProcess scanner(WithFreshPrices({"--odds", odds.path.string()}));
    // A port of 0 means the process never reported one; the log is printed to show why.
    const int port = scanner.Port();
    ASSERT_NE(port, 0) << scanner.log;

    EXPECT_NE(WaitForFeed(port, "10.0000").find("10.0000"), std::string::npos) << scanner.log;
    EXPECT_NE(scanner.WaitForLog("1 sources, 1 events", 5s), std::string::npos) << scanner.log;
    EXPECT_NE(Get(port, "/999.txt").find("["), std::string::npos);

    // A broken replacement is skipped with a log line; the feed keeps the last good prices.
    const size_t before = scanner.log.size();
    // The text is cut off inside the bookmakers array, so it cannot parse.
    odds.Put("alpha.json", R"([{"id": "ev-1", "bookmakers": [)");
    // The search starts at before, so only log text written after the broken file counts.
    ASSERT_NE(scanner.WaitForLog("alpha", 5s, before), std::string::npos) << scanner.log;
    EXPECT_NE(Get(port, "/777.asp").find("10.0000"), std::string::npos);

    // A better good one replaces it at once: 1/2.5 + 1/2.5 = 0.8, a profit of 25 %.
    odds.Put("alpha.json", ArbitrageSnapshot(2.5, 2.5));
    EXPECT_NE(WaitForFeed(port, "25.0000").find("25.0000"), std::string::npos) << scanner.log;

    // Requests leave no trace in the log.
    const size_t quiet = scanner.log.size();
    // Twenty requests are made. Everything logged after quiet, allowing half a second for late
    // lines, must be empty or a scan summary.
    for (int i = 0; i < 20; ++i) Get(port, "/");
    scanner.WaitForLog("\n", 500ms, quiet);
    for (size_t at = scanner.log.find('\n', quiet); at != std::string::npos;
         at = scanner.log.find('\n', at + 1)) {
        const std::string line = scanner.log.substr(at + 1, scanner.log.find('\n', at + 1) - at);
        EXPECT_TRUE(line.empty() || line.find("scan: ") != std::string::npos) << line;
    }

    // Stop returns the exit status; 0 after SIGTERM is the clean stop.
    EXPECT_EQ(scanner.Stop(SIGTERM, 10s), 0) << scanner.log;
    EXPECT_NE(scanner.log.find("stopped"), std::string::npos);
}

TEST(ScannerProgram, StopsOnSigintAndDropsADeletedSource) {
    OddsDir odds;
    odds.Put("alpha.json", ArbitrageSnapshot(2.2, 2.2));
    ScannerProcess scanner(WithFreshPrices({"--odds", odds.path.string()}));
    const int port = scanner.Port();
    ASSERT_NE(port, 0) << scanner.log;
    ASSERT_NE(WaitForFeed(port, "10.0000").find("10.0000"), std::string::npos) << scanner.log;
    // Without its file the source is dropped, so the next scan finds no opportunity.
    fs::remove(odds.path / "alpha.json");
    EXPECT_NE(scanner.WaitForLog("0 opportunities", 5s), std::string::npos) << scanner.log;
    EXPECT_EQ(Get(port, "/777.asp").find("10.0000"), std::string::npos);
    EXPECT_EQ(scanner.Stop(SIGINT, 10s), 0) << scanner.log;
}

TEST(ScannerProgram, FetchesWithTheKeyAndKeepsTheLastGoodAnswer) {
    // The scripted server answers in order: a good snapshot first, then a 503.
    ScriptedHttp provider({{200, ArbitrageSnapshot(2.2, 2.2)}, {503, "busy"}});
    // The variable is set before the process starts so the child inherits it, and unset
    // afterwards. {KEY} in the URL stands for its value.
    setenv("CORVANTA_ODDS_KEY", "k-93a7f1", 1);
    std::vector<std::string> args = {"--fetch", provider.Url("/odds?apiKey={KEY}"),
                                     "--fetch-interval", "0.2"};
    ScannerProcess scanner(WithFreshPrices(args));
    unsetenv("CORVANTA_ODDS_KEY");
    const int port = scanner.Port();
    ASSERT_NE(port, 0) << scanner.log;
    EXPECT_NE(WaitForFeed(port, "10.0000").find("10.0000"), std::string::npos) << scanner.log;
    ASSERT_NE(scanner.WaitForLog("503", 10s), std::string::npos) << scanner.log;
    EXPECT_NE(Get(port, "/777.asp").find("10.0000"), std::string::npos);
    EXPECT_EQ(scanner.Stop(SIGTERM, 10s), 0);
    // The key must reach the provider in the request line and never appear in the log.
    EXPECT_EQ(provider.RequestLines().at(0), "GET /odds?apiKey=k-93a7f1 HTTP/1.1");
    EXPECT_EQ(scanner.log.find("k-93a7f1"), std::string::npos) << scanner.log;
}

TEST(ScannerProgram, ServesTheProvidersOddsWithItsCreditsOnTheStatusPage) {
    // The sports-list path gets a one-sport list and every other target gets the snapshot. Both
    // carry the same quota headers, which the status page and metrics then report.
    ScriptedProvider provider([](const std::string& target) {
        const std::vector<std::pair<std::string, std::string>> quota = {
            {"x-requests-remaining", "4994"}, {"x-requests-used", "6"}, {"x-requests-last", "6"}};
        if (target.starts_with("/v4/sports?")) {
            return Reply{200, quota, R"([{"key":"soccer_epl","group":"Soccer","active":true,"has_outrights":false}])"};
        }
        return Reply{200, quota, ArbitrageSnapshot(2.2, 2.2)};
    });
    setenv("CORVANTA_ODDS_KEY", "k-5be02c", 1);
    ScannerProcess scanner(WithFreshPrices({"--api", provider.Base(), "--credits-per-hour", "1000"}));
    unsetenv("CORVANTA_ODDS_KEY");
    const int port = scanner.Port();
    ASSERT_NE(port, 0) << scanner.log;
    EXPECT_NE(WaitForFeed(port, "10.0000").find("10.0000"), std::string::npos) << scanner.log;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string page;
    // The page writes a colon full width, as the client's texts do.
    while (page.find("4994 remaining, 6 used") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        page = Get(port, "/status");
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(page.find("4994 remaining, 6 used"), std::string::npos) << page;
    EXPECT_NE(page.find("soccer_epl"), std::string::npos) << page;
    const std::string metrics = Get(port, "/metrics");
    EXPECT_NE(metrics.find("corvanta_provider_credits_remaining 4994"), std::string::npos) << metrics;
    EXPECT_EQ(scanner.Stop(SIGTERM, 10s), 0);
    // The first request is the sports list, with the key in its query.
    EXPECT_EQ(provider.Targets().at(0), "/v4/sports?apiKey=k-5be02c");
    EXPECT_EQ(page.find("k-5be02c"), std::string::npos) << page;
    EXPECT_EQ(scanner.log.find("k-5be02c"), std::string::npos) << scanner.log;
}

TEST(ScannerProgram, ExitsWithStatus2WhenTheProviderRefusesTheKey) {
    // Every call is refused with 401 INVALID_KEY. No signal is sent: the process must end by
    // itself with status 2, logging the provider's code and message but not the key.
    ScriptedProvider provider([](const std::string&) {
        return Reply{401, {}, R"({"message":"API key is not valid","error_code":"INVALID_KEY"})"};
    });
    setenv("CORVANTA_ODDS_KEY", "k-typo", 1);
    ScannerProcess scanner({"--api", provider.Base(), "--port", "0"});
    unsetenv("CORVANTA_ODDS_KEY");
    EXPECT_EQ(scanner.Stop(0, 10s), 2) << scanner.log;
    EXPECT_NE(scanner.log.find("the provider refused the key: 401 INVALID_KEY: API key is not valid"),
              std::string::npos)
        << scanner.log;
    EXPECT_EQ(scanner.log.find("k-typo"), std::string::npos) << scanner.log;
}

TEST(ScannerProgram, RefusesABadCommandLineAndABusyPort) {
    // A flag without its value ends with status 2 and the usage text.
    ScannerProcess bad({"--odds"});
    EXPECT_EQ(bad.Stop(0, 10s), 2);
    EXPECT_NE(bad.log.find("usage:"), std::string::npos) << bad.log;

    OddsDir odds;
    // The second instance asks for the port the first one holds, and must end with status 1.
    ScannerProcess first({"--odds", odds.path.string(), "--port", "0"});
    const int port = first.Port();
    ASSERT_NE(port, 0) << first.log;
    ScannerProcess second({"--odds", odds.path.string(), "--port", std::to_string(port)});
    EXPECT_EQ(second.Stop(0, 10s), 1);
    EXPECT_NE(second.log.find("cannot listen"), std::string::npos) << second.log;
}

}  // namespace
