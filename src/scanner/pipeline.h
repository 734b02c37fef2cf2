// The scanner's pure pipeline: odds snapshots in, the four published texts out. No sockets, no
// files, no clock of its own: the caller passes `now`, so every step can be tested as a function.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "commission.h"

namespace scanner {

using TimePoint = std::chrono::system_clock::time_point;

// One line of the log (no trailing newline). Never handed a secret.
using Log = std::function<void(std::string_view line)>;

struct ScanOptions {
    double minProfitPercent = 0.5;   // --min-profit
    int perLine = 3;                 // --per-line
    std::chrono::seconds maxAge{30}; // --max-age
    int tzOffsetMinutes = 8 * 60;    // --tz (+08:00)
    CommissionTable commission;      // --commission KEY=PERCENT
    // Two sources' events are one match only if their starts are this close (--time-tolerance).
    std::chrono::minutes timeTolerance{15};
    // How alike two spellings of a team must be when neither is the other normalised nor an alias
    // (--name-threshold). From the team-pair fixture: no look-alike pair scores above 0, and the
    // same-match pairs that need the similarity score 0.94 and up.
    double nameThreshold = 0.9;
};

// One source's events as parsed from its JSON array. Opaque to the shell.
struct Snapshot;

// The operator's team aliases, parsed (aliases.h).
struct Aliases;

// Parses one source's snapshot. Events that lack what a market needs are skipped with one log
// line each; a text that does not parse at all gives nullptr (one log line). Never throws.
std::shared_ptr<const Snapshot> ParseSnapshot(const simdjson::padded_string& json,
                                              std::string_view sourceName, const Log& log);

// What the server publishes after one scan, swapped in whole.
struct ScanTexts {
    std::string feed;     // /777.asp, GBK
    std::string linkMap;  // /999.txt, GBK
    std::string notes;    // /user.asp?a=8, GBK, lines separated by '|'
    std::string status;   // /status, GBK HTML: sources, notices, every opportunity (operator only)
    std::string home;     // /, GBK HTML: what a bettor may see (time of the scan, how many opportunities)
};

// A source as a scan saw it, for the operator's metrics.
struct SourceFreshness {
    std::string name;
    TimePoint newestPrice{};  // last_update of its newest price; the epoch when it has none
};

struct ScanStats {
    int sources = 0;
    std::vector<SourceFreshness> freshness;  // one per source, by name
    int events = 0;         // distinct matches after merging sources
    int lines = 0;          // two-way lines with fresh prices on both sides
    int opportunities = 0;  // in the feed
    double milliseconds = 0;
};

struct ScanResult {
    ScanTexts texts;
    ScanStats stats;
};

// Keeps the latest good snapshot of each source, the dwell times and the link names from scan
// to scan. Not thread-safe: one thread owns it.
class Scanner {
public:
    Scanner(ScanOptions options, Log log);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // A source's new good snapshot replaces its previous one (received: when it was read).
    // A null snapshot changes nothing: the previous good one stays in use.
    void SetSource(const std::string& name, std::shared_ptr<const Snapshot> snapshot,
                   TimePoint received);
    // The source is gone (its file was deleted).
    void RemoveSource(const std::string& name);

    // Lines for the operator on the status page from the next scan on (the provider's credits, a
    // warning about the budget), plain UTF-8. They replace the previous ones.
    void SetNotices(std::vector<std::string> lines);

    // The operator's team aliases from the next scan on, replacing the previous ones.
    void SetAliases(Aliases aliases);

    // Scans every source's latest snapshot at `now` and renders the four texts.
    ScanResult Scan(TimePoint now);

    // What a restart must not lose, as text: when each standing opportunity was first seen, and
    // the link names still held.
    std::string ExportState(TimePoint now) const;
    // Takes back ExportState's text before the first scan. A text older than `maxAge`, or not
    // whole, changes nothing: false, with the reason.
    bool ImportState(std::string_view text, TimePoint now, std::chrono::seconds maxAge, std::string& why);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace scanner
