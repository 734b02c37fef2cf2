// What a scanner keeps across a restart: its state as text, and the file it lives in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "feed/record.h"
#include "scanner/pipeline.h"
#include "scanner/timestamp.h"
#include "snapshot_builder.h"
#include "state_file.h"

using namespace scanner;
using namespace scanner_test;

namespace {

// Dereferences the parsed timestamp without checking it, so only well-formed literals may be
// passed. The parsed value is read as milliseconds since the epoch.
TimePoint At(const char* t) { return TimePoint(std::chrono::milliseconds(*ParseTimestamp(t))); }

// Two events: in e1, pinnacle and sbobet price the h2h sides in opposite ways, and in e2, bet365
// and dafabet cross on a 2.5 total. Every price carries `updated`, so successive snapshots keep
// the same odds and differ only in their stamps.
std::shared_ptr<const Snapshot> Snap(const std::string& updated) {
    // Team names with a blank, a '%' and a line end: the state's keys must carry any byte.
    const std::string json = Array(
        {EventJson({{"pinnacle", updated, H2h(2.2, 1.5, "Home %20 FC", "Away\\nUnited"), "https://p.example/e"},
                    {"sbobet", updated, H2h(1.5, 2.2, "Home %20 FC", "Away\\nUnited")}},
                   "e1", "2026-12-27T12:45:00Z", "Home %20 FC", "Away\\nUnited"),
         EventJson({{"bet365", updated, Total(2.5, 2.1, 1.5)}, {"dafabet", updated, Total(2.5, 1.5, 2.1)}}, "e2")});
    // Any message the parser logs becomes a test failure, so Snap only hands on snapshots that
    // parsed without complaint.
    return ParseSnapshot(simdjson::padded_string(json), "t", [](std::string_view l) { ADD_FAILURE() << l; });
}

// Profit -> (dwell, first link name, second link name) of a scan's feed.
std::map<std::string, std::vector<std::string>> Rows(const ScanResult& r) {
    // The map is keyed by the Teams1 field, so each opportunity gives one row; a second record
    // with the same teams would overwrite the first.
    std::map<std::string, std::vector<std::string>> rows;
    // Each row is [dwell text, first link name, second link name], which the tests read as indices
    // 0, 1 and 2.
    for (const Text& rec : SplitFeed(r.texts.feed)) {
        rows[FieldValue(rec, keys::Teams1)] = {FieldValue(rec, keys::DwellTime), FieldValue(rec, keys::FirstLink),
                                               FieldValue(rec, keys::SecondLink)};
    }
    return rows;
}

// Discards the scanner's log lines so these tests only see what they check.
const auto Quiet = [](std::string_view) {};

// A scanner that has seen both opportunities since 12:00:00 and saves at 12:00:20.
std::string SavedAt1220(ScanResult& last) {
    // The first scan at 12:00:00 starts both dwells. The second at 12:00:20 sees the same odds
    // with newer stamps, so both opportunities continue. `last` receives that second result for
    // comparison after the restart.
    Scanner s(ScanOptions{}, Quiet);
    s.SetSource("one", Snap("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:00Z"));
    s.Scan(At("2026-12-12T12:00:00Z"));
    s.SetSource("one", Snap("2026-12-12T12:00:20Z"), At("2026-12-12T12:00:20Z"));
    last = s.Scan(At("2026-12-12T12:00:20Z"));
    return s.ExportState(At("2026-12-12T12:00:20Z"));
}

// A fresh scanner given `state` at 12:00:50, scanning the same odds at 12:00:52.
ScanResult Restarted(const std::string& state, bool& imported, std::string& why) {
    Scanner s(ScanOptions{}, Quiet);
    // At 12:00:50 the state saved at 12:00:20 is 30 s old, inside the 60 s limit. On refusal,
    // `why` receives the reason.
    imported = s.ImportState(state, At("2026-12-12T12:00:50Z"), std::chrono::seconds(60), why);
    s.SetSource("one", Snap("2026-12-12T12:00:50Z"), At("2026-12-12T12:00:50Z"));
    // Scanning at 12:00:52 means a dwell carried over from 12:00:00 reads 52 s, while one begun
    // after the restart would read far less.
    return s.Scan(At("2026-12-12T12:00:52Z"));
}

}  // namespace

TEST(ScannerState, ARestartKeepsTheLinkNamesAndTheDwellGoesOn) {
    ScanResult before;
    const std::string state = SavedAt1220(before);
    bool imported = false;
    std::string why;
    const ScanResult after = Restarted(state, imported, why);
    // Stops before comparing rows when the import was refused, and prints the reason.
    ASSERT_TRUE(imported) << why;
    const auto was = Rows(before), is = Rows(after);
    ASSERT_EQ(is.size(), 2u);
    for (const auto& [teams, row] : is) {
        SCOPED_TRACE(teams);
        EXPECT_EQ(row[0], "52秒") << "counted from 12:00:00, not from the restart";
        // Link names come from the restored state, so they must match the names assigned before
        // the save, not names freshly allocated.
        EXPECT_EQ(row[1], was.at(teams)[1]);
        EXPECT_EQ(row[2], was.at(teams)[2]);
    }
    // The whole link map must survive as well, not just the names that appear in the rows.
    EXPECT_EQ(after.texts.linkMap, before.texts.linkMap);
}

