#include "net/fetch_text.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "net/fetch_client_stats.h"

namespace {

constexpr char UserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char AcceptEntry[] = "Accept: */* \r\n";
constexpr char ExtraHeaders[] = "Accept: */*\r\n\r\n";

constexpr DWORD DefaultChunk = 10240;

struct InternetHandleCloser {
    void operator()(HINTERNET h) const { if (h) InternetCloseHandle(h); }
};
using UniqueInternet = std::unique_ptr<void, InternetHandleCloser>;

// Defaults for the shared context; each request sets its own from its limits and deadline.
void SetTimeouts(HINTERNET h) {
    const FetchLimits defaults;
    DWORD connect = static_cast<DWORD>(defaults.connect.count());
    DWORD send = static_cast<DWORD>(defaults.send.count());
    DWORD receive = static_cast<DWORD>(defaults.receive.count());
    InternetSetOptionA(h, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(h, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send);
    InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
}

// The context is shared by every fetch on every thread and never closed: a static destructor
// closing it at exit could pull it from under a refresh worker that is still fetching. The
// process end releases it.
struct ClientContext {
    std::mutex lock;
    HINTERNET handle = nullptr;
    int creations = 0;
};

ClientContext& Client() {
    static ClientContext* const client = new ClientContext;
    return *client;
}

// A failed creation leaves the context absent, so the next fetch tries again.
HINTERNET SharedClient() {
    ClientContext& client = Client();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.handle) {
        client.handle = InternetOpenA(UserAgent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        if (client.handle) {
            ++client.creations;
            SetTimeouts(client.handle);
        }
    }
    return client.handle;
}

struct ParsedUrl {
    bool secure = false;
    std::string host, user, password, target;
    INTERNET_PORT port = 0;
};

std::optional<std::string> Canonical(const std::string& url) {
    std::string out(url.size() * 3 + 64, '\0');
    DWORD size = static_cast<DWORD>(out.size());
    if (!InternetCanonicalizeUrlA(url.c_str(), out.data(), &size, ICU_NO_ENCODE)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        out.assign(size + 1, '\0');
        size = static_cast<DWORD>(out.size());
        if (!InternetCanonicalizeUrlA(url.c_str(), out.data(), &size, ICU_NO_ENCODE))
            return std::nullopt;
    }
    out.resize(size);
    return out;
}

std::optional<ParsedUrl> ParseUrl(const std::string& url) {
    std::optional<std::string> canonical = Canonical(url);
    if (!canonical) return std::nullopt;
    // Zero pointers with non-zero lengths ask for pointers into the cracked text.
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
    parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlA(canonical->c_str(), static_cast<DWORD>(canonical->size()), 0, &parts))
        return std::nullopt;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return std::nullopt;
    auto piece = [](const char* p, DWORD n) { return p ? std::string(p, n) : std::string(); };
    ParsedUrl parsed;
    parsed.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    parsed.host = piece(parts.lpszHostName, parts.dwHostNameLength);
    if (parsed.host.empty()) return std::nullopt;
    parsed.user = piece(parts.lpszUserName, parts.dwUserNameLength);
    parsed.password = piece(parts.lpszPassword, parts.dwPasswordLength);
    parsed.port = parts.nPort;
    parsed.target = piece(parts.lpszUrlPath, parts.dwUrlPathLength) +
                    piece(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    parsed.target = parsed.target.substr(0, parsed.target.find('#'));
    if (parsed.target.empty()) parsed.target = "/";
    return parsed;
}

// The Content-Length header, if present and a plain decimal number.
std::optional<std::int64_t> ContentLength(HINTERNET request) {
    char buffer[32] = {};
    DWORD size = sizeof buffer;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr)) return std::nullopt;
    std::int64_t value = 0;
    DWORD i = 0;
    for (; i < size && buffer[i] >= '0' && buffer[i] <= '9'; ++i) {
        value = value * 10 + (buffer[i] - '0');
        if (value > MaxBodyBytes) value = MaxBodyBytes + 1;  // large enough to refuse, no overflow
    }
    if (i == 0 || i != size) return std::nullopt;
    return value;
}

DWORD StatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return 0;
    return status;
}

