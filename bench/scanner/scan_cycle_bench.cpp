// Times the scanner's work on one large snapshot file against a bare simdjson pass over the same
// bytes, and reports the process's peak memory.
//   scan_cycle_bench FILE
// First the cycles alone (read, parse, scan and render, the snapshot replaced each cycle), for
// the peak memory of the scanner's own work; then bare passes and cycles taking turns on the
// same bytes, so that a busy moment on the machine touches both alike.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <simdjson.h>

#include "scanner/pipeline.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double PeakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

simdjson::padded_string Load(const char* path) {
    auto loaded = simdjson::padded_string::load(path);
    if (loaded.error()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    return std::move(loaded).value_unsafe();
}

// The yardstick: simdjson's on-demand API walking to every price and reading it.
struct BarePass {
    simdjson::ondemand::parser parser;
    double checksum = 0;
    std::size_t prices = 0;

    double Run(const simdjson::padded_string& json) {
        const auto start = Clock::now();
        checksum = 0;
        prices = 0;
        auto doc = parser.iterate(json);
        for (auto event : doc.get_array()) {
            for (auto book : event["bookmakers"].get_array()) {
                for (auto market : book["markets"].get_array()) {
                    for (auto outcome : market["outcomes"].get_array()) {
                        checksum += outcome["price"].get_double();
                        ++prices;
                    }
                }
            }
        }
        return Ms(Clock::now() - start);
    }
};

// The scanner's cycle on one snapshot file, as the program runs it: parse, swap the source's
// snapshot, scan and render. The file's bytes are freed after the scan, as the program does.
struct CycleTimes {
    double parse = 0, scan = 0, cycle = 0;
};

class ScanCycle {
public:
    ScanCycle()
        : scan_(Options(), [](std::string_view line) {
              std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
          }) {}

    bool Run(const simdjson::padded_string& json, CycleTimes& t) {
        const auto t1 = Clock::now();
        auto snapshot = scanner::ParseSnapshot(json, "bench", [](std::string_view) {});
        if (!snapshot) return false;
        const auto now = std::chrono::system_clock::now();
        scan_.SetSource("bench", std::move(snapshot), now);
        const auto t2 = Clock::now();
        const scanner::ScanResult result = scan_.Scan(now);
        const auto t3 = Clock::now();
        stats = result.stats;
        feedBytes = result.texts.feed.size();
        t = {Ms(t2 - t1), Ms(t3 - t2), Ms(t3 - t1)};
        return true;
    }

    double Rescan() {
        const auto start = Clock::now();
        scan_.Scan(std::chrono::system_clock::now());
        return Ms(Clock::now() - start);
    }

    scanner::ScanStats stats;
    std::size_t feedBytes = 0;

private:
    // The match start times lie ahead of the file's own clock; scan at the time it was written.
    static scanner::ScanOptions Options() {
        scanner::ScanOptions options;
        options.maxAge = std::chrono::hours(24);
        return options;
    }

    scanner::Scanner scan_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scan_cycle_bench FILE\n");
        return 2;
    }
    const char* path = argv[1];
    ScanCycle cycle;
    std::vector<double> read, parse, scan, cycles, rescans;
    std::size_t bytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        simdjson::padded_string json = Load(path);
        read.push_back(Ms(Clock::now() - start));
        bytes = json.size();
        CycleTimes t;
        if (!cycle.Run(json, t)) {
            std::fprintf(stderr, "the snapshot does not parse\n");
            return 1;
        }
        parse.push_back(t.parse);
        scan.push_back(t.scan);
        cycles.push_back(t.cycle);
    }
    for (int round = 0; round < kRounds; ++round) rescans.push_back(cycle.Rescan());
    // Read before the bare passes, whose own parser would add its buffers.
    const double peak = PeakMb();

    BarePass bare;
    std::vector<double> pairedBare, pairedCycle, ratios;
    for (int round = 0; round < kRounds; ++round) {
        const simdjson::padded_string json = Load(path);
        const double b = bare.Run(json);
        CycleTimes t;
        if (!cycle.Run(json, t)) return 1;
        pairedBare.push_back(b);
        pairedCycle.push_back(t.cycle);
        ratios.push_back(t.cycle / b);
    }

    const scanner::ScanStats& s = cycle.stats;
    std::printf("snapshot_mb=%.1f events=%d lines=%d opportunities=%d feed_kb=%.1f prices=%zu "
                "checksum=%.2f read_ms=%.1f parse_ms=%.1f scan_render_ms=%.1f rescan_ms=%.1f "
                "cycle_ms=%.1f cycle_peak_mb=%.1f paired_bare_ms=%.1f paired_cycle_ms=%.1f "
                "paired_ratio=%.2f\n",
                bytes / 1e6, s.events, s.lines, s.opportunities, cycle.feedBytes / 1e3, bare.prices,
                bare.checksum, Median(read), Median(parse), Median(scan), Median(rescans),
                Median(cycles), peak, Median(pairedBare), Median(pairedCycle), Median(ratios));
    return 0;
}
