#include "fetcher.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace scanner {

std::string ExpandKey(std::string url, const std::string& key) {
    static constexpr std::string_view kMarker = "{KEY}";
    for (size_t at = url.find(kMarker); at != std::string::npos;
         at = url.find(kMarker, at + key.size())) {
        url.replace(at, kMarker.size(), key);
    }
    return url;
}

namespace {

struct CurlEasy {
    CURL* handle = curl_easy_init();
    ~CurlEasy() {
        if (handle != nullptr) curl_easy_cleanup(handle);
    }
};

size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

struct Fetcher::Impl {
    FetchOptions options;
    OnFetched onFetched;
    Log log;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Anything logged passes through here, so the key cannot leak through a library message.
    void Say(std::string line) {
        if (!options.key.empty()) {
            for (size_t at = line.find(options.key); at != std::string::npos;
                 at = line.find(options.key, at + 3)) {
                line.replace(at, options.key.size(), "***");
            }
        }
        log(line);
    }

    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Impl*>(user)->stopping ? 1 : 0;
    }

    void FetchOnce() {
        CurlEasy curl;
        if (curl.handle == nullptr) {
            Say("fetch " + options.urlTemplate + ": cannot start a transfer");
            return;
        }
        const std::string url = ExpandKey(options.urlTemplate, options.key);
        std::string body;
        char error[CURL_ERROR_SIZE] = {};
        CURL* h = curl.handle;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");  // whatever compression curl knows
        curl_easy_setopt(h, CURLOPT_USERAGENT, "corvanta-scanner");
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
        const CURLcode rc = curl_easy_perform(h);
        if (stopping) return;
        if (rc != CURLE_OK) {
            Say("fetch " + options.urlTemplate + " failed, keeping the last good snapshot: " +
                (error[0] != '\0' ? std::string(error) : curl_easy_strerror(rc)));
            return;
        }
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            Say("fetch " + options.urlTemplate + " answered " + std::to_string(status) +
                ", keeping the last good snapshot");
            return;
        }
        onFetched(options.urlTemplate, simdjson::padded_string(body));
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            lock.unlock();
            const auto started = std::chrono::steady_clock::now();
            FetchOnce();
            lock.lock();
            wake.wait_until(lock, started + options.interval, [this] { return stopping.load(); });
        }
    }
};

Fetcher::Fetcher(FetchOptions options, OnFetched onFetched, Log log)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->onFetched = std::move(onFetched);
    impl_->log = std::move(log);
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

Fetcher::~Fetcher() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->thread.join();
}

}  // namespace scanner
