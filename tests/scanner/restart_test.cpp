// The scanner program across replicas and restarts: two started together on the same odds serve
// the same link names, and one restarted with its state directory keeps them and its dwell times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "feed/record.h"
#include "raw_client.h"
#include "scanner_process.h"
#include "snapshot_builder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace scanner_test;

namespace {

struct TempDir {
    // mkdtemp replaces the XXXXXX in place, so pattern's own buffer receives the unique name.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "scanner-restart-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// An HTTP/1.0 request with no headers. The response is read until the server closes, so the body
// is everything after the head, with or without a Content-Length. A failed connection gives an
// empty body.
std::string Get(int port, const std::string& path) {
    RawClient c(static_cast<std::uint16_t>(port));
    c.Send("GET " + path + " HTTP/1.0\r\n\r\n");
    c.ReadUntilClosed(5s);
    return c.TakeResponse().body;
}

// Far-future matches and an age limit of a century keep these fixed prices fresh.
ScannerProcess Start(const fs::path& odds, const fs::path& state) {
    // 3153600000 s is 100 × 365 × 86400. Port 0 lets the process choose, and Port() reads the
    // choice back.
    return ScannerProcess({"--odds", odds.string(), "--state-dir", state.string(), "--max-age", "3153600000",
                           "--port", "0", "--interval", "0.2"});
}

// The first record of the feed once it has two records and its dwell is no longer `notYet`.
Text WaitForRecord(int port, const std::string& notYet) {
    // Returns an empty Text if two records never appear within 10 s. If the dwell stays at notYet
    // until the deadline, the last such record is returned anyway.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    Text first;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<Text> records = SplitFeed(Get(port, "/777.asp"));
        if (records.size() == 2) {
            first = records[0];
            if (FieldValue(first, keys::DwellTime) != notYet) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    return first;
}

}  // namespace

TEST(ScannerRestart, ReplicasAgreeAndARestartKeepsNamesAndDwell) {
    // Separate state directories mean the replicas share nothing but the odds file.
    TempDir odds, stateA, stateB;
    const std::string spread =
        R"({"key":"spreads","outcomes":[{"name":"Arsenal","price":2.2,"point":-0.5,"link":"https://p.example/s/1"},)"
        R"({"name":"Chelsea","price":1.5,"point":0.5}]})";
    // Two events, each priced by two bookmakers; WaitForRecord expects the feed to hold exactly
    // two records.
    std::ofstream(odds.path / "a.json") << Array(
        {EventJson({{"pinnacle", "2026-12-12T12:00:00Z", spread, "https://p.example/ev"},
                    {"sbobet", "2026-12-12T12:00:00Z", Spread(-0.5, 1.5, 0.5, 2.2)}},
                   "ev-1", "2099-06-01T12:00:00Z"),
         EventJson({{"bet365", "2026-12-12T12:00:00Z", H2h(2.3, 1.5, "Leeds", "Hull")},
                    {"dafabet", "2026-12-12T12:00:00Z", H2h(1.5, 2.3, "Leeds", "Hull")}},
                   "ev-2", "2099-06-01T15:00:00Z", "Leeds", "Hull")});

    std::string map;
    Text before;
    {
        ScannerProcess a = Start(odds.path, stateA.path), b = Start(odds.path, stateB.path);
        const int portA = a.Port(), portB = b.Port();
        ASSERT_NE(portA, 0) << a.log;
        ASSERT_NE(portB, 0) << b.log;
        EXPECT_NE(a.log.find("starting afresh"), std::string::npos) << a.log;
        // Waits until A's dwell has moved past its starting text.
        before = WaitForRecord(portA, "0秒");
        ASSERT_FALSE(before.empty()) << a.log;
        map = Get(portA, "/999.txt");
        EXPECT_EQ(Get(portB, "/999.txt"), map) << "two replicas, one set of names";
        // An empty notYet accepts the first pair of records seen.
        const Text other = WaitForRecord(portB, "");
        EXPECT_EQ(FieldValue(other, keys::FirstLink), FieldValue(before, keys::FirstLink));
        EXPECT_EQ(FieldValue(other, keys::SecondLink), FieldValue(before, keys::SecondLink));
        before = WaitForRecord(portA, FieldValue(before, keys::DwellTime));  // at least two seconds now
        EXPECT_EQ(a.Stop(SIGTERM, 10s), 0) << a.log;
        EXPECT_EQ(b.Stop(SIGTERM, 10s), 0) << b.log;
    }
    // The state file must exist after a clean SIGTERM stop, since the restart reads it.
    EXPECT_TRUE(fs::exists(stateA.path / "scanner-state.txt"));

    ScannerProcess again = Start(odds.path, stateA.path);
    const int port = again.Port();
    ASSERT_NE(port, 0) << again.log;
    EXPECT_NE(again.log.find("restored"), std::string::npos) << again.log;
    const Text after = WaitForRecord(port, "");
    EXPECT_EQ(Get(port, "/999.txt"), map);
    EXPECT_EQ(FieldValue(after, keys::FirstLink), FieldValue(before, keys::FirstLink));
    const Text dwell = FieldValue(after, keys::DwellTime);
    // Neither of the two lowest dwell texts, so the dwell continued from before the restart rather
    // than starting over.
    EXPECT_NE(dwell, "0秒") << "the dwell goes on from before the restart";
    EXPECT_NE(dwell, "1秒");
    EXPECT_EQ(again.Stop(SIGTERM, 10s), 0) << again.log;
}
