/*
 * Serves the published texts over HTTP with libmicrohttpd. `Start` binds the configured address
 * and registers the request, logging, connection and completion callbacks, then starts a watchdog
 * thread. `Publish` builds a fresh `Site` holding a ready-made 200 and 304 response for each page,
 * and swaps it in atomically. Request threads load the current site without locking and choose 200
 * or 304 from its validators. Requests with large heads, other methods and unknown paths get
 * shared canned answers. Status and metrics are only served to loopback clients. The watchdog
 * shuts down any connection past its fixed deadline, and each completed request renews that
 * deadline.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "http_cache.h"
#include "loopback.h"

namespace scanner {

namespace {

// The published pages, in the order of RequestPath.
enum PageIndex { kFeed, kLinkMap, kNotes, kHome, kStatus, kPageCount };
// Page indexes are obtained by casting a `RequestPath`. These checks tie the two enumerations'
// orders at both ends.
static_assert(static_cast<int>(RequestPath::Feed) == kFeed &&
              static_cast<int>(RequestPath::Status) == kStatus);

// `MHD_RESPMEM_PERSISTENT` keeps a pointer to the text instead of a copy. Every caller passes a
// string literal, which lives for the whole process.
MHD_Response* StaticResponse(std::string_view body) {
    MHD_Response* r = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=gbk");
    return r;
}

// One path's answer in one published site: the full response and its 304, both built once
// and queued by every request that loads this site (libmicrohttpd counts their references).
struct Page {
    // Quoted hash from `MakeEtag`. It is compared against the previous site's tag to decide
    // whether the page changed.
    std::string etag;
    // Whole seconds, kept strictly increasing across changed versions by `Publish`.
    std::time_t lastModified = 0;
    // Both responses are owned by the page and released in its destructor. Copying is deleted so
    // that no two pages release the same response.
    MHD_Response* ok = nullptr;
    MHD_Response* notModified = nullptr;

    Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page() {
        if (ok != nullptr) MHD_destroy_response(ok);
        if (notModified != nullptr) MHD_destroy_response(notModified);
    }
};

// Built whole by `Publish` and never changed afterwards, so request threads can read it without a
// lock.
struct Site {
    Page pages[kPageCount];
};

// The 200 and the 304 carry identical validators, so a client revalidating from a 304 keeps a tag
// and date that still match the stored body.
void AddValidators(MHD_Response* r, const Page& page, const std::string& date) {
    MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, page.etag.c_str());
    MHD_add_response_header(r, MHD_HTTP_HEADER_LAST_MODIFIED, date.c_str());
    MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "max-age=1");
}

// What a connection is doing, for the watchdog that cuts slow clients.
struct ConnectionWatch {
    // The socket the watchdog shuts down once the deadline passes.
    int fd = -1;
    std::chrono::steady_clock::time_point deadline;
    // Set once the socket has been shut, so each connection is shut at most once.
    bool cut = false;
};

}  // namespace

struct HttpServer::Impl {
    ServerOptions options;
    // Held by reference: the metrics object must outlive the server.
    Metrics& metrics;
    MHD_Daemon* daemon = nullptr;
    std::uint16_t port = 0;
    // Empty until the first `Publish`, and until then every page request gets 503. `Publish`
    // replaces it while request threads load it concurrently.
    std::atomic<std::shared_ptr<const Site>> site;

    // Shared by every request that needs them. They are created once here and released in the
    // destructor.
    MHD_Response* notFound = StaticResponse("Not Found\n");
    MHD_Response* badMethod = StaticResponse("Method Not Allowed\n");
    MHD_Response* headTooLarge = StaticResponse("Request Header Fields Too Large\n");
    MHD_Response* unavailable = StaticResponse("No scan has finished yet\n");

    // Start-up errors from the library; after start it logs nothing (no log per request).
    std::mutex startMutex;
    // True only while `MHD_start_daemon` runs. It makes `OnLibraryLog` record messages only during
    // start-up.
    bool starting = false;
    std::string startError;

    std::mutex watchMutex;
    // One entry per open connection, guarded by `watchMutex`. It is filled and emptied by
    // `OnConnection`, scanned by `WatchLoop` and renewed by `Extend`.
    std::unordered_map<MHD_Connection*, ConnectionWatch> watches;
    std::condition_variable watchWake;
    bool stopping = false;
    std::thread watchdog;

    Impl(ServerOptions o, Metrics& m) : options(std::move(o)), metrics(m) {
        MHD_add_response_header(badMethod, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    }

    // The watchdog is stopped and joined first. The daemon is stopped next, and its close
    // notifications take `watchMutex` to empty the map. The canned responses are released last,
    // after no request can queue them.
    ~Impl() {
        {
            std::lock_guard lock(watchMutex);
            stopping = true;
        }
        watchWake.notify_all();
        if (watchdog.joinable()) watchdog.join();
        if (daemon != nullptr) MHD_stop_daemon(daemon);
        for (MHD_Response* r : {notFound, badMethod, headTooLarge, unavailable}) {
            MHD_destroy_response(r);
        }
    }

    // Called when a request completes, so each request on a keep-alive connection gets a full
    // timeout of its own. A connection that was never watched is left alone.
    void Extend(MHD_Connection* connection) {
        std::lock_guard lock(watchMutex);
        auto it = watches.find(connection);
        if (it != watches.end()) {
            it->second.deadline = std::chrono::steady_clock::now() + options.clientTimeout;
        }
    }

    // libmicrohttpd's own timeout resets on every byte, so a client trickling one byte every
    // few seconds would hold its connection for ever; this cuts it at a fixed deadline instead.
    // Shutting the socket down (never closing it) lets the library notice and clean up itself;
    // the entry leaves the map before the library closes the descriptor, so it is never reused.
    void WatchLoop() {
        std::unique_lock lock(watchMutex);
        while (!stopping) {
            // Wakes every 250 ms or on stop, so a connection is cut at most about a quarter second
            // after its deadline.
            watchWake.wait_for(lock, std::chrono::milliseconds(250));
            const auto now = std::chrono::steady_clock::now();
            for (auto& [connection, watch] : watches) {
                if (!watch.cut && now >= watch.deadline) {
                    shutdown(watch.fd, SHUT_RDWR);
                    watch.cut = true;
                }
            }
        }
    }

    // A started connection is registered with a deadline of `clientTimeout` from now. Any other
    // notification removes it. If the library gives no descriptor, the connection is simply not
    // watched.
    static void OnConnection(void* cls, MHD_Connection* connection, void**,
                             MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        std::lock_guard lock(self->watchMutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (info == nullptr) return;
            self->watches[connection] = {
                info->connect_fd, std::chrono::steady_clock::now() + self->options.clientTimeout,
                false};
        } else {
            self->watches.erase(connection);
        }
    }

    static void OnCompleted(void* cls, MHD_Connection* connection, void**,
                            MHD_RequestTerminationCode) {
        static_cast<Impl*>(cls)->Extend(connection);
    }

    // Keeps only the most recent message, cut to 511 bytes, with trailing newlines removed.
    static void OnLibraryLog(void* cls, const char* format, va_list ap) {
        auto* self = static_cast<Impl*>(cls);
        std::lock_guard lock(self->startMutex);
        if (!self->starting) return;
        char buf[512];
        std::vsnprintf(buf, sizeof buf, format, ap);
        self->startError = buf;
        while (!self->startError.empty() && self->startError.back() == '\n') {
            self->startError.pop_back();
        }
    }

    // Estimates each header's wire size as name + value + 4 for the ": " and the CRLF. "Host: a"
    // counts 4 + 1 + 4 = 9 bytes. A null value counts as empty.
    static MHD_Result AddHeadSize(void* cls, MHD_ValueKind, const char* key, const char* value) {
        *static_cast<std::size_t*>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
        return MHD_YES;
    }

    // Paths must match exactly. The query string is not part of `url`, so "/user.asp?a=8" is Notes
    // while "/user.asp?a=9" is Other.
    static RequestPath PathOf(MHD_Connection* connection, std::string_view url) {
        if (url == "/777.asp") return RequestPath::Feed;
        if (url == "/999.txt") return RequestPath::LinkMap;
        if (url == "/") return RequestPath::Home;
        if (url == "/status") return RequestPath::Status;
        if (url == "/metrics") return RequestPath::Metrics;
        if (url == "/user.asp") {
            const char* a = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "a");
            if (a != nullptr && std::strcmp(a, "8") == 0) return RequestPath::Notes;
        }
        return RequestPath::Other;
    }

    static bool FromLoopback(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        return info != nullptr && IsLoopback(info->client_addr);
    }

    // Every answer, including errors and 304s, is counted under its path and status before it is
    // queued.
    MHD_Result Answer(MHD_Connection* connection, RequestPath path, unsigned status,
                      MHD_Response* response) {
        metrics.CountRequest(path, status);
        return MHD_queue_response(connection, status, response);
    }

    // The text is rendered afresh per request. It is a local string, so the response must copy it.
    MHD_Result AnswerMetrics(MHD_Connection* connection) {
        const std::string text = metrics.Render(std::chrono::system_clock::now());
        MHD_Response* r = MHD_create_response_from_buffer(
            text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE,
                                "text/plain; version=0.0.4; charset=utf-8");
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
        const MHD_Result queued = Answer(connection, RequestPath::Metrics, MHD_HTTP_OK, r);
        MHD_destroy_response(r);  // the queued answer holds its own reference
        return queued;
    }

    // The first call of a request sets `*requestState` as a marker and only checks the head's size
    // and the method. Further calls receive body chunks, which are marked consumed and discarded.
    // The call that arrives with `*uploadSize` zero after the marker was set picks the answer.
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char* version, const char*,
                                std::size_t* uploadSize, void** requestState) {
        auto* self = static_cast<Impl*>(cls);
        // A body is never wanted: it is discarded as it arrives, and the answer goes out once
        // the request is complete. Answering on the first call would make the library close
        // even a keep-alive connection.
        if (*requestState == nullptr) {
            *requestState = self;
            // The request line's size is estimated as its three parts plus 4. "GET / HTTP/1.1"
            // counts 3 + 1 + 8 + 4 = 16.
            std::size_t head = std::strlen(method) + std::strlen(url) + std::strlen(version) + 4;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, AddHeadSize, &head);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, AddHeadSize, &head);
            if (head > self->options.maxHeadBytes) {
                return self->Answer(connection, PathOf(connection, url),
                                    MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, self->headTooLarge);
            }
            if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
                return self->Answer(connection, PathOf(connection, url),
                                    MHD_HTTP_METHOD_NOT_ALLOWED, self->badMethod);
            }
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            *uploadSize = 0;
            return MHD_YES;
        }
        const RequestPath path = PathOf(connection, url);
        // From any other address, status and metrics get the same 404 as an unknown path.
        if (path == RequestPath::Other ||
            ((path == RequestPath::Status || path == RequestPath::Metrics) &&
             !FromLoopback(connection))) {
            return self->Answer(connection, path, MHD_HTTP_NOT_FOUND, self->notFound);
        }
        if (path == RequestPath::Metrics) return self->AnswerMetrics(connection);
        // This is a valid page index, since Other and Metrics have already returned above.
        const int index = static_cast<int>(path);
        // The local reference keeps this site alive for the rest of the call, even if `Publish`
        // swaps in a new one meanwhile.
        const std::shared_ptr<const Site> site = self->site.load();
        if (!site) {
            return self->Answer(connection, path, MHD_HTTP_SERVICE_UNAVAILABLE, self->unavailable);
        }
        const Page& page = site->pages[index];
        const char* ifNoneMatch =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
        const char* ifModifiedSince = MHD_lookup_connection_value(
            connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE);
        // HEAD and GET take the same path here. The library omits the body for HEAD.
        if (IsNotModified(ifNoneMatch, ifModifiedSince, page.etag, page.lastModified)) {
            return self->Answer(connection, path, MHD_HTTP_NOT_MODIFIED, page.notModified);
        }
        return self->Answer(connection, path, MHD_HTTP_OK, page.ok);
    }
};

HttpServer::HttpServer(ServerOptions options, Metrics& metrics)
    : impl_(std::make_unique<Impl>(std::move(options), metrics)) {}

HttpServer::~HttpServer() = default;

// Tries the bind text as IPv4, then IPv6, filling the matching socket address. It reports failure
// through `error` and returns false. The watchdog starts only once the daemon is running.
bool HttpServer::Start(std::string& error) {
    Impl& im = *impl_;
    sockaddr_storage address{};
    // Turbo: accept, read and write at once instead of waiting for epoll to report each socket
    // ready. With a new connection per request it shortened the slowest answers by a third.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_USE_TURBO;
    // `sockaddr_storage` is large enough for either address family. Its zero fill leaves the
    // remaining fields cleared.
    if (inet_pton(AF_INET, im.options.bind.c_str(),
                  &reinterpret_cast<sockaddr_in&>(address).sin_addr) == 1) {
        auto& in = reinterpret_cast<sockaddr_in&>(address);
        in.sin_family = AF_INET;
        in.sin_port = htons(im.options.port);
    } else if (inet_pton(AF_INET6, im.options.bind.c_str(),
                         &reinterpret_cast<sockaddr_in6&>(address).sin6_addr) == 1) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(im.options.port);
        flags |= MHD_USE_IPv6;
    } else {
        error = "not an IP address: " + im.options.bind;
        return false;
    }
    {
        std::lock_guard lock(im.startMutex);
        // From here until the daemon has started or failed, library messages are captured into
        // `startError`.
        im.starting = true;
        im.startError.clear();
    }
    const auto timeout = static_cast<unsigned>(im.options.clientTimeout.count());
    im.daemon = MHD_start_daemon(
        flags, im.options.port, nullptr, nullptr, &Impl::OnRequest, &im,
        MHD_OPTION_EXTERNAL_LOGGER, &Impl::OnLibraryLog, &im,
        MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_THREAD_POOL_SIZE, im.options.threads > 1 ? im.options.threads : 0u,
        MHD_OPTION_CONNECTION_LIMIT, im.options.connectionLimit,
        MHD_OPTION_CONNECTION_TIMEOUT, timeout,
        // Room for the largest head we answer plus the library's own bookkeeping; a bigger
        // head is refused by the library itself before it reaches OnRequest.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<std::size_t>(4 * im.options.maxHeadBytes),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024u,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::OnConnection, &im,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::OnCompleted, &im,
        MHD_OPTION_END);
    {
        std::lock_guard lock(im.startMutex);
        im.starting = false;
        // On failure the message names the address and port, followed by the library's own reason
        // if it gave one.
        if (im.daemon == nullptr) {
            error = "cannot listen on " + im.options.bind + ":" + std::to_string(im.options.port) +
                    (im.startError.empty() ? "" : ": " + im.startError);
            return false;
        }
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(im.daemon, MHD_DAEMON_INFO_BIND_PORT);
    // When port 0 was requested, the system picks a port. The daemon reports the chosen one, which
    // `Port()` then returns.
    im.port = info != nullptr ? info->port : im.options.port;
    // The thread captures `im` by reference. `~Impl` joins it before anything it uses is released.
    im.watchdog = std::thread([&im] { im.WatchLoop(); });
    return true;
}

std::uint16_t HttpServer::Port() const { return impl_->port; }

// Rebuilds all pages from the given texts. Bodies are copied into the responses, so the caller may
// change `texts` after this returns. The previous site is used only to carry dates forward.
void HttpServer::Publish(const ScanTexts& texts, TimePoint when) {
    const std::shared_ptr<const Site> previous = impl_->site.load();
    auto site = std::make_shared<Site>();
    const std::time_t now = std::chrono::system_clock::to_time_t(when);
    const std::string* bodies[kPageCount] = {&texts.feed, &texts.linkMap, &texts.notes,
                                             &texts.home, &texts.status};
    for (int i = 0; i < kPageCount; ++i) {
        Page& page = site->pages[i];
        const std::string& body = *bodies[i];
        page.etag = MakeEtag(body);
        // An unchanged body keeps its old date, so If-Modified-Since revalidation stays stable
        // across scans.
        if (previous && previous->pages[i].etag == page.etag) {
            page.lastModified = previous->pages[i].lastModified;
        } else {
            // HTTP dates count whole seconds: two versions within one second must still carry
            // different dates, or If-Modified-Since would keep the older one.
            page.lastModified = now;
            if (previous && page.lastModified <= previous->pages[i].lastModified) {
                // If the previous version is dated 100 and this change also falls in second 100,
                // this one is dated 101.
                page.lastModified = previous->pages[i].lastModified + 1;
            }
        }
        const std::string date = FormatHttpDate(page.lastModified);
        page.ok = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                  MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(page.ok, MHD_HTTP_HEADER_CONTENT_TYPE,
                                i == kHome || i == kStatus ? "text/html; charset=gbk"
                                             : "text/plain; charset=gbk");
        AddValidators(page.ok, page, date);
        // A zero-length body; no buffer is referenced.
        page.notModified = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        AddValidators(page.notModified, page, date);
    }
    // Request threads see the new site from their next load. The old site is freed once the last
    // request holding it drops its reference.
    impl_->site.store(std::move(site));
}

}  // namespace scanner
