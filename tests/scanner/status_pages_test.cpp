// The two status pages a scan renders: the public one shows a bettor only when the scan ran and
// how many opportunities it found; the operator's shows the sources, notices and every row. And
// the freshness of each source the scan hands the shell for its metrics.
#include <gtest/gtest.h>

#include "scanner/pipeline.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"

using namespace scanner;
using namespace scanner_test;

namespace {

TimePoint At(const char* t) { return TimePoint(std::chrono::milliseconds(*ParseTimestamp(t))); }

std::shared_ptr<const Snapshot> Snap(const std::string& json) {
    return ParseSnapshot(simdjson::padded_string(json), "t", [](std::string_view l) { ADD_FAILURE() << l; });
}

// One match where pinnacle against sbobet pays 10 % (1/2.2 + 1/2.2), prices updated at `updated`.
std::string Arbitrage(const std::string& updated) {
    return Array({EventJson({{"pinnacle", updated, H2h(2.2, 1.5), "https://p.example/secret-slip"},
                             {"sbobet", updated, H2h(1.5, 2.2), ""}},
                            "ev-1", "2026-12-27T12:45:00Z")});
}

TEST(ScannerStatusPages, ThePublicPageShowsOnlyTheTimeAndTheCount) {
    Scanner scanner(ScanOptions{}, [](std::string_view) {});
    scanner.SetSource("provider-eu", Snap(Arbitrage("2026-12-12T12:00:00Z")), At("2026-12-12T12:00:05Z"));
    scanner.SetSource("provider-asia", Snap(Arbitrage("2026-12-12T11:59:50Z")), At("2026-12-12T12:00:01Z"));
    scanner.SetNotices({"credits: 19250 left", "budget: 80 % spent"});
    const ScanResult r = scanner.Scan(At("2026-12-12T12:00:10Z"));
    ASSERT_EQ(r.stats.opportunities, 1);

    // 12:00:10 UTC in the feed's time zone, +08:00.
    EXPECT_NE(r.texts.home.find("Last scan: 2026-12-12 20:00:10 +08:00"), std::string::npos) << r.texts.home;
    EXPECT_NE(r.texts.home.find("Opportunities: 1"), std::string::npos) << r.texts.home;
    const char* operatorsOnly[] = {"provider-eu", "credits", "budget", "Arsenal", "pinnacle", "10.0000", "secret"};
    for (const char* text : operatorsOnly) {
        EXPECT_EQ(r.texts.home.find(text), std::string::npos) << text;
        if (std::string(text) != "secret" && std::string(text) != "pinnacle") {
            EXPECT_NE(r.texts.status.find(text), std::string::npos) << text;
        }
    }
    // Snapshot age 5 s; newest price 10 s old for the first source, 20 s for the second.
    EXPECT_NE(r.texts.status.find("<tr><td>provider-eu</td><td>5</td><td>10</td><td>1</td></tr>"), std::string::npos)
        << r.texts.status;
    EXPECT_NE(r.texts.status.find("<tr><td>provider-asia</td><td>9</td><td>20</td><td>1</td></tr>"),
              std::string::npos)
        << r.texts.status;

    ASSERT_EQ(r.stats.freshness.size(), 2u);
    EXPECT_EQ(r.stats.freshness[0].name, "provider-asia");
    EXPECT_EQ(r.stats.freshness[0].newestPrice, At("2026-12-12T11:59:50Z"));
    EXPECT_EQ(r.stats.freshness[1].name, "provider-eu");
    EXPECT_EQ(r.stats.freshness[1].newestPrice, At("2026-12-12T12:00:00Z"));
}

TEST(ScannerStatusPages, ASourceWithoutPricesHasNoNewestPrice) {
    Scanner scanner(ScanOptions{}, [](std::string_view) {});
    scanner.SetSource("quiet", Snap("[]"), At("2026-12-12T12:00:00Z"));
    const ScanResult r = scanner.Scan(At("2026-12-12T12:00:03Z"));
    ASSERT_EQ(r.stats.freshness.size(), 1u);
    EXPECT_EQ(r.stats.freshness[0].newestPrice, TimePoint{});
    EXPECT_NE(r.texts.status.find("<tr><td>quiet</td><td>3</td><td>-</td><td>0</td></tr>"), std::string::npos)
        << r.texts.status;
    EXPECT_NE(r.texts.home.find("Opportunities: 0"), std::string::npos);
}

}  // namespace
