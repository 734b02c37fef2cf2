// The odds directory: which files are sources, and when a file counts as changed.
#include <gtest/gtest.h>

#include <fstream>

#include "snapshot_dir.h"

namespace fs = std::filesystem;

namespace {

// A unique directory under the system temp path, removed with everything in it when the test ends.
struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "scanner-sources-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in pattern's own buffer and returns that buffer.
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    fs::path path;
};

struct Polled {
    std::map<std::string, std::string> files;
    std::vector<std::string> removed;
    std::vector<std::string> log;
};

// Clears the log, runs one Poll and keys each changed file's bytes by source name, so results
// compare as a map. The lines logged during this poll come back too.
Polled PollOnce(scanner::SnapshotDir& dir, std::vector<std::string>& log) {
    Polled p;
    log.clear();
    auto changes = dir.Poll();
    for (auto& f : changes.changed) p.files[f.source] = std::string(f.bytes.data(), f.bytes.size());
    p.removed = changes.removed;
    p.log = log;
    return p;
}

// Only regular .json files whose names do not start with a dot count as sources, named without the
// extension. An unchanged file is not returned a second time.
TEST(SnapshotDir, ReadsEachJsonFileOnceAndAgainWhenItChanges) {
    TempDir t;
    std::vector<std::string> log;
    scanner::SnapshotDir dir(t.path, [&](std::string_view l) { log.emplace_back(l); });
    t.Write("alpha.json", "[1]");
    t.Write("beta.json", "[2]");
    t.Write("notes.txt", "not a source");
    t.Write(".gamma.json", "[3]");  // a feeder's temporary, not yet renamed
    fs::create_directory(t.path / "dir.json");

    EXPECT_EQ(PollOnce(dir, log).files,
              (std::map<std::string, std::string>{{"alpha", "[1]"}, {"beta", "[2]"}}));
    EXPECT_TRUE(PollOnce(dir, log).files.empty());

    // Same size, rewritten in place: the modification time tells.
    t.Write("alpha.json", "[9]");
    // The rewrite keeps the same size, so the modification time is pushed a second forward to
    // guarantee a difference the poll can see.
    const auto later = fs::last_write_time(t.path / "alpha.json") + std::chrono::seconds(1);
    fs::last_write_time(t.path / "alpha.json", later);
    // Renamed over the old file, the way a careful feeder writes.
    fs::rename(t.path / ".gamma.json", t.path / "beta.json");
    // beta's new content has the same size as before, so its time is moved forward as well.
    fs::last_write_time(t.path / "beta.json", later);
    EXPECT_EQ(PollOnce(dir, log).files,
              (std::map<std::string, std::string>{{"alpha", "[9]"}, {"beta", "[3]"}}));
    EXPECT_TRUE(log.empty());

    fs::remove(t.path / "alpha.json");
    const auto gone = PollOnce(dir, log);
    EXPECT_TRUE(gone.files.empty());
    EXPECT_EQ(gone.removed, std::vector<std::string>{"alpha"});
    // A removal is reported once, not on every later poll.
    EXPECT_TRUE(PollOnce(dir, log).removed.empty());
    // Back again: read as new.
    t.Write("alpha.json", "[1]");
    EXPECT_EQ(PollOnce(dir, log).files, (std::map<std::string, std::string>{{"alpha", "[1]"}}));
}

// A missing directory gives no files and a single log line, however many polls find it missing.
// Once it is created, its files are read normally.
TEST(SnapshotDir, LogsAMissingDirectoryOnceAndPicksItUpWhenItAppears) {
    TempDir t;
    std::vector<std::string> log;
    scanner::SnapshotDir dir(t.path / "later", [&](std::string_view l) { log.emplace_back(l); });
    EXPECT_TRUE(dir.Poll().changed.empty());
    EXPECT_TRUE(dir.Poll().changed.empty());
    EXPECT_EQ(log.size(), 1u);
    fs::create_directory(t.path / "later");
    t.Write("later/a.json", "[]");
    ASSERT_EQ(dir.Poll().changed.size(), 1u);
}

}  // namespace
