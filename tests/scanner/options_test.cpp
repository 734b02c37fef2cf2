// The command line: defaults, every option, and the values it must refuse.
#include <gtest/gtest.h>

#include <vector>

#include "options.h"

namespace {

// Prepends a program name so the array has the argv layout, with the program in slot zero. The
// error text is copied out only when the caller passes a pointer, so tests that check only success
// or failure can leave it out.
std::optional<scanner::Options> Parse(std::vector<const char*> args, std::string* error = nullptr) {
    args.insert(args.begin(), "corvanta-scanner");
    std::string e;
    // argc is an int while the vector's size is a size_t, hence the cast; data() gives the const
    // char* array that ParseOptions reads.
    auto o = scanner::ParseOptions(static_cast<int>(args.size()), args.data(), e);
    if (error) *error = e;
    return o;
}

// With only an odds directory, every other field keeps its default. Worked default: maxBody is 64u
// << 20 = 67108864 bytes, so the body limit is counted in MiB. tzOffsetMinutes 480 is eight hours
// east of UTC.
TEST(ScannerOptions, DefaultsWithOnlyADirectory) {
    const auto o = Parse({"--odds", "odds"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->oddsDir, "odds");
    EXPECT_EQ(o->interval, std::chrono::milliseconds(2000));
    EXPECT_EQ(o->fetchInterval, std::chrono::milliseconds(10000));
    EXPECT_EQ(o->scan.minProfitPercent, 0.5);
    EXPECT_EQ(o->scan.perLine, 3);
    EXPECT_EQ(o->scan.maxAge, std::chrono::seconds(30));
    EXPECT_EQ(o->scan.tzOffsetMinutes, 480);
    EXPECT_EQ(o->server.bind, "127.0.0.1");
    EXPECT_EQ(o->server.port, 8080);
    EXPECT_EQ(o->maxBody, 64u << 20);
    EXPECT_TRUE(o->apiBase.empty());
}

TEST(ScannerOptions, TheProvidersOptions) {
    // The base URL is given with a trailing slash, and apiBase is expected without it.
    const auto d = Parse({"--api", "https://api.example.com/"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->apiBase, "https://api.example.com");
    EXPECT_TRUE(d->provider.sports.empty());
    EXPECT_EQ(d->provider.regions, "eu,uk");
    EXPECT_EQ(d->provider.markets, "h2h,spreads,totals");
    EXPECT_EQ(d->provider.bookmakers, "");
    // creditsPerHour and quotaResets are optionals that stay empty unless given, so these checks
    // test for absence rather than for a zero.
    EXPECT_FALSE(d->provider.creditsPerHour);
    EXPECT_FALSE(d->provider.quotaResets);
    EXPECT_EQ(d->provider.minInterval, std::chrono::milliseconds(10000));
    EXPECT_EQ(d->provider.maxAge, std::chrono::seconds(30));

    // A second command line uses both --odds and --api. Seconds become milliseconds:
    // --min-interval 30 is 30000 ms. --max-body is in MiB, so 8 becomes 8u << 20 bytes. Sport
    // names keep their case and inner spaces, and --max-age 90 is checked on provider.maxAge.
    const auto o = Parse({"--odds", "d", "--api", "http://127.0.0.1:9000/odds", "--sports",
                          "soccer,Ice Hockey,tennis_atp", "--regions", "uk", "--markets", "h2h",
                          "--bookmakers", "pinnacle,betfair_ex_eu", "--credits-per-hour", "250",
                          "--quota-resets", "2027-01-15", "--min-interval", "30", "--max-body",
                          "8", "--max-age", "90"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->apiBase, "http://127.0.0.1:9000/odds");
    EXPECT_EQ(o->provider.sports, (std::vector<std::string>{"soccer", "Ice Hockey", "tennis_atp"}));
    EXPECT_EQ(o->provider.regions, "uk");
    EXPECT_EQ(o->provider.markets, "h2h");
    EXPECT_EQ(o->provider.bookmakers, "pinnacle,betfair_ex_eu");
    EXPECT_EQ(o->provider.creditsPerHour, 250);
    ASSERT_TRUE(o->provider.quotaResets);
    // The reset day is read as midnight UTC, and the expected number is that instant's seconds
    // since the epoch.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                  o->provider.quotaResets->time_since_epoch()).count(),
              1799971200);  // 2027-01-15T00:00:00Z
    EXPECT_EQ(o->provider.minInterval, std::chrono::milliseconds(30000));
    EXPECT_EQ(o->maxBody, 8u << 20);
    EXPECT_EQ(o->provider.maxAge, std::chrono::seconds(90));
}

TEST(ScannerOptions, TakesEveryOption) {
    // --fetch may repeat and keeps its order. Fractional seconds are allowed: 2.5 gives 2500 ms
    // and 0.5 gives 500 ms. The zone -05:30 gives -(5 * 60 + 30) = -330 minutes. Port 0 is
    // accepted and stored as it is.
    const auto o = Parse({"--fetch", "https://a/{KEY}", "--fetch", "http://b", "--fetch-interval",
                          "2.5", "--interval", "0.5", "--min-profit", "1.25", "--per-line", "5",
                          "--max-age", "90", "--tz", "-05:30", "--bind", "0.0.0.0", "--port", "0"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->fetchUrls, (std::vector<std::string>{"https://a/{KEY}", "http://b"}));
    EXPECT_EQ(o->fetchInterval, std::chrono::milliseconds(2500));
    EXPECT_EQ(o->interval, std::chrono::milliseconds(500));
    EXPECT_EQ(o->scan.minProfitPercent, 1.25);
    EXPECT_EQ(o->scan.perLine, 5);
    EXPECT_EQ(o->scan.maxAge, std::chrono::seconds(90));
    EXPECT_EQ(o->scan.tzOffsetMinutes, -330);
    EXPECT_EQ(o->server.bind, "0.0.0.0");
    EXPECT_EQ(o->server.port, 0);
}

TEST(ScannerOptions, RefusesWhatItCannotUse) {
    // Every case must be refused with a non-empty error. The cases cover: no source at all; a flag
    // without its value; an unknown flag; a port too large or not wholly numeric; zero or negative
    // counts and intervals; a NaN profit; zones without a sign or minutes, or beyond +14:00; an
    // API base with another scheme, no host, or a query; zero credits; malformed or out-of-range
    // reset days; a 0.5 s minimum interval; empty region or market entries; and a sport with query
    // characters.
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"--interval", "2"},
        {"--odds"},
        {"--odds", "d", "--verbose", "1"},
        {"--odds", "d", "--port", "65536"},
        {"--odds", "d", "--port", "80x"},
        {"--odds", "d", "--per-line", "0"},
        {"--odds", "d", "--min-profit", "-1"},
        {"--odds", "d", "--min-profit", "nan"},
        {"--odds", "d", "--interval", "0"},
        {"--odds", "d", "--max-age", "-3"},
        {"--odds", "d", "--tz", "08:00"},
        {"--odds", "d", "--tz", "+8"},
        {"--odds", "d", "--tz", "+15:00"},
        {"--api", "ftp://odds.example.com"},
        {"--api", "https://"},
        {"--api", "https://a/b?apiKey=x"},
        {"--api", "https://a", "--credits-per-hour", "0"},
        {"--api", "https://a", "--quota-resets", "2027-13-01"},
        {"--api", "https://a", "--quota-resets", "2027-1-1"},
        {"--api", "https://a", "--quota-resets", "9999-01-01"},  // past the clock's range
        {"--api", "https://a", "--min-interval", "0.5"},
        {"--api", "https://a", "--max-body", "0"},
        {"--api", "https://a", "--regions", ""},
        {"--api", "https://a", "--markets", "h2h,,totals"},
        {"--api", "https://a", "--sports", "soccer&x=1"},
    };
    for (const auto& args : bad) {
        std::string error;
        std::string shown;
        // The arguments are joined with spaces so a failing case is named in the assertion
        // message.
        for (const char* a : args) shown += std::string(a) + " ";
        EXPECT_FALSE(Parse(args, &error)) << shown;
        EXPECT_FALSE(error.empty()) << shown;
    }
}

TEST(ScannerOptions, TimeZoneForms) {
    struct Case {
        const char* text;
        int minutes;
    } cases[] = {{"+08:00", 480}, {"+0800", 480}, {"-03:30", -210}, {"Z", 0}, {"UTC", 0},
                 {"+14:00", 840}};
    // ParseTzOffset returns minutes east of UTC. The colon is optional, "Z" and "UTC" both mean
    // zero, and +14:00 is accepted while +15:00 is refused in the previous test.
    for (const auto& c : cases) EXPECT_EQ(scanner::ParseTzOffset(c.text), c.minutes) << c.text;
}

}  // namespace

// Matching defaults are a 15-minute start-time tolerance, a 0.9 name threshold and no aliases
// file. --time-tolerance takes whole minutes: -1, 1441 (past a day's 1440), 2.5 and non-numbers
// are refused. --name-threshold refuses 0, negative numbers, values above 1 and nan.
TEST(ScannerOptions, MatchingAcrossSources) {
    const auto d = Parse({"--odds", "odds"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->scan.timeTolerance, std::chrono::minutes(15));
    EXPECT_EQ(d->scan.nameThreshold, 0.9);
    EXPECT_EQ(d->aliasesFile, "");
    const auto o = Parse({"--odds", "odds", "--time-tolerance", "5", "--name-threshold", "0.95", "--aliases",
                          "aliases.txt"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->scan.timeTolerance, std::chrono::minutes(5));
    EXPECT_EQ(o->scan.nameThreshold, 0.95);
    EXPECT_EQ(o->aliasesFile, "aliases.txt");
    for (const char* bad : {"-1", "1441", "2.5", "x"}) EXPECT_FALSE(Parse({"--odds", "o", "--time-tolerance", bad})) << bad;
    for (const char* bad : {"0", "1.01", "-0.5", "nan"}) EXPECT_FALSE(Parse({"--odds", "o", "--name-threshold", bad})) << bad;
}