TEST(ScannerState, AStaleOrDamagedStateChangesNothing) {
    ScanResult before;
    const std::string state = SavedAt1220(before);
    std::string flipped = state;
    // XOR with 1 turns an ASCII digit into another digit ('8' becomes '9', '9' becomes '8'), so
    // the line still looks well-formed and ImportState must still refuse it.
    flipped[flipped.find("dwell ") + 7] ^= 1;  // one digit of a time
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not a state", "hello\n"},
        {"cut short", state.substr(0, state.size() / 2)},
        {"cut at the end line", state.substr(0, state.rfind("end "))},
        {"one byte changed", flipped},
        {"a line added", state.substr(0, state.find("dwell ")) + "dwell x y\n" + state.substr(state.find("dwell "))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that a refusal has to set it to false explicitly.
        bool imported = true;
        std::string why;
        // Restarted still scans after a refused import, so each case also shows what the scanner
        // is left with: every dwell at "0秒", counted from the first scan.
        const ScanResult r = Restarted(c.text, imported, why);
        EXPECT_FALSE(imported);
        EXPECT_FALSE(why.empty());
        for (const auto& [teams, row] : Rows(r)) EXPECT_EQ(row[0], "0秒") << teams;
    }
    // Saved 12:00:20, read at 12:01:21: more than a minute old.
    Scanner s(ScanOptions{}, Quiet);
    std::string why;
    // 12:01:21 − 12:00:20 = 61 s, over the 60 s limit, and the reason must say how long ago the
    // state was saved.
    EXPECT_FALSE(s.ImportState(state, At("2026-12-12T12:01:21Z"), std::chrono::seconds(60), why));
    EXPECT_NE(why.find("s ago"), std::string::npos) << why;
    // Exactly 60 s old is accepted, so the age limit is inclusive.
    EXPECT_TRUE(s.ImportState(state, At("2026-12-12T12:01:20Z"), std::chrono::seconds(60), why)) << why;
}

// The file under --state-dir: written aside and renamed, read back, and refused when damaged.
TEST(ScannerStateFile, WritesAsideReadsBackAndStartsAfreshWhenItCannot) {
    std::string pattern = (std::filesystem::temp_directory_path() / "scanner-state-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of `pattern` in place, so afterwards `pattern` names the created
    // directory.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Removes the whole temporary tree when the test leaves, including an early return from a
    // failed ASSERT.
    struct Cleanup {
        std::filesystem::path root;
        ~Cleanup() { std::filesystem::remove_all(root); }
    } cleanup{pattern};
    // This subdirectory does not exist yet; Save has to create it.
    const std::filesystem::path dir = cleanup.root / "state";

    std::vector<std::string> log;
    // Collects every log line so each Restore can be checked to log exactly one.
    const Log record = [&](std::string_view l) { log.emplace_back(l); };
    StateFile file(dir, record);

    Scanner fresh(ScanOptions{}, Quiet);
    // No file exists yet, so Restore logs a single "starting afresh" line.
    file.Restore(fresh, At("2026-12-12T12:00:50Z"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("starting afresh"), std::string::npos) << "a missing file: " << log[0];

    Scanner first(ScanOptions{}, Quiet);
    first.SetSource("one", Snap("2026-12-12T12:00:00Z"), At("2026-12-12T12:00:00Z"));
    const ScanResult before = first.Scan(At("2026-12-12T12:00:00Z"));
    file.Save(first, At("2026-12-12T12:00:10Z"));
    EXPECT_TRUE(std::filesystem::exists(file.Path())) << "the directory is made when missing";
    // The first entry in the directory must be the state file itself, not a temporary copy written
    // aside.
    EXPECT_EQ(std::filesystem::directory_iterator(dir)->path(), file.Path()) << "nothing left aside";
    // The file must not be readable by others.
    EXPECT_EQ(std::filesystem::status(file.Path()).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    // A second save within ten seconds is not written.
    std::filesystem::remove(file.Path());
    // 12:00:12 is only 2 s after the save at 12:00:10, so SaveSometimes writes nothing. The Save
    // that follows writes unconditionally and brings the file back.
    file.SaveSometimes(first, At("2026-12-12T12:00:12Z"));
    EXPECT_FALSE(std::filesystem::exists(file.Path()));
    file.Save(first, At("2026-12-12T12:00:12Z"));

    log.clear();
    Scanner second(ScanOptions{}, Quiet);
    // The file saved at 12:00:12 is 28 s old here, so it is restored.
    file.Restore(second, At("2026-12-12T12:00:40Z"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("restored"), std::string::npos) << log[0];
    second.SetSource("one", Snap("2026-12-12T12:00:40Z"), At("2026-12-12T12:00:40Z"));
    const ScanResult after = second.Scan(At("2026-12-12T12:00:40Z"));
    EXPECT_EQ(after.texts.linkMap, before.texts.linkMap);
    // `first` saw the opportunities at 12:00:00, so the restored dwell at 12:00:40 reads 40 s.
    // begin() is the row with the smallest Teams1.
    EXPECT_EQ(Rows(after).begin()->second[0], "40秒");

    // Damaged on disk: logged, and the scanner starts afresh.
    std::ofstream(file.Path(), std::ios::app) << "garbage\n";
    // After the text appended past the end line, the file is refused with a "not used" log line.
    log.clear();
    Scanner third(ScanOptions{}, Quiet);
    file.Restore(third, At("2026-12-12T12:00:40Z"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("not used"), std::string::npos) << log[0];
    third.SetSource("one", Snap("2026-12-12T12:00:40Z"), At("2026-12-12T12:00:40Z"));
    // A dwell of 0 s shows that nothing from the damaged file reached the scanner.
    EXPECT_EQ(Rows(third.Scan(At("2026-12-12T12:00:40Z"))).begin()->second[0], "0秒");
}
