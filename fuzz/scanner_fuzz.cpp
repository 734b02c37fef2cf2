// Feeds arbitrary bytes to the scanner as one or two sources' snapshots, scans them twice, and
// reads the texts back with the program's own feed and link-map code. Anything the program could
// misread aborts, so libFuzzer reports it.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "feed/feed_rows.h"
#include "feed/record.h"
#include "scanner/pipeline.h"
#include "text/extract.h"
#include "text/text.h"

namespace {

// Prints the broken property to stderr and aborts, which libFuzzer records as a crash with the
// current input.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Every byte of 0x80 or above must lead a two-byte character, or the program's stepping slips.
bool WellFormedGbk(std::string_view t) {
    // A zero byte fails at once. A byte of 0x80 or above fails when it is last or when the byte
    // after it is below 0x40; otherwise the loop skips that next byte, so it is never judged as a
    // lead. Example: "\x81\x40" passes, "\x81\x20" fails.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == 0) return false;
        if (c >= 0x80) {
            if (i + 1 >= t.size() || static_cast<unsigned char>(t[i + 1]) < 0x40) return false;
            ++i;
        }
    }
    return true;
}

// With no opportunities the feed must split into exactly one notice record. Otherwise there is one
// record per opportunity, in ascending profit order, each with odds above 1, a match time, a dwell
// time, two bracket-free link names that resolve in the link map, and two different bookmakers.
// The 0.0001 slack allows for profits being read back from text.
void CheckTexts(const scanner::ScanResult& r, double minProfit) {
    const scanner::ScanTexts& t = r.texts;
    Check(WellFormedGbk(t.feed), "feed is well-formed GBK without zero bytes");
    Check(WellFormedGbk(t.linkMap), "link map is well-formed GBK");
    Check(WellFormedGbk(t.notes) && WellFormedGbk(t.status), "notes and status are well-formed GBK");
    Check(!IsShortFeed(t.feed), "feed always replaces the program's rows");
    const std::vector<Text> records = SplitFeed(t.feed);
    if (r.stats.opportunities == 0) {
        Check(records.size() == 1, "an empty scan gives one notice record");
        return;
    }
    Check(records.size() == static_cast<std::size_t>(r.stats.opportunities), "one record per opportunity");
    double previous = -1e300;
    for (const Text& rec : records) {
        const double profit = ToNumber(FieldValue(rec, keys::Profit));
        Check(profit >= minProfit - 0.0001, "profit at least the minimum");
        Check(profit >= previous - 0.0001, "best profit last");
        previous = profit;
        Check(ToNumber(FieldValue(rec, keys::Odds1)) > 1 && ToNumber(FieldValue(rec, keys::Odds2)) > 1,
              "odds above 1");
        Check(!MatchTime(rec).empty(), "match time found by its marker");
        Check(!TrimBoth(FieldValue(rec, keys::DwellTime)).empty(), "dwell time present");
        const Text first = FieldValue(rec, keys::FirstLink), second = FieldValue(rec, keys::SecondLink);
        Check(!first.empty() && !second.empty(), "link names present");
        Check(first.find_first_of("[]") == Text::npos, "link name without brackets");
        Check(!LinkAddress(t.linkMap, first).empty() && !LinkAddress(t.linkMap, second).empty(),
              "link names resolve");
        Check(!TextEquals(FieldValue(rec, keys::Bookmaker1), FieldValue(rec, keys::Bookmaker2)),
              "two different bookmakers");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    scanner::ScanOptions options;
    // The range -1 to 20, halved, gives a minimum profit from -0.5 to 10 in half steps.
    options.minProfitPercent = in.ConsumeIntegralInRange(-1, 20) / 2.0;
    options.perLine = in.ConsumeIntegralInRange(0, 5);
    options.maxAge = std::chrono::seconds(in.ConsumeIntegralInRange(0, 120));
    options.tzOffsetMinutes = in.ConsumeIntegralInRange(-12 * 60, 14 * 60);
    // The second scan runs this much later than the first, with the same sources. A step of 0
    // repeats the first scan's time.
    const auto step = std::chrono::seconds(in.ConsumeIntegralInRange(0, 400));
    const std::string rest = in.ConsumeRemainingBytesAsString();
    // A NUL byte, if any, separates a second source.
    const std::size_t cut = rest.find('\0');

    // Every line the scanner hands to this callback must be free of newlines.
    scanner::Scanner s(options, [](std::string_view line) { Check(line.find('\n') == std::string_view::npos, "one line"); });
    const scanner::TimePoint now{std::chrono::seconds(1797076810)};  // 2026-12-12 12:00:10 UTC
    const auto log = [](std::string_view) {};
    s.SetSource("a", scanner::ParseSnapshot(simdjson::padded_string(rest.substr(0, cut)), "a", log), now);
    if (cut != std::string::npos)
        s.SetSource("b", scanner::ParseSnapshot(simdjson::padded_string(rest.substr(cut + 1)), "b", log), now);
    // Both scans must pass the same checks, and the second scan reuses whatever state the first
    // left in the scanner.
    CheckTexts(s.Scan(now), options.minProfitPercent);
    CheckTexts(s.Scan(now + step), options.minProfitPercent);
    return 0;
}
