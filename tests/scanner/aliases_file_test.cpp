// The aliases file as the running scanner sees it: read when it appears, read again when it is
// edited, and a file that goes away leaves the aliases in use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aliases_file.h"
#include "scanner/team_names.h"

using namespace scanner;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "aliases-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

void Write(const fs::path& file, const std::string& text) {
    // A new file moved into place, as editors and deployment tools save.
    const fs::path temp = file.string() + ".new";
    std::ofstream(temp, std::ios::binary) << text;
    fs::rename(temp, file);
}

bool Joins(const Aliases& a, const char* x, const char* y) {
    return a.Canonical(NormaliseTeam(x).keyHash) == a.Canonical(NormaliseTeam(y).keyHash);
}

}  // namespace

TEST(AliasesFile, AnEditIsPickedUpWithoutARestart) {
    TempDir dir;
    const fs::path file = dir.path / "aliases.txt";
    std::vector<std::string> log;
    AliasesFile aliases(file.string(), [&](std::string_view l) { log.emplace_back(l); });

    EXPECT_FALSE(aliases.Poll()) << "no file yet";
    EXPECT_FALSE(aliases.Poll());
    ASSERT_EQ(log.size(), 1u) << "a missing file is logged once";

    Write(file, "Wolves = Wolverhampton Wanderers\nnot an alias\n");
    std::optional<Aliases> first = aliases.Poll();
    ASSERT_TRUE(first);
    EXPECT_TRUE(Joins(*first, "Wolves", "Wolverhampton Wanderers"));
    EXPECT_FALSE(Joins(*first, "Spurs", "Tottenham Hotspur"));
    EXPECT_FALSE(aliases.Poll()) << "unchanged: nothing new";
    EXPECT_NE(log.at(1).find("line 2"), std::string::npos) << log.at(1);

    Write(file, "Wolves = Wolverhampton Wanderers\nSpurs = Tottenham Hotspur\n");
    std::optional<Aliases> second = aliases.Poll();
    ASSERT_TRUE(second);
    EXPECT_TRUE(Joins(*second, "Spurs", "Tottenham Hotspur"));

    fs::remove(file);
    const std::size_t before = log.size();
    EXPECT_FALSE(aliases.Poll());
    EXPECT_FALSE(aliases.Poll());
    EXPECT_EQ(log.size(), before + 1) << "gone: logged once, the aliases in use stay";
    Write(file, "Spurs = Tottenham Hotspur\n");
    EXPECT_TRUE(aliases.Poll()) << "back again";
}
