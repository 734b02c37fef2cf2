// corvanta-odds-sim: a simulated odds market, written as snapshot files (one per source, every
// few seconds), served as the odds provider's API, or both.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "api_handler.h"
#include "api_server.h"
#include "market.h"

namespace {

// Set by the signal handler; the main loop checks it at least every 50 ms.
std::atomic<bool> stopRequested{false};

// Only stores the flag; the loop does the stopping.
void OnSignal(int) { stopRequested = true; }

const char kUsage[] =
    "usage: corvanta-odds-sim --out DIR | --serve PORT [options]\n"
    "  --out DIR         where the snapshots go, one SOURCE.json per source\n"
    "  --interval S      seconds between price moves and snapshots (default 2)\n"
    "  --events N        matches on offer at any time (default 200)\n"
    "  --bookmakers N    bookmakers, the filter's six first (default 8; 9 with --serve,\n"
    "                    the ninth an exchange)\n"
    "  --sources N       snapshot files (default 4)\n"
    "  --seed N          random seed (default 1)\n"
    "  --arbitrage P     chance per line, bookmaker and tick of a lagging price (default 0.002)\n"
    "  --standing P      the first match's handicap line stays P %% too generous at the first\n"
    "                    bookmaker, home side (default 0: none)\n"
    "  --once            write one snapshot of each source and stop\n"
    "The provider's API (GET /v4/sports and /v4/sports/{sport}/odds):\n"
    "  --serve PORT      answer it on PORT (0: any free port, logged at start)\n"
    "  --bind ADDRESS    address to listen on (default 127.0.0.1)\n"
    "  --key K           the one apiKey accepted (default: any)\n"
    "  --credits N       the quota at start (default 100000)\n"
    "  --credits-period S  the quota starts afresh every S seconds (default: never)\n"
    "  --fail WHICH:WHAT answer requests with an error, repeatable: WHICH is a request number\n"
    "                    (N, N-M, N-), 'sports' or a sport key; WHAT a status (401, 422, 429,\n"
    "                    500, 502...), an error code (DEACTIVATED_KEY...) or 'broken'\n";

// Written aside and renamed into place, so a reader sees the old file or the new, never half.
bool WriteAtomically(const std::filesystem::path& dir, const std::string& name,
                     const std::string& text) {
    // The temporary name starts with a dot and sits in the same directory, so the rename stays
    // within one file system and a reader looking for SOURCE.json never matches it.
    const auto temporary = dir / ("." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // The check comes after the write, so a failed open and a short write both return false.
        // The block closes the stream before the rename.
        if (!out) return false;
    }
    std::error_code ec;
    // rename replaces an existing target, so the previous snapshot is swapped out in one step.
    std::filesystem::rename(temporary, dir / name, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    odds_sim::SimOptions options;
    odds_sim::ApiOptions api;
    std::string out, bind = "127.0.0.1";
    long serve = -1;
    bool bookmakersGiven = false;
    double interval = 2;
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument; if the option is the last one, exits with status 2.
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
        else if (a == "--bookmakers") {
            options.bookmakers = std::atoi(value());
            bookmakersGiven = true;
        }
        else if (a == "--sources") options.sources = std::atoi(value());
        else if (a == "--seed") options.seed = static_cast<std::uint32_t>(std::strtoul(value(), nullptr, 10));
        else if (a == "--arbitrage") options.arbitrageRate = std::atof(value());
        else if (a == "--standing") options.standingPercent = std::atof(value());
        else if (a == "--once") once = true;
        else if (a == "--serve") serve = std::strtol(value(), nullptr, 10);
        else if (a == "--bind") bind = value();
        else if (a == "--key") api.key = value();
        else if (a == "--credits") api.credits = std::atoll(value());
        else if (a == "--credits-period") api.creditsPeriodSeconds = std::atoll(value());
        else if (a == "--fail") {
            // Each --fail adds one cue; the first unreadable one stops the program with status 2.
            odds_sim::Cue cue;
            std::string error;
            if (!odds_sim::ParseCue(value(), cue, error)) {
                std::fprintf(stderr, "corvanta-odds-sim: %s\n", error.c_str());
                return 2;
            }
            api.cues.push_back(cue);
        }
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "corvanta-odds-sim: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // serve stays -1 unless --serve is given, and any negative value also means no server.
    const bool serving = serve >= 0;
    // With the API served and no --bookmakers, 9 bookmakers bring in the table's ninth, the
    // exchange.
    if (serving && !bookmakersGiven) options.bookmakers = 9;
    // Rejects having neither output, --once together with a server, ports above 65535, intervals
    // under 0.1 s, and counts that cannot work. For example, more sources than bookmakers would
    // leave a source without a bookmaker of its own.
    if ((out.empty() && !serving) || (once && serving) || serve > 65535 || interval < 0.1 ||
        options.events < 1 || options.bookmakers < 2 || options.sources < 1 ||
        options.sources > options.bookmakers || api.credits < 0 || api.creditsPeriodSeconds < 0 ||
        options.standingPercent < 0) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::error_code ec;
    // ec stays clear when --out is not given, so the check below fires only on a failed create.
    if (!out.empty()) std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "corvanta-odds-sim: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (once) options.staleRate = 0;  // a single snapshot of every source
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);

    odds_sim::Market market(options, std::time(nullptr));
    // The server's thread answers from the market between ticks.
    std::mutex marketMutex;
    odds_sim::ApiHandler handler(api, std::time(nullptr));
    // The server is built even without --serve, on port 0, but it is started only when serving.
    odds_sim::ApiServer server(bind, static_cast<std::uint16_t>(serving ? serve : 0),
                               [&](const odds_sim::ApiRequest& request) {
                                   // The lock keeps Handle from reading the market while Tick
                                   // changes it. It also serialises the handler's quota counters.
                                   std::lock_guard lock(marketMutex);
                                   odds_sim::ApiReply reply = handler.Handle(request, market, std::time(nullptr));
                                   // The summary is logged for every request, errors included.
                                   std::fprintf(stderr, "corvanta-odds-sim: %s\n", reply.summary.c_str());
                                   return reply;
                               });
    if (serving) {
        std::string error;
        if (!server.Start(error)) {
            std::fprintf(stderr, "corvanta-odds-sim: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "corvanta-odds-sim: odds API serving on %s:%u with %lld credits\n",
                     bind.c_str(), static_cast<unsigned>(server.Port()), api.credits);
    }
    // The interval in whole milliseconds: 2.5 s becomes 2500 ms.
    const auto period = std::chrono::milliseconds(static_cast<long long>(interval * 1000));
    // next advances by a fixed period from the first tick, so the schedule does not drift by the
    // time each tick takes. A late tick shortens or skips the following wait.
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested) {
        const std::time_t now = std::time(nullptr);
        {
            std::lock_guard lock(marketMutex);
            // Only Tick takes the lock. This thread is the only one that changes the market, so
            // the snapshot reads below need none.
            market.Tick(now);
        }
        for (int s = 0; !out.empty() && s < market.Sources(); ++s) {
            const std::string json = market.SourceJson(s, now);
            if (json.empty()) continue;  // this source is silent for a while
            // A failed write ends the program with status 1, even while serving.
            if (!WriteAtomically(out, market.SourceName(s) + ".json", json)) {
                std::fprintf(stderr, "corvanta-odds-sim: cannot write into %s\n", out.c_str());
                return 1;
            }
        }
        if (once) break;
        next += period;
        // Sleeping in 50 ms steps lets a signal end the wait within about 50 ms.
        while (!stopRequested && std::chrono::steady_clock::now() < next) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return 0;
}
