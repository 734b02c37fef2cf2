/*
 * Collects the operator's figures and renders them as Prometheus text. Request counts live in a
 * fixed table of relaxed atomics indexed by path and status, so any thread counts without a lock.
 * Timings, the last scan's figures and the provider's credits sit behind one mutex that the
 * scanning thread and the scrape share. Render writes the locked figures first, releases the
 * mutex, and only then reads the counters.
 */
#include "metrics.h"

#include <cstdio>

namespace scanner {
namespace {

// One label per RequestPath value, in the enum's order, because Render indexes this table by the
// path's number; the static_assert below stops the build if the enum gains or loses a member
// without this table following.
constexpr const char* kPathLabels[] = {"/777.asp", "/999.txt", "/user.asp?a=8", "/",
                                       "/status",  "/metrics", "other"};
static_assert(std::size(kPathLabels) == static_cast<std::size_t>(RequestPath::Count));

void Append(std::string& out, const char* format, auto... values) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, values...);
    // snprintf returns the length the whole text would need, so a longer line is cut to the 255
    // characters that fit, and a negative result (an encoding error) appends nothing.
    if (n > 0) out.append(buf, static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)));
}

void Header(std::string& out, const char* name, const char* type, const char* help) {
    Append(out, "# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
}

// A label value as the text format wants it: backslash, double quote and newline escaped.
std::string LabelValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

double Seconds(TimePoint t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

}  // namespace

void DurationHistogram::Observe(double seconds) {
    std::size_t i = 0;
    while (i < kBounds.size() && seconds > kBounds[i]) ++i;
    ++counts_[i];
    sum_ += seconds;
}

void DurationHistogram::Render(std::string& out, const char* name, const char* help) const {
    Header(out, name, "histogram", help);
    // Buckets are written cumulatively, each including every smaller one; after the unbounded slot
    // is added, the +Inf total doubles as _count.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kBounds.size(); ++i) {
        cumulative += counts_[i];
        Append(out, "%s_bucket{le=\"%g\"} %llu\n", name, kBounds[i],
               static_cast<unsigned long long>(cumulative));
    }
    cumulative += counts_.back();
    Append(out, "%s_bucket{le=\"+Inf\"} %llu\n%s_sum %.9g\n%s_count %llu\n", name,
           static_cast<unsigned long long>(cumulative), name, sum_, name,
           static_cast<unsigned long long>(cumulative));
}

void Metrics::CountRequest(RequestPath path, unsigned status) {
    std::size_t s = 0;
    while (s + 1 < kCountedStatuses.size() && kCountedStatuses[s] != status) ++s;
    requests_[static_cast<std::size_t>(path)][s].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::RecordScan(const ScanStats& stats, TimePoint when) {
    std::lock_guard lock(mutex_);
    scanDuration_.Observe(stats.milliseconds / 1000);
    scanned_ = true;
    lastScan_ = when;
    opportunities_ = stats.opportunities;
    sources_ = stats.freshness;
}

void Metrics::RecordParse(std::chrono::duration<double> took) {
    std::lock_guard lock(mutex_);
    parseDuration_.Observe(took.count());
}

void Metrics::SetCreditsRemaining(std::optional<double> credits) {
    std::lock_guard lock(mutex_);
    credits_ = credits;
}

std::string Metrics::Render(TimePoint now) const {
    std::string out;
    out.reserve(4096);
    {
        std::lock_guard lock(mutex_);
        scanDuration_.Render(out, "corvanta_scan_duration_seconds",
                             "Time one scan took: matching sources, finding opportunities, the texts.");
        parseDuration_.Render(out, "corvanta_snapshot_parse_duration_seconds",
                              "Time parsing one source's snapshot took.");
        if (scanned_) {
            Header(out, "corvanta_last_scan_timestamp_seconds", "gauge",
                   "When the last scan ran, in seconds since the Unix epoch.");
            Append(out, "corvanta_last_scan_timestamp_seconds %.3f\n", Seconds(lastScan_));
            Header(out, "corvanta_opportunities", "gauge", "Opportunities in the feed after the last scan.");
            Append(out, "corvanta_opportunities %d\n", opportunities_);
            Header(out, "corvanta_sources", "gauge", "Sources the last scan read.");
            Append(out, "corvanta_sources %zu\n", sources_.size());
            Header(out, "corvanta_source_newest_price_age_seconds", "gauge",
                   "Seconds since the last_update of each source's newest price.");
            for (const SourceFreshness& s : sources_) {
                // A default time point means the source has no price yet, so no age is written for
                // it rather than one measured from the epoch.
                if (s.newestPrice == TimePoint{}) continue;
                out += "corvanta_source_newest_price_age_seconds{source=\"" + LabelValue(s.name) + "\"} ";
                Append(out, "%.3f\n", std::chrono::duration<double>(now - s.newestPrice).count());
            }
        }
        if (credits_) {
            Header(out, "corvanta_provider_credits_remaining", "gauge",
                   "Credits left on the odds provider's key, as its last answer said.");
            // %.17g prints enough digits to read the same double back.
            Append(out, "corvanta_provider_credits_remaining %.17g\n", *credits_);
        }
    }
    Header(out, "corvanta_http_requests_total", "counter", "Requests answered, by path and status.");
    for (std::size_t p = 0; p < kPaths; ++p) {
        for (std::size_t s = 0; s < kCountedStatuses.size(); ++s) {
            // Pairs never counted are left out, so a path and status appear only after their first
            // request; counters are read one by one without the lock, so one scrape can mix counts
            // from slightly different moments.
            const std::uint64_t n = requests_[p][s].load(std::memory_order_relaxed);
            if (n == 0) continue;
            if (kCountedStatuses[s] == 0) {
                Append(out, "corvanta_http_requests_total{path=\"%s\",code=\"other\"} %llu\n",
                       kPathLabels[p], static_cast<unsigned long long>(n));
            } else {
                Append(out, "corvanta_http_requests_total{path=\"%s\",code=\"%u\"} %llu\n",
                       kPathLabels[p], kCountedStatuses[s], static_cast<unsigned long long>(n));
            }
        }
    }
    return out;
}

}  // namespace scanner