bool IsRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string LocationHeader(HINTERNET request) {
    std::string value(256, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD size = static_cast<DWORD>(value.size());
        if (HttpQueryInfoA(request, HTTP_QUERY_LOCATION, value.data(), &size, nullptr)) {
            value.resize(size);
            return value;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        value.assign(size + 1, '\0');
    }
    return {};
}

// A Location may be relative to the address that answered with it.
std::string ResolveLocation(const std::string& base, const std::string& location) {
    std::string out(base.size() + location.size() + 64, '\0');
    DWORD size = static_cast<DWORD>(out.size());
    if (!InternetCombineUrlA(base.c_str(), location.c_str(), out.data(), &size, ICU_NO_ENCODE)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        out.assign(size + 1, '\0');
        size = static_cast<DWORD>(out.size());
        if (!InternetCombineUrlA(base.c_str(), location.c_str(), out.data(), &size, ICU_NO_ENCODE))
            return {};
    }
    out.resize(size);
    return out;
}

const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

// The end of the whole exchange. Every blocking call gets the time left as its time-out, so no
// call can carry the fetch past it: closing a handle from another thread does not cut a blocked
// call short, and a time-out set once would restart with every byte of a trickle.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds total) : end_(Clock::now() + total) {}
    Clock::time_point End() const { return end_; }
    // The time left, at most cap; 0 once the deadline has passed (WinINet reads 0 as "no limit",
    // so 0 must never be handed to it).
    DWORD Left(std::chrono::milliseconds cap) const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now());
        if (left.count() <= 0 || cap.count() <= 0) return 0;
        return static_cast<DWORD>(std::min(left, cap).count());
    }

private:
    Clock::time_point end_;
};

bool SetOption(HINTERNET h, DWORD option, DWORD value) {
    return InternetSetOptionA(h, option, &value, sizeof value) != FALSE;
}

// Both directions at once: WinINet may send while it waits for the answer, and the other way round.
bool BoundNextCall(HINTERNET request, const Deadline& deadline, const FetchLimits& limits) {
    const DWORD send = deadline.Left(limits.send);
    const DWORD receive = deadline.Left(limits.receive);
    if (send == 0 || receive == 0) return false;
    SetOption(request, INTERNET_OPTION_SEND_TIMEOUT, send);
    SetOption(request, INTERNET_OPTION_RECEIVE_TIMEOUT, receive);
    return true;
}

// Room for `need` bytes. Before the first bytes arrive at most InitialBodyReserve is set aside,
// however large the announced length; once they outgrow that, the server is really sending, and
// the buffer goes straight to the announced length: one copy of at most InitialBodyReserve
// instead of a doubling that would briefly hold a large body twice.
void MakeRoom(std::string& body, std::size_t need, std::optional<std::int64_t> announced) {
    if (need <= body.capacity()) return;
    std::size_t next = std::max(need, body.capacity() * 2);
    if (announced && static_cast<std::uint64_t>(*announced) >= need)
        next = static_cast<std::size_t>(*announced);
    body.reserve(next);
}

// Largest single read: InternetReadFile waits until it has filled what it was asked for, so it is
// only ever asked for what has already arrived.
constexpr DWORD LargestRead = 1024 * 1024;

enum class Outcome { Body, Redirect, Failed };

