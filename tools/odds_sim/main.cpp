// corvanta-odds-sim: writes simulated odds snapshots, one file per source, every few seconds.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "market.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

const char kUsage[] =
    "usage: corvanta-odds-sim --out DIR [options]\n"
    "  --out DIR         where the snapshots go, one SOURCE.json per source\n"
    "  --interval S      seconds between snapshots (default 2)\n"
    "  --events N        matches on offer at any time (default 200)\n"
    "  --bookmakers N    bookmakers, the filter's six first (default 8)\n"
    "  --sources N       snapshot files (default 4)\n"
    "  --seed N          random seed (default 1)\n"
    "  --arbitrage P     chance per line, bookmaker and tick of a lagging price (default 0.002)\n"
    "  --once            write one snapshot of each source and stop\n";

// Written aside and renamed into place, so a reader sees the old file or the new, never half.
bool WriteAtomically(const std::filesystem::path& dir, const std::string& name,
                     const std::string& text) {
    const auto temporary = dir / ("." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, dir / name, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    odds_sim::SimOptions options;
    std::string out;
    double interval = 2;
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "corvanta-odds-sim: missing value after %s\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--out") out = value();
        else if (a == "--interval") interval = std::atof(value());
        else if (a == "--events") options.events = std::atoi(value());
        else if (a == "--bookmakers") options.bookmakers = std::atoi(value());
        else if (a == "--sources") options.sources = std::atoi(value());
        else if (a == "--seed") options.seed = static_cast<std::uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--arbitrage") options.arbitrageRate = std::atof(value());
        else if (a == "--once") once = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "corvanta-odds-sim: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (out.empty() || interval < 0.1 || options.events < 1 || options.bookmakers < 2 ||
        options.sources < 1 || options.sources > options.bookmakers) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "corvanta-odds-sim: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (once) options.staleRate = 0;  // a single snapshot of every source
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);

    odds_sim::Market market(options, std::time(nullptr));
    const auto period = std::chrono::milliseconds(static_cast<long long>(interval * 1000));
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested) {
        const std::time_t now = std::time(nullptr);
        market.Tick(now);
        for (int s = 0; s < market.Sources(); ++s) {
            const std::string json = market.SourceJson(s, now);
            if (json.empty()) continue;  // this source is silent for a while
            if (!WriteAtomically(out, market.SourceName(s) + ".json", json)) {
                std::fprintf(stderr, "corvanta-odds-sim: cannot write into %s\n", out.c_str());
                return 1;
            }
        }
        if (once) break;
        next += period;
        while (!stopRequested && std::chrono::steady_clock::now() < next) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return 0;
}
