// corvanta-scanner: reads odds snapshots (files, polled endpoints and the odds provider's API),
// scans them on one thread and serves the texts of the latest scan.
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "aliases_file.h"
#include "fetcher.h"
#include "http_server.h"
#include "metrics.h"
#include "options.h"
#include "provider_source.h"
#include "pipeline.h"
#include "snapshot_dir.h"
#include "state_file.h"

namespace {

using namespace scanner;
using Clock = std::chrono::steady_clock;

// How often the odds directory is looked at between scans.
constexpr std::chrono::milliseconds kDirPoll{200};

// Serialises stderr writes so that lines logged from different threads do not interleave.
std::mutex logMutex;

void LogLine(std::string_view line) {
    std::lock_guard lock(logMutex);
    // %.*s prints exactly line.size() characters, so the view needs no terminating null.
    std::fprintf(stderr, "corvanta-scanner: %.*s\n", static_cast<int>(line.size()), line.data());
}

// Everything that wakes the scanning thread: a stop signal, a fetched snapshot, or news from
// the provider.
struct Inbox {
    // Guards every field below; each writer notifies wake after its change.
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::vector<SnapshotFile> fetched;
    std::vector<std::pair<std::string, std::shared_ptr<const Snapshot>>> parsed;
    std::vector<std::string> gone;
    // Set when the provider refuses the calls; the loop then ends with status 2.
    std::optional<std::string> refused;

    // The wait predicate: it is true whenever there is anything for the loop to take, so a notify
    // sent before the wait starts is not lost.
    bool Waiting() const {
        return stop || !fetched.empty() || !parsed.empty() || !gone.empty() || refused;
    }
};

std::string FormatStats(const ScanStats& s) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "scan: %d sources, %d events, %d lines, %d opportunities, %.1f ms",
                  s.sources, s.events, s.lines, s.opportunities, s.milliseconds);
    return buf;
}

// The provider's source, its news posted to the inbox.
std::unique_ptr<ProviderSource> StartProvider(const Options& options, const char* key, Inbox& inbox) {
    // A missing or empty key is only logged; the provider is still started.
    if (key == nullptr || *key == '\0') {
        LogLine("--api: CORVANTA_ODDS_KEY is not set; the provider will refuse the calls");
    }
    ProviderOptions api{options.apiBase, key != nullptr ? key : "", options.provider, {}};
    api.limits.maxBody = options.maxBody;
    ProviderEvents events;
    // These callbacks take the inbox lock and wake the loop. The inbox must outlive the source,
    // which is why Run resets the provider before returning.
    events.snapshot = [&inbox](const std::string& source, std::shared_ptr<const Snapshot> s) {
        std::lock_guard lock(inbox.mutex);
        inbox.parsed.emplace_back(source, std::move(s));
        inbox.wake.notify_all();
    };
    events.gone = [&inbox](const std::string& source) {
        std::lock_guard lock(inbox.mutex);
        inbox.gone.push_back(source);
        inbox.wake.notify_all();
    };
    events.refused = [&inbox](const std::string& message) {
        std::lock_guard lock(inbox.mutex);
        inbox.refused = message;
        inbox.wake.notify_all();
    };
    return std::make_unique<ProviderSource>(std::move(api), std::move(events), &LogLine);
}

