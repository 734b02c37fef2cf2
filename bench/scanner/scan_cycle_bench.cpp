// Times the scanner's work on one large snapshot file, or a bare simdjson pass over the same
// bytes for comparison, and reports the process's peak memory. Run each mode in its own
// process so the peaks do not mix.
//   scan_cycle_bench cycle FILE   read, parse, scan and render, the snapshot replaced each cycle
//   scan_cycle_bench bare FILE    on-demand pass that visits every price
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

int Bare(const char* path) {
    const simdjson::padded_string json = Load(path);
    simdjson::ondemand::parser parser;
    std::vector<double> times;
    double sum = 0;
    size_t prices = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        sum = 0;
        prices = 0;
        auto doc = parser.iterate(json);
        for (auto event : doc.get_array()) {
            for (auto book : event["bookmakers"].get_array()) {
                for (auto market : book["markets"].get_array()) {
                    for (auto outcome : market["outcomes"].get_array()) {
                        sum += outcome["price"].get_double();
                        ++prices;
                    }
                }
            }
        }
        times.push_back(Ms(Clock::now() - start));
    }
    std::printf("bare_ms=%.1f bare_best_ms=%.1f prices=%zu checksum=%.2f bare_peak_mb=%.1f\n",
                Median(times), *std::min_element(times.begin(), times.end()), prices, sum,
                PeakMb());
    return 0;
}

int Cycle(const char* path) {
    // The match start times lie ahead of the file's own clock; scan at the time it was written.
    scanner::ScanOptions options;
    options.maxAge = std::chrono::hours(24);
    scanner::Scanner scan(options, [](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    std::vector<double> read, parse, scanMs, cycle;
    scanner::ScanStats stats;
    size_t bytes = 0, feedBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto t0 = Clock::now();
        simdjson::padded_string json = Load(path);
        const auto t1 = Clock::now();
        auto snapshot = scanner::ParseSnapshot(json, "bench", [](std::string_view) {});
        if (!snapshot) {
            std::fprintf(stderr, "the snapshot does not parse\n");
            return 1;
        }
        bytes = json.size();
        json = simdjson::padded_string();  // the bytes are not needed once parsed
        const auto now = std::chrono::system_clock::now();
        scan.SetSource("bench", std::move(snapshot), now);
        const auto t2 = Clock::now();
        const scanner::ScanResult result = scan.Scan(now);
        const auto t3 = Clock::now();
        stats = result.stats;
        feedBytes = result.texts.feed.size();
        read.push_back(Ms(t1 - t0));
        parse.push_back(Ms(t2 - t1));
        scanMs.push_back(Ms(t3 - t2));
        cycle.push_back(Ms(t3 - t1));
    }
    // The scan alone, on a snapshot already in place.
    std::vector<double> rescans;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        scan.Scan(std::chrono::system_clock::now());
        rescans.push_back(Ms(Clock::now() - start));
    }
    std::printf("snapshot_mb=%.1f events=%d lines=%d opportunities=%d feed_kb=%.1f read_ms=%.1f "
                "parse_ms=%.1f scan_render_ms=%.1f rescan_ms=%.1f cycle_ms=%.1f "
                "cycle_peak_mb=%.1f\n",
                bytes / 1e6, stats.events, stats.lines, stats.opportunities, feedBytes / 1e3,
                Median(read), Median(parse), Median(scanMs), Median(rescans), Median(cycle),
                PeakMb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scan_cycle_bench cycle|bare FILE\n");
        return 2;
    }
    if (std::strcmp(argv[1], "bare") == 0) return Bare(argv[2]);
    if (std::strcmp(argv[1], "cycle") == 0) return Cycle(argv[2]);
    return 2;
}
