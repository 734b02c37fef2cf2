// Link names derived from what they open: the same in two scanners fed the same odds in other
// orders, and collisions settled by key order.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scanner/link_names.h"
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

// Source a: pinnacle and sbobet, with slips on the spread; source b: bet365 and williamhill, tied
// at the same prices, so only a rule that does not hang on arrival orders them.
std::string SourceA(const std::string& updated) {
    const std::string spread =
        R"({"key":"spreads","outcomes":[{"name":"Arsenal","price":2.1,"point":-0.5,"link":"https://p.example/s/1"},)"
        R"({"name":"Chelsea","price":1.7,"point":0.5,"link":"https://p.example/s/2"}]})";
    return Array({EventJson({{"pinnacle", updated, spread + "," + H2h(2.2, 1.5), "https://p.example/ev"},
                             {"sbobet", updated, Spread(-0.5, 1.7, 0.5, 2.05)}}),
                  EventJson({{"pinnacle", updated, H2h(2.3, 1.4, "Leeds", "Hull")}}, "e2", "2026-12-13T19:00:00Z",
                            "Leeds", "Hull")});
}
std::string SourceB(const std::string& updated) {
    return Array({EventJson({{"bet365", updated, H2h(1.5, 2.25)}, {"williamhill", updated, H2h(1.5, 2.25)}}),
                  EventJson({{"williamhill", updated, H2h(1.4, 2.0, "Leeds", "Hull")},
                             {"bet365", updated, H2h(1.4, 2.0, "Leeds", "Hull")}},
                            "e2", "2026-12-13T19:00:00Z", "Leeds", "Hull")});
}

}  // namespace

TEST(LinkNames, TwoScannersFedTheSameOddsInOtherOrdersServeTheSameTexts) {
    const auto log = [](std::string_view) {};
    Scanner one(ScanOptions{}, log), two(ScanOptions{}, log);
    // The second scanner meets the bookmakers in another order (williamhill before bet365), so
    // every id it gives differs from the first one's.
    two.SetSource("b", Snap(Array({EventJson({{"williamhill", "2026-12-12T11:59:00Z", H2h(1.4, 2.0, "Leeds", "Hull")},
                                              {"bet365", "2026-12-12T11:59:00Z", H2h(1.4, 2.0, "Leeds", "Hull")}},
                                             "e2", "2026-12-13T19:00:00Z", "Leeds", "Hull")})),
                  At("2026-12-12T11:59:00Z"));
    two.Scan(At("2026-12-12T11:59:00Z"));
    const char* times[] = {"2026-12-12T12:00:00Z", "2026-12-12T12:00:02Z", "2026-12-12T12:00:04Z"};
    for (const char* t : times) {
        SCOPED_TRACE(t);
        one.SetSource("a", Snap(SourceA(t)), At(t));
        one.SetSource("b", Snap(SourceB(t)), At(t));
        two.SetSource("b", Snap(SourceB(t)), At(t));
        two.SetSource("a", Snap(SourceA(t)), At(t));
        const ScanResult x = one.Scan(At(t)), y = two.Scan(At(t));
        ASSERT_GE(x.stats.opportunities, 4);
        EXPECT_EQ(x.texts.feed, y.texts.feed);
        EXPECT_EQ(x.texts.linkMap, y.texts.linkMap);
    }
}

TEST(LinkNames, ACollisionGivesTheSmallerKeyTheHashedNameAndIsLogged) {
    // One base-32 character: 32 names a letter, so colliding keys are easy to find.
    std::map<std::uint64_t, std::vector<std::string>> bySlot;
    for (int i = 0; bySlot.size() < 32 || i < 200; ++i) {
        const std::string key = "key" + std::to_string(i);
        bySlot[LinkKeyHash(key) & 31].push_back(key);
    }
    std::vector<std::string> same;
    for (auto& [slot, keys] : bySlot)
        if (keys.size() >= 2) {
            same = keys;
            break;
        }
    ASSERT_GE(same.size(), 2u);
    std::sort(same.begin(), same.end());
    const std::string small = same[0], big = same[1];

    std::string hashed, next;
    for (const bool smallFirst : {true, false}) {
        std::vector<std::string> log;
        LinkNames names([&](std::string_view l) { log.emplace_back(l); }, 1);
        names.Need(smallFirst ? small : big, 'P');
        names.Need(smallFirst ? big : small, 'P');
        names.Assign();
        if (smallFirst) {
            hashed = names.Find(small)->name;
            next = names.Find(big)->name;
        }
        EXPECT_EQ(names.Find(small)->name, hashed) << "whichever came first";
        EXPECT_EQ(names.Find(big)->name, next);
        EXPECT_EQ(log.size(), 1u);
    }
    EXPECT_EQ(hashed.size(), 2u);
    EXPECT_EQ(hashed[0], 'P');
    EXPECT_NE(hashed, next);

    // A name already held stays with its key: a bettor may be about to click it.
    std::vector<std::string> log;
    LinkNames names([&](std::string_view l) { log.emplace_back(l); }, 1);
    names.Need(big, 'P');
    names.Assign();
    names.Find(big)->lastInFeed = 0;
    EXPECT_EQ(names.Find(big)->name, hashed);
    names.Need(small, 'P');
    names.Need(big, 'P');
    names.Assign();
    EXPECT_EQ(names.Find(big)->name, hashed);
    EXPECT_EQ(names.Find(small)->name, next);
    EXPECT_EQ(log.size(), 1u);
    // Once given up, the name is free again.
    names.Find(small)->lastInFeed = 10'000;
    names.Expire(10'000, 5'000);
    EXPECT_EQ(names.Entries().size(), 1u);
    names.Need(big, 'P');
    names.Assign();
    EXPECT_EQ(names.Find(big)->name, hashed);

    // With every name of a letter held, one more key goes without a name rather than share one.
    std::vector<std::string> fullLog;
    LinkNames full([&](std::string_view l) { fullLog.emplace_back(l); }, 1);
    for (int i = 0; i < 33; ++i) full.Need("k" + std::to_string(i), 'Q');
    full.Assign();
    std::set<std::string> given;
    int without = 0;
    for (int i = 0; i < 33; ++i) {
        if (const HeldName* n = full.Find("k" + std::to_string(i))) given.insert(n->name);
        else ++without;
    }
    EXPECT_EQ(given.size(), 32u);
    EXPECT_EQ(without, 1);
    EXPECT_NE(fullLog.back().find("taken"), std::string::npos);
}