// Returns 0 after a stop signal, 1 when the server will not start and 2 when the provider refuses.
// Sources post to the inbox, and the loop on this thread drains it, parses, scans, publishes and
// saves state.
int Run(const Options& options) {
    Inbox inbox;

    // SIGINT and SIGTERM go to one waiting thread only; every other thread, the server's
    // included, inherits the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This must come before the std::thread below and before the server, fetchers and provider
    // start, since a new thread takes its creator's mask.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread signalWaiter([&] {
        int received = 0;
        // The signal received is not examined: either signal stops the loop, and so does the
        // SIGTERM that Run sends on an error exit.
        sigwait(&signals, &received);
        std::lock_guard lock(inbox.mutex);
        inbox.stop = true;
        inbox.wake.notify_all();
    });

    Scanner scanner(options.scan, &LogLine);
    std::optional<AliasesFile> aliases;
    if (!options.aliasesFile.empty()) aliases.emplace(options.aliasesFile, &LogLine);
    std::optional<StateFile> state;
    if (!options.stateDir.empty()) {
        state.emplace(options.stateDir, &LogLine);
        // The saved state is in place before the first scan.
        state->Restore(scanner, std::chrono::system_clock::now());
    }
    std::optional<SnapshotDir> dir;
    if (!options.oddsDir.empty()) dir.emplace(options.oddsDir, &LogLine);

    Metrics metrics;
    HttpServer server(options.server, metrics);
    std::string error;
    int status = 0;
    // A failed start leaves status 1, which skips the fetchers, the provider and the loop and goes
    // straight to shutdown.
    if (!server.Start(error)) {
        LogLine(error);
        status = 1;
    } else {
        LogLine("serving on " + options.server.bind + ":" + std::to_string(server.Port()));
    }

    std::vector<std::unique_ptr<Fetcher>> fetchers;
    const char* key = std::getenv("CORVANTA_ODDS_KEY");
    for (const std::string& url : options.fetchUrls) {
        if (status != 0) break;
        FetchOptions fetch{url, key != nullptr ? key : "", options.fetchInterval, {}};
        fetch.limits.maxBody = options.maxBody;
        // Fetchers hand over raw bodies; parsing happens on the scanning thread below, where its
        // time is measured.
        fetchers.push_back(std::make_unique<Fetcher>(
            fetch,
            [&inbox](const std::string& source, simdjson::padded_string body) {
                std::lock_guard lock(inbox.mutex);
                inbox.fetched.push_back({source, std::move(body)});
                inbox.wake.notify_all();
            },
            &LogLine));
    }

    std::unique_ptr<ProviderSource> provider;
    if (status == 0 && !options.apiBase.empty()) provider = StartProvider(options, key, inbox);

    auto nextScan = Clock::now();
    while (status == 0) {
        std::vector<SnapshotFile> arrived;
        std::vector<std::pair<std::string, std::shared_ptr<const Snapshot>>> parsed;
        std::vector<std::string> gone;
        {
            std::unique_lock lock(inbox.mutex);
            // Stop is checked before refused, so a stop signal wins when both are pending.
            if (inbox.stop) break;
            if (inbox.refused) {
                // An operator's wrong key or address must fail loudly, not serve an empty feed.
                LogLine(*inbox.refused);
                status = 2;
                break;
            }
            // Swapping takes the batches out at once, so the lock is not held while they are
            // processed.
            arrived.swap(inbox.fetched);
            parsed.swap(inbox.parsed);
            gone.swap(inbox.gone);
        }
        bool changed = false;
        for (auto& [source, snapshot] : parsed) {
            scanner.SetSource(source, std::move(snapshot), std::chrono::system_clock::now());
            changed = true;
        }
        for (const std::string& source : gone) {
            scanner.RemoveSource(source);
            LogLine("source " + source + " removed: the provider no longer lists it");
            changed = true;
        }
        if (aliases) {
            if (std::optional<Aliases> table = aliases->Poll()) {
                scanner.SetAliases(std::move(*table));
                changed = true;
            }
        }
        if (dir) {
            DirChanges changes = dir->Poll();
            // Changed files join the fetched bodies to be parsed below; removed files drop their
            // sources at once.
            for (SnapshotFile& file : changes.changed) arrived.push_back(std::move(file));
            for (const std::string& source : changes.removed) {
                scanner.RemoveSource(source);
                LogLine("source " + source + " removed: its file is gone");
                changed = true;
            }
        }
        for (const SnapshotFile& file : arrived) {
            const auto parseStart = Clock::now();
            auto snapshot = ParseSnapshot(file.bytes, file.source, &LogLine);
            metrics.RecordParse(Clock::now() - parseStart);
            // A body that does not parse changes nothing and forces no scan.
            if (snapshot) {
                scanner.SetSource(file.source, std::move(snapshot), std::chrono::system_clock::now());
                changed = true;
            }
        }
        // Scans on any change and otherwise once per interval, so the texts are republished even
        // when nothing arrives.
        if (changed || Clock::now() >= nextScan) {
            if (provider) {
                // Notices and credits are read just before the scan, so what is published matches
                // the provider's latest state.
                scanner.SetNotices(provider->Notices());
                const auto credits = provider->CreditsRemaining();
                metrics.SetCreditsRemaining(credits ? std::optional<double>(static_cast<double>(*credits)) : std::nullopt);
            }
            const auto now = std::chrono::system_clock::now();
            const ScanResult result = scanner.Scan(now);
            server.Publish(result.texts, now);
            metrics.RecordScan(result.stats, now);
            LogLine(FormatStats(result.stats));
            if (state) state->SaveSometimes(scanner, now);
            // Counted from the end of the scan, so a slow scan does not lead straight into
            // another.
            nextScan = Clock::now() + options.interval;
        }
        std::unique_lock lock(inbox.mutex);
        // With a directory, the loop wakes at least every kDirPoll to poll it; otherwise it sleeps
        // until the next scan or a notification.
        const auto wakeAt = dir ? std::min(nextScan, Clock::now() + kDirPoll) : nextScan;
        inbox.wake.wait_until(lock, wakeAt, [&] { return inbox.Waiting(); });
    }

    // The sources are stopped before the state is saved and before inbox goes out of scope, since
    // their callbacks write to it.
    provider.reset();
    fetchers.clear();
    if (state && status == 0) state->Save(scanner, std::chrono::system_clock::now());
    if (status != 0) {
        // Wake the signal thread so it can be joined.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
    }
    // join returns once the waiter has taken a signal, either the user's or the SIGTERM sent
    // above.
    signalWaiter.join();
    if (status == 0) LogLine("stopped");
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = scanner::ParseOptions(argc, argv, error);
    if (!options) {
        // Bad options print the error and the usage to stderr and exit with status 2.
        std::fprintf(stderr, "corvanta-scanner: %s\n%s", error.c_str(), scanner::kUsage);
        return 2;
    }
    if (options->help) {
        std::fputs(scanner::kUsage, stdout);
        return 0;
    }
    if (options->version) {
        std::puts("corvanta-scanner " CORVANTA_VERSION);
        return 0;
    }
    // libcurl's global setup runs before any thread is started, and its cleanup runs after Run has
    // stopped them all.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int status = Run(*options);
    curl_global_cleanup();
    return status;
}
