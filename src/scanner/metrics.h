// The operator's figures, served as /metrics in the Prometheus text format. Requests are counted
// on the server's threads with relaxed atomics, so counting never makes a request wait; the scan's
// figures come from its result and the shell's own timings, recorded by the scanning thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pipeline.h"

namespace scanner {

// Every path a request is counted under. Anything else is Other, so a client cannot make the
// label set grow.
enum class RequestPath : std::uint8_t { Feed, LinkMap, Notes, Home, Status, Metrics, Other, Count };

// The statuses the server answers with; any other is counted under the last.
inline constexpr std::array<unsigned, 8> kCountedStatuses = {200, 304, 403, 404, 405, 431, 503, 0};

// Counts in fixed buckets of seconds, written by one thread, read by the scrape.
class DurationHistogram {
public:
    static constexpr std::array<double, 11> kBounds = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                       0.5,   1,    2.5,   5,    10};
    void Observe(double seconds);
    void Render(std::string& out, const char* name, const char* help) const;

private:
    std::array<std::uint64_t, kBounds.size() + 1> counts_{};  // the last: above every bound
    double sum_ = 0;
};

class Metrics {
public:
    // Any thread; never blocks.
    void CountRequest(RequestPath path, unsigned status);

    // The scanning thread.
    void RecordScan(const ScanStats& stats, TimePoint when);
    void RecordParse(std::chrono::duration<double> took);
    // The provider's credits left, as its last answer said; nothing while unknown.
    void SetCreditsRemaining(std::optional<double> credits);

    // The whole exposition, ages counted at `now`.
    std::string Render(TimePoint now) const;

private:
    static constexpr std::size_t kPaths = static_cast<std::size_t>(RequestPath::Count);
    std::array<std::array<std::atomic<std::uint64_t>, kCountedStatuses.size()>, kPaths> requests_{};

    mutable std::mutex mutex_;  // the scan's figures below; never taken on a request's path
    DurationHistogram scanDuration_;
    DurationHistogram parseDuration_;
    bool scanned_ = false;
    TimePoint lastScan_{};
    int opportunities_ = 0;
    std::vector<SourceFreshness> sources_;
    std::optional<double> credits_;
};

}  // namespace scanner
