/*
 * Runs one background thread that repeatedly downloads the address template with `{KEY}` filled in
 * and hands each 2xx body to the callback. Cancellations, oversized answers, failures and other
 * statuses are logged with the key masked, and the callback is not called, so the consumer keeps
 * whatever it last received. The constructor fills in every field before starting the thread. The
 * destructor raises `stopping` under the mutex and wakes the thread. `stopping` is also passed to
 * `Transfer`, so a stop cuts a download in progress short.
 */
#include "fetcher.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace scanner {

// Each search resumes just past the inserted key, so a key that itself contains `{KEY}` is not
// expanded again. For example, "a/{KEY}/b{KEY}" with key "k1" gives "a/k1/bk1".
std::string ExpandKey(std::string url, const std::string& key) {
    static constexpr std::string_view kMarker = "{KEY}";
    for (size_t at = url.find(kMarker); at != std::string::npos;
         at = url.find(kMarker, at + key.size())) {
        url.replace(at, kMarker.size(), key);
    }
    return url;
}

struct Fetcher::Impl {
    FetchOptions options;
    OnFetched onFetched;
    Log log;
    std::mutex mutex;
    std::condition_variable wake;
    // Read by the polling loop and by `Transfer`. It is only raised by the destructor.
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Anything logged passes through here, so the key cannot leak through a library message.
    void Say(std::string line) {
        if (!options.key.empty()) {
            // Searching again from just past the three stars means an inserted mask is never
            // searched twice.
            for (size_t at = line.find(options.key); at != std::string::npos;
                 at = line.find(options.key, at + 3)) {
                line.replace(at, options.key.size(), "***");
            }
        }
        log(line);
    }

    // Logs always name `urlTemplate` rather than the expanded address, so the key stays out of the
    // message itself; `Say` masks it in the library's error text too.
    void FetchOnce() {
        const TransferResult r =
            Transfer(ExpandKey(options.urlTemplate, options.key), options.limits, stopping);
        using Outcome = TransferResult::Outcome;
        switch (r.outcome) {
            case Outcome::Cancelled:
                return;
            case Outcome::TooLarge:
                Say("fetch " + options.urlTemplate + ": answer larger than " +
                    Megabytes(options.limits.maxBody) +
                    " abandoned, keeping the last good snapshot");
                return;
            case Outcome::Failed:
                Say("fetch " + options.urlTemplate + " failed, keeping the last good snapshot: " +
                    r.error);
                return;
            case Outcome::Answered:
                break;
        }
        if (r.status < 200 || r.status > 299) {
            Say("fetch " + options.urlTemplate + " answered " + std::to_string(r.status) +
                ", keeping the last good snapshot");
            return;
        }
        // The body is copied into a padded buffer, as the JSON parser needs, before the callback
        // runs on this thread.
        onFetched(options.urlTemplate, simdjson::padded_string(r.body));
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            lock.unlock();
            const auto started = std::chrono::steady_clock::now();
            FetchOnce();
            lock.lock();
            // The period is counted from when the fetch started. With a 10 s interval and a 3 s
            // fetch, the wait is about 7 s; a fetch longer than the interval is followed at once
            // by the next. The predicate catches a stop raised before the wait began, and it also
            // handles spurious wake-ups.
            wake.wait_until(lock, started + options.interval, [this] { return stopping.load(); });
        }
    }
};

Fetcher::Fetcher(FetchOptions options, OnFetched onFetched, Log log)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->onFetched = std::move(onFetched);
    impl_->log = std::move(log);
    // The thread keeps a raw pointer to `Impl`. This holds because the destructor joins the thread
    // before `impl_` is released.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

Fetcher::~Fetcher() {
    {
        std::lock_guard lock(impl_->mutex);
        // `stopping` is raised while holding the mutex `Run` waits on, so the notify cannot fall
        // between its check and its wait.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

}  // namespace scanner
