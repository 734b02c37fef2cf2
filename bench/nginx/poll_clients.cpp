// Many bettors' programs polling through the cache in front of the scanner: each client fetches
// the feed every interval, as the program does, and now and then the link map and the notes (a
// click) or the home page (the help menu). Like the program, each fetch is a new HTTP/1.0
// request on a new connection. Every client has a source address of its own in 127.0.0.0/8, so
// the cache's per-address limit sees each as one bettor.
//
//   poll_clients BASE CA_FILE CLIENTS INTERVAL_S DURATION_S
//
// Prints one summary line of key=value pairs: requests, answers by status, failures, and the
// latency percentiles of the answers in milliseconds.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What one poll fetches: the feed always; on every 5th poll a click's link map and notes; on
// every 10th the home page (the help menu).
std::vector<const char*> PollPaths(int poll) {
    std::vector<const char*> paths{"/777.asp"};
    if (poll % 5 == 4) paths.insert(paths.end(), {"/999.txt", "/user.asp?a=8"});
    if (poll % 10 == 2) paths.push_back("/");
    return paths;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

struct Client {
    std::unique_ptr<CURL, CurlDeleter> easy;
    std::string address;
    int poll = 0;
    std::vector<const char*> pending;  // the rest of this poll's paths
    Clock::time_point nextPoll;
    bool busy = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: poll_clients BASE CA_FILE CLIENTS INTERVAL_S DURATION_S\n");
        return 2;
    }
    const std::string base = argv[1];
    const char* ca = argv[2];
    const int count = std::atoi(argv[3]);
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::atof(argv[4])));
    const auto duration = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::atof(argv[5])));

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(count));

    const Clock::time_point start = Clock::now();
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> offset(0, 1);
    std::vector<Client> clients(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Client& c = clients[static_cast<size_t>(i)];
        c.easy.reset(curl_easy_init());
        // 127.1.0.1, 127.1.0.2, ...: one address per client, none of them 127.0.0.1.
        c.address = "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        c.nextPoll = start + std::chrono::duration_cast<Clock::duration>(interval * offset(random));
        CURL* e = c.easy.get();
        curl_easy_setopt(e, CURLOPT_INTERFACE, c.address.c_str());
        curl_easy_setopt(e, CURLOPT_CAINFO, ca);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 10000L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Discard);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &c);
    }

    std::map<long, long> byStatus;
    long requests = 0, failures = 0;
    std::map<std::string, long> failureKinds;
    std::vector<double> latencies;
    std::string url;
    const auto send = [&](Client& c) {
        url = base + c.pending.front();
        c.pending.erase(c.pending.begin());
        curl_easy_setopt(c.easy.get(), CURLOPT_URL, url.c_str());
        curl_multi_add_handle(multi, c.easy.get());
        c.busy = true;
        ++requests;
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        const bool polling = now - start < duration;
        bool anyBusy = false;
        for (Client& c : clients) {
            if (!c.busy && polling && now >= c.nextPoll) {
                c.pending = PollPaths(c.poll++);
                c.nextPoll += interval;
                send(c);
            }
            anyBusy = anyBusy || c.busy;
        }
        if (!polling && !anyBusy) break;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Client* c = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &c);
            if (m->data.result == CURLE_OK) {
                long status = 0;
                curl_off_t total = 0;
                curl_easy_getinfo(m->easy_handle, CURLINFO_RESPONSE_CODE, &status);
                curl_easy_getinfo(m->easy_handle, CURLINFO_TOTAL_TIME_T, &total);
                ++byStatus[status];
                latencies.push_back(static_cast<double>(total) / 1000.0);
            } else {
                ++failures;
                ++failureKinds[curl_easy_strerror(m->data.result)];
            }
            curl_multi_remove_handle(multi, m->easy_handle);
            c->busy = false;
            // The rest of a click's fetches follow at once, one after the other.
            if (!c->pending.empty()) send(*c);
        }
        curl_multi_poll(multi, nullptr, 0, 5, nullptr);
    }

    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * static_cast<double>(latencies.size())))];
    };
    std::printf("requests=%ld failures=%ld", requests, failures);
    for (const auto& [status, n] : byStatus) std::printf(" status_%ld=%ld", status, n);
    std::printf(" p50_ms=%.1f p99_ms=%.1f max_ms=%.1f\n", percentile(0.5), percentile(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    for (const auto& [kind, n] : failureKinds) std::fprintf(stderr, "poll_clients: %ld x %s\n", n, kind.c_str());
    clients.clear();
    curl_multi_cleanup(multi);
    curl_global_cleanup();
    return 0;
}
