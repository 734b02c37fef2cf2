// corvanta-odds-sim --serve as a process: it logs the port it took on 127.0.0.1, answers the
// API over a real socket with the key kept out of its log, refuses bad command lines, and stops
// cleanly on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>

#include "raw_client.h"
#include "scanner_process.h"  // the same child-process harness, here running the simulator

namespace {

using scanner_test::RawClient;
using scanner_test::ScannerProcess;
using namespace std::chrono_literals;

TEST(OddsSimProgram, ServesTheApiOnAFreePortAndStopsOnSigterm) {
    ScannerProcess sim({"--serve", "0", "--key", "s3cret-key", "--credits", "9", "--events", "40",
                        "--interval", "0.2", "--fail", "3:429"});
    const int port = sim.Port();
    ASSERT_GT(port, 0) << sim.log;
    EXPECT_NE(sim.log.find("serving on 127.0.0.1:"), std::string::npos) << sim.log;
    const struct {
        const char* target;
        int status;
        const char* last;  // x-requests-last
        const char* remaining;
    } requests[] = {
        {"/v4/sports?apiKey=s3cret-key", 200, "0", "9"},
        {"/v4/sports/soccer_epl/odds?apiKey=s3cret-key&regions=eu%2Cuk&markets=h2h,totals&includeLinks=true",
         200, "4", "5"},
        {"/v4/sports/soccer_epl/odds?apiKey=s3cret-key&regions=eu&markets=h2h", 429, "0", "5"},
        // Six wanted, five left.
        {"/v4/sports/soccer_epl/odds?apiKey=s3cret-key&regions=eu,uk&markets=h2h,spreads,totals", 401, "0", "5"},
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.target);
        RawClient client(static_cast<std::uint16_t>(port));
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send(std::string("GET ") + r.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        ASSERT_TRUE(client.ReadResponse(5s));
        const RawClient::Response response = client.TakeResponse();
        EXPECT_EQ(response.status, r.status) << response.body.substr(0, 200);
        EXPECT_EQ(response.Header("x-requests-last"), r.last);
        EXPECT_EQ(response.Header("x-requests-remaining"), r.remaining);
        EXPECT_EQ(response.Header("content-type"), "application/json; charset=utf-8");
    }
    EXPECT_NE(sim.WaitForLog("401 OUT_OF_USAGE_CREDITS", 5s), std::string::npos) << sim.log;
    EXPECT_EQ(sim.Stop(SIGTERM, 5s), 0);
    EXPECT_EQ(sim.log.find("s3cret"), std::string::npos) << sim.log;
}

TEST(OddsSimProgram, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--serve", "70000"},
        {"--serve", "0", "--once"},
        {"--serve", "0", "--fail", "3"},
        {"--serve", "0", "--bind", "localhost"},
        {"--serve", "0", "--credits", "-1"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.empty() ? "(none)" : args.back());
        ScannerProcess sim(args);
        const int status = sim.Stop(0, 5s);  // no signal: waits for it to end by itself
        EXPECT_NE(status, 0) << sim.log;
        EXPECT_NE(status, -1) << "still running: " << sim.log;
        EXPECT_FALSE(sim.log.empty());
    }
}

}  // namespace
