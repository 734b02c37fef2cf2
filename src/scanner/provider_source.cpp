/*
 * Runs one thread that asks the plan what to call, fetches the sports list or a sport's odds with
 * the key appended, and records each answer's status, quota headers and parse result back in the
 * plan. The mutex guards the plan and the thread's timed wait. It is released during each transfer
 * and while events are raised. The destructor sets stopping, wakes the wait and joins the thread;
 * Transfer also watches stopping, so a call in progress can end early.
 */
#include "provider_source.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace scanner {

namespace {

using Clock = std::chrono::system_clock;

// strtod must consume the whole value: empty, partial ("12 "), non-finite, negative or above-1e15
// values give nullopt, and fractions round to nearest, so "12.6" gives 13.
std::optional<long> HeaderNumber(const TransferResult& r, const std::string& name) {
    const auto it = r.headers.find(name);
    if (it == r.headers.end()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(it->second.c_str(), &end);
    if (end == it->second.c_str() || *end != '\0' || !std::isfinite(v) || v < 0 || v > 1e15) {
        return std::nullopt;
    }
    return static_cast<long>(std::llround(v));
}

}  // namespace

std::string ProviderSourceName(const std::string& sport) { return "api:" + sport; }

struct ProviderSource::Impl {
    ProviderOptions options;
    ProviderEvents events;
    Log log;
    mutable std::mutex mutex;  // the plan, and the wait
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    ProviderPlan plan;
    std::thread thread;

    Impl(ProviderOptions o, ProviderEvents e, Log l)
        : options(std::move(o)), events(std::move(e)), log(std::move(l)), plan(options.plan) {}

    // The key is in every address, so anything said passes through here: a library's message
    // or the provider's own may quote it.
    std::string Masked(std::string text) const {
        // Both the raw key and its escaped form are masked, since Url sends the escaped one; an
        // empty secret is skipped, as find would match it everywhere.
        for (const std::string& secret : {options.key, EscapeQueryValue(options.key)}) {
            if (secret.empty()) continue;
            for (size_t at = text.find(secret); at != std::string::npos;
                 at = text.find(secret, at + 3)) {
                text.replace(at, secret.size(), "***");
            }
        }
        return text;
    }
    void Say(const std::string& line) const { log(Masked(line)); }

    std::string Url(const Call& call) const {
        const std::string target = call.kind == Call::Kind::Sports
                                       ? std::string(kSportsTarget)
                                       : OddsTarget(options.plan, call.sport);
        return options.base + target + (target.find('?') == std::string::npos ? "?" : "&") +
               "apiKey=" + EscapeQueryValue(options.key);
    }

    // Makes the call; the answer as the plan reads it, and a good odds answer parsed.
    CallResult Ask(const Call& call, std::shared_ptr<const Snapshot>& snapshot) {
        const TransferResult t = Transfer(Url(call), options.limits, stopping);
        CallResult r;
        // Status 0 means there was no HTTP answer (stopped, too large or a transfer error).
        r.status = t.outcome == TransferResult::Outcome::Answered ? t.status : 0;
        r.remaining = HeaderNumber(t, "x-requests-remaining");
        r.used = HeaderNumber(t, "x-requests-used");
        r.last = HeaderNumber(t, "x-requests-last");
        if (t.outcome == TransferResult::Outcome::TooLarge) {
            r.failure = "answer larger than " + Megabytes(options.limits.maxBody) + " abandoned";
        } else if (t.outcome != TransferResult::Outcome::Answered) {
            // Masked before it is cut short, so no part of the key survives the cut.
            r.failure = Sanitise(Masked(t.error));
        } else if (t.status < 200 || t.status > 299) {
            // The body is masked before parsing, as the provider's error text may quote the key.
            r.error = ParseProviderError(Masked(t.body));
        } else if (call.kind == Call::Kind::Sports) {
            auto sports = ParseSports(t.body);
            r.broken = !sports;
            if (sports) r.sports = std::move(*sports);
            r.failure = "the answer is not a list of sports";
        } else {
            const std::string source = ProviderSourceName(call.sport);
            snapshot = ParseSnapshot(simdjson::padded_string(t.body), source,
                                     [this](std::string_view line) { Say(std::string(line)); });
            r.broken = snapshot == nullptr;
            r.failure = "the answer is not a list of events";
        }
        return r;
    }

    void Run() {
        // The lock is held while the plan is read or changed and during the wait, and released for
        // the transfer and for the events.
        std::unique_lock lock(mutex);
        while (!stopping) {
            const auto now = Clock::now();
            if (auto line = plan.CreditsLine(now)) Say(*line);
            const ProviderPlan::Next next = plan.Decide(now);
            if (!next.call) {
                // At most a minute, so the credits line keeps its pace and a clock step is
                // noticed.
                const auto wait = std::min<Clock::duration>(next.wakeAt - now, std::chrono::minutes(1));
                wake.wait_for(lock, wait, [this] { return stopping.load(); });
                continue;
            }
            lock.unlock();
            std::shared_ptr<const Snapshot> snapshot;
            const CallResult result = Ask(*next.call, snapshot);
            lock.lock();
            // A stop that came during the transfer leaves its possibly cut-short result
            // unrecorded.
            if (stopping) break;
            const ProviderPlan::Outcome out = plan.Record(*next.call, result, Clock::now());
            lock.unlock();
            // Events and log lines go out unlocked, so a handler may call CreditsRemaining or
            // Notices.
            for (const std::string& line : out.log) Say(line);
            for (const std::string& sport : out.dropped) events.gone(ProviderSourceName(sport));
            // A snapshot is passed on only if the plan says publish and the parse succeeded.
            if (out.publish && snapshot) events.snapshot(ProviderSourceName(next.call->sport), snapshot);
            // A fatal outcome ends the thread; the destructor still joins it.
            if (out.fatal) {
                events.refused(Masked(*out.fatal));
                return;
            }
            lock.lock();
        }
    }
};

ProviderSource::ProviderSource(ProviderOptions options, ProviderEvents events, Log log)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(events), std::move(log))) {
    // The thread holds a raw Impl pointer; the destructor joins before impl_ is destroyed, so the
    // pointer outlives every use.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

ProviderSource::~ProviderSource() {
    {
        std::lock_guard lock(impl_->mutex);
        // Setting stopping under the mutex orders it with the thread's check-then-wait, so the
        // notify cannot be missed.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

std::optional<long> ProviderSource::CreditsRemaining() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->plan.CreditsRemaining();
}

std::vector<std::string> ProviderSource::Notices() const {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(impl_->mutex);
        lines = impl_->plan.Notices(Clock::now());
    }
    // Masking runs after the lock is released, since Masked reads only options.
    for (std::string& line : lines) line = impl_->Masked(std::move(line));
    return lines;
}

}  // namespace scanner