// One request and its answer. A redirect leaves its target in `location`.
Outcome Exchange(HINTERNET client, const ParsedUrl& url, const FetchLimits& limits,
                 const Deadline& deadline, std::string& body, std::string& location) {
    // Redirects are followed here, not by WinINet, which follows a loop for as long as the server
    // keeps it up.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (url.secure) flags |= INTERNET_FLAG_SECURE;

    UniqueInternet connection(InternetConnectA(client, url.host.c_str(), url.port, OrNull(url.user),
                                               OrNull(url.password), INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return Outcome::Failed;
    // Whatever the system's proxy setting says applies; the program configures none of its own.
    INTERNET_PROXY_INFO proxy{INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr};
    InternetSetOptionA(client, INTERNET_OPTION_PROXY, &proxy, sizeof proxy);
    char empty[] = "";
    InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_USERNAME, empty, 0);
    InternetSetOptionA(connection.get(), INTERNET_OPTION_PROXY_PASSWORD, empty, 0);

    const char* accept[] = {AcceptEntry, nullptr};
    UniqueInternet request(HttpOpenRequestA(connection.get(), "GET", url.target.c_str(), "HTTP/1.0",
                                            nullptr, accept, flags, 0));
    if (!request) return Outcome::Failed;
    // On the request itself: Wine ignores the limits set on the client context and honours these.
    const DWORD connect = deadline.Left(limits.connect);
    if (connect == 0) return Outcome::Failed;
    SetOption(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, connect);
    if (!BoundNextCall(request.get(), deadline, limits)) return Outcome::Failed;
    if (!HttpSendRequestA(request.get(), ExtraHeaders, static_cast<DWORD>(sizeof ExtraHeaders - 1),
                          nullptr, 0))
        return Outcome::Failed;

    if (IsRedirect(StatusCode(request.get()))) {
        location = LocationHeader(request.get());
        if (!location.empty()) return Outcome::Redirect;
    }

    const std::optional<std::int64_t> length = ContentLength(request.get());
    if (length && *length > MaxBodyBytes) return Outcome::Failed;
    body.clear();
    body.reserve(static_cast<std::size_t>(length ? std::min<std::int64_t>(*length, InitialBodyReserve)
                                                 : DefaultChunk));
    for (;;) {
        if (!BoundNextCall(request.get(), deadline, limits)) return Outcome::Failed;
        DWORD available = 0;
        // A failed read means the body was cut: part of a feed or link map is worse than none.
        if (!InternetQueryDataAvailable(request.get(), &available, 0, 0)) return Outcome::Failed;
        if (available == 0) break;
        available = std::min(available, LargestRead);
        const std::size_t at = body.size();
        MakeRoom(body, at + available, length);
        body.resize(at + available);
        DWORD read = 0;
        if (!InternetReadFile(request.get(), body.data() + at, available, &read)) return Outcome::Failed;
        body.resize(at + read);
        if (read == 0) break;
        if (static_cast<long long>(body.size()) > MaxBodyBytes) return Outcome::Failed;
    }
    if (length && static_cast<std::int64_t>(body.size()) < *length) return Outcome::Failed;
    return Outcome::Body;
}

// The fetch itself, on whichever thread runs it.
Text FetchWithin(const std::string& url, const FetchLimits& limits, const Deadline& deadline) {
    std::string current = url.substr(0, url.find('#'));
    HINTERNET client = SharedClient();
    if (!client) return {};
    for (int redirects = 0;; ++redirects) {
        std::optional<ParsedUrl> parsed = ParseUrl(current);
        if (!parsed) return {};
        std::string body, location;
        switch (Exchange(client, *parsed, limits, deadline, body, location)) {
        case Outcome::Body:
            return BytesToText(std::move(body));
        case Outcome::Failed:
            return {};
        case Outcome::Redirect:
            if (redirects >= limits.maxRedirects) return {};
            current = ResolveLocation(current, location);
            current = current.substr(0, current.find('#'));
            break;
        }
    }
}

// What the caller waits for. Shared, because a fetch the caller has given up on still finishes.
struct PendingFetch {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    Text result;
};

}  // namespace

int FetchClientContextCreations() {
    ClientContext& client = Client();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.creations;
}

// The time left bounds every wait but one: a response head that trickles in a byte at a time is
// read inside a single HttpSendRequest, whose receive time-out starts again with every byte, and
// neither closing the handle nor changing its time-outs from another thread cuts that call short
// under Wine. So the fetch runs on a thread of its own and the caller waits for it only until the
// deadline; a fetch given up on ends by itself (every later wait is bounded by the passed
// deadline) and touches nothing but its own handles.
Text FetchText(std::string_view url, const FetchLimits& limits) {
    if (url.empty()) return {};
    const Deadline deadline(limits.total);
    auto pending = std::make_shared<PendingFetch>();
    try {
        std::thread([pending, url = std::string(url), limits, deadline] {
            Text result = FetchWithin(url, limits, deadline);
            std::lock_guard<std::mutex> guard(pending->lock);
            pending->result = std::move(result);
            pending->done = true;
            pending->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return {};  // no thread to be had: a failure like any other
    }
    std::unique_lock<std::mutex> guard(pending->lock);
    if (!pending->finished.wait_until(guard, deadline.End(), [&] { return pending->done; })) return {};
    return std::move(pending->result);
}
