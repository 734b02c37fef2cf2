// The server against a raw-socket client that behaves, and one that does not; who may read the
// operator's pages; and the requests it counts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "http_cache.h"
#include "http_server.h"
#include "loopback.h"
#include "raw_client.h"

using namespace std::chrono_literals;
using scanner::HttpServer;
using scanner::Metrics;
using scanner::ScanTexts;
using scanner::ServerOptions;
using scanner_test::RawClient;

namespace {

// GBK bytes (a "profit" key and its value) and a record separator, as the feed carries them.
ScanTexts SampleTexts(const std::string& tag = "1") {
    // tag is spliced into every text so successive publishes differ. The part of the feed before
    // tag never changes, and the concurrent test checks replies against that prefix.
    return {"\xc0\xfb\xc8\xf3" "1.7445=" " *" + tag, "a1[https://example.com/" + tag + "]",
            "\xd6\xf7|" + tag, "<html><body>operator " + tag + "</body></html>",
            "<html><body>public " + tag + "</body></html>"};
}

const scanner::TimePoint kNoon{std::chrono::seconds(1797076800)};  // 2026-12-12 12:00:00 UTC

struct Served {
    // Forces port 0 so each fixture gets a free port. metrics is declared before server, so it is
    // built before server's constructor receives it.
    explicit Served(ServerOptions options = {}) : server([&] {
        options.port = 0;
        return options;
    }(), metrics) {
        std::string error;
        // A failed start is reported with the server's own error text but does not end the test
        // there.
        EXPECT_TRUE(server.Start(error)) << error;
    }
    Metrics metrics;
    HttpServer server;
};

// Sends one request on a fresh connection. expectBody is passed to RawClient's reads, and callers
// set it false for 304 answers.
RawClient::Response Exchange(std::uint16_t port, const std::string& request,
                             bool expectBody = true) {
    RawClient client(port);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.Send(request));
    EXPECT_TRUE(client.ReadResponse(5s, expectBody)) << "no answer to " << request;
    return client.TakeResponse(expectBody);
}

// Fetches each path over both HTTP/1.0 and 1.1. Each time it checks the body and every cache
// header against MakeEtag and the published time.
TEST(ScannerServer, ServesEachPathWithItsTypeLengthAndValidators) {
    Served s;
    const ScanTexts texts = SampleTexts();
    s.server.Publish(texts, kNoon);
    struct Case {
        const char* target;
        const std::string* body;
        const char* type;
    } cases[] = {
        {"/777.asp", &texts.feed, "text/plain; charset=gbk"},
        {"/999.txt", &texts.linkMap, "text/plain; charset=gbk"},
        {"/user.asp?a=8", &texts.notes, "text/plain; charset=gbk"},
        {"/", &texts.home, "text/html; charset=gbk"},
        {"/status", &texts.status, "text/html; charset=gbk"},
    };
    for (const auto& c : cases) {
        for (const char* version : {"HTTP/1.0", "HTTP/1.1"}) {
            SCOPED_TRACE(std::string(c.target) + " " + version);
            const auto r = Exchange(s.server.Port(), std::string("GET ") + c.target + " " +
                                                         version + "\r\nHost: x\r\n\r\n");
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.body, *c.body);
            EXPECT_EQ(r.Header("content-type"), c.type);
            EXPECT_EQ(r.Header("content-length"), std::to_string(c.body->size()));
            EXPECT_EQ(r.Header("etag"), scanner::MakeEtag(*c.body));
            EXPECT_EQ(r.Header("last-modified"), "Sat, 12 Dec 2026 12:00:00 GMT");
            EXPECT_EQ(r.Header("cache-control"), "max-age=1");
        }
    }
}

// After the head is taken, an empty Received shows nothing followed the headers. content-length
// still gives the full feed size.
TEST(ScannerServer, HeadGivesTheHeadersWithoutTheBody) {
    Served s;
    s.server.Publish(SampleTexts(), kNoon);
    RawClient client(s.server.Port());
    ASSERT_TRUE(client.Send("HEAD /777.asp HTTP/1.0\r\n\r\n"));
    ASSERT_TRUE(client.ReadUntilClosed(5s));
    const auto r = client.TakeResponse(false);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-length"), std::to_string(SampleTexts().feed.size()));
    EXPECT_TRUE(client.Received().empty()) << "a body followed the head: " << client.Received();
}

// Only exact paths are known: the notes path needs its exact query, and a trailing slash makes a
// different path. Any method other than GET and HEAD gets 405 with an Allow header.
TEST(ScannerServer, RefusesUnknownPathsAndOtherMethods) {
    Served s;
    s.server.Publish(SampleTexts(), kNoon);
    struct Case {
        const char* request;
        int status;
    } cases[] = {
        {"GET /778.asp HTTP/1.0\r\n\r\n", 404},
        {"GET /user.asp HTTP/1.0\r\n\r\n", 404},
        {"GET /user.asp?a=9 HTTP/1.0\r\n\r\n", 404},
        {"GET /777.asp/ HTTP/1.0\r\n\r\n", 404},
        {"POST /777.asp HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"DELETE /999.txt HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"BREW / HTTP/1.1\r\nHost: x\r\n\r\n", 405},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto r = Exchange(s.server.Port(), c.request);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 405) {
            EXPECT_EQ(r.Header("allow"), "GET, HEAD");
        }
    }
}

// Covers three If-None-Match forms: the exact tag, a list holding a weak tag, and star.
// If-Modified-Since is tried at, after and before the published second, and with an unparsable
// date, which is ignored.
TEST(ScannerServer, AnswersNotModifiedToMatchingValidators) {
    Served s;
    const ScanTexts texts = SampleTexts();
    s.server.Publish(texts, kNoon);
    const std::string etag = scanner::MakeEtag(texts.feed);
    struct Case {
        std::string headers;
        int status;
    } cases[] = {
        {"If-None-Match: " + etag + "\r\n", 304},
        {"If-None-Match: \"other\", W/" + etag + "\r\n", 304},
        {"If-None-Match: *\r\n", 304},
        {"If-None-Match: \"other\"\r\n", 200},
        {"If-Modified-Since: Sat, 12 Dec 2026 12:00:00 GMT\r\n", 304},
        {"If-Modified-Since: Sat, 12 Dec 2026 13:00:00 GMT\r\n", 304},
        {"If-Modified-Since: Sat, 12 Dec 2026 11:59:59 GMT\r\n", 200},
        {"If-Modified-Since: yesterday\r\n", 200},
        // The entity tag decides when both are sent.
        {"If-None-Match: \"other\"\r\nIf-Modified-Since: Sat, 12 Dec 2026 13:00:00 GMT\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        // A body is awaited only in the 200 cases. A 304 must still carry the ETag.
        const auto r = Exchange(s.server.Port(),
                                "GET /777.asp HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n",
                                c.status == 200);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.Header("etag"), etag);
        if (c.status == 200) {
            EXPECT_EQ(r.body, texts.feed);
        }
    }
}

// Notes are republished unchanged and keep their first date. The changed feed moves a whole second
// later although both publishes fall in one second. So an If-Modified-Since holding the first date
// still gets a fresh 200.
TEST(ScannerServer, EachChangeGetsALaterDateAndAnUnchangedTextKeepsItsOwn) {
    Served s;
    s.server.Publish(SampleTexts("1"), kNoon);
    auto texts = SampleTexts("2");
    texts.notes = SampleTexts("1").notes;
    // Same second: the changed texts must still carry a later date than the first version.
    s.server.Publish(texts, kNoon + 300ms);
    const auto feed = Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n");
    const auto notes = Exchange(s.server.Port(), "GET /user.asp?a=8 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(feed.body, texts.feed);
    EXPECT_EQ(feed.Header("last-modified"), "Sat, 12 Dec 2026 12:00:01 GMT");
    EXPECT_EQ(notes.Header("last-modified"), "Sat, 12 Dec 2026 12:00:00 GMT");
    const auto stale = Exchange(
        s.server.Port(),
        "GET /777.asp HTTP/1.0\r\nIf-Modified-Since: Sat, 12 Dec 2026 12:00:00 GMT\r\n\r\n");
    EXPECT_EQ(stale.status, 200);
}

// Before any Publish there is nothing to serve, so even a known path answers 503.
TEST(ScannerServer, AnswersUnavailableUntilTheFirstScan) {
    Served s;
    EXPECT_EQ(Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n").status, 503);
}

// Both requests go out in one write, so the server must split pipelined requests and answer them
// in order on one connection.
TEST(ScannerServer, KeepsAConnectionAliveForSeveralRequests) {
    Served s;
    s.server.Publish(SampleTexts(), kNoon);
    RawClient client(s.server.Port());
    ASSERT_TRUE(client.Send("GET /777.asp HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /999.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(client.ReadResponse(5s));
    EXPECT_EQ(client.TakeResponse().body, SampleTexts().feed);
    ASSERT_TRUE(client.ReadResponse(5s));
    EXPECT_EQ(client.TakeResponse().body, SampleTexts().linkMap);
}

// A header line of 8000 bytes is accepted, while 9000 and more get 431. The last exchange shows
// the server still serves afterwards.
TEST(ScannerServer, RefusesHeadsOverTheLimitAndKeepsServing) {
    Served s;
    s.server.Publish(SampleTexts(), kNoon);
    const std::string justFits = "GET /777.asp HTTP/1.0\r\nX-Pad: " + std::string(8000, 'a') +
                                 "\r\n\r\n";
    EXPECT_EQ(Exchange(s.server.Port(), justFits).status, 200);
    for (size_t pad : {9000u, 20000u, 100000u}) {
        SCOPED_TRACE(pad);
        RawClient client(s.server.Port());
        client.Send("GET /777.asp HTTP/1.0\r\nX-Pad: " + std::string(pad, 'a') + "\r\n\r\n");
        ASSERT_TRUE(client.ReadUntilClosed(5s));
        EXPECT_EQ(client.TakeResponse().status, 431);
    }
    EXPECT_EQ(Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n").status, 200);
}

// With a 1 s client timeout, both clients must be cut within a few seconds: the idle one sends
// nothing and the trickling one keeps sending. The request is about 60 bytes, so at 200 ms a byte
// it would take about 12 s in full. A cut before 5 s shows a deadline on the whole head, not on
// each read.
TEST(ScannerServer, CutsIdleAndTricklingClients) {
    ServerOptions options;
    options.clientTimeout = 1s;
    Served s(options);
    s.server.Publish(SampleTexts(), kNoon);
    RawClient idle(s.server.Port());
    RawClient trickle(s.server.Port());
    const auto start = std::chrono::steady_clock::now();
    // One byte every 200 ms keeps the library's own idle timer from ever firing.
    const std::string request = "GET /777.asp HTTP/1.0\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n";
    bool cut = false;
    for (char c : request) {
        if (!trickle.Send(std::string(1, c))) {
            cut = true;
            break;
        }
        if (trickle.ReadUntilClosed(200ms)) {
            cut = true;
            break;
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(cut) << "the trickling client was served: " << trickle.Received();
    EXPECT_LT(elapsed, 5s);
    // The idle client receives nothing and sees the close within 3 s.
    EXPECT_TRUE(idle.ReadUntilClosed(3s));
    EXPECT_TRUE(idle.Received().empty());
    EXPECT_EQ(Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n").status, 200);
}

// One worker and a limit of three, so the three held keep-alive connections use up every place.
TEST(ScannerServer, BoundsTheNumberOfConnections) {
    ServerOptions options;
    options.threads = 1;
    options.connectionLimit = 3;
    Served s(options);
    s.server.Publish(SampleTexts(), kNoon);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(s.server.Port()));
        // A request answered proves the connection is counted before the next one opens.
        ASSERT_TRUE(held.back()->Send("GET /999.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        ASSERT_TRUE(held.back()->ReadResponse(5s));
    }
    // At the limit the library stops accepting: a further client waits in the listen queue
    // unanswered, and is served once a place frees up.
    RawClient extra(s.server.Port());
    ASSERT_TRUE(extra.Send("GET /777.asp HTTP/1.0\r\n\r\n"));
    EXPECT_FALSE(extra.ReadResponse(500ms)) << extra.Received();
    // Destroying the held clients closes their sockets and frees places, so the queued client gets
    // accepted.
    held.clear();
    ASSERT_TRUE(extra.ReadResponse(5s));
    EXPECT_EQ(extra.TakeResponse().status, 200);
}

// Seven malformed inputs, each on its own connection with the reply ignored. Only the ordinary
// request at the end must succeed.
TEST(ScannerServer, SurvivesGarbage) {
    Served s;
    s.server.Publish(SampleTexts(), kNoon);
    std::string noise;
    // A fixed-seed linear congruential generator makes the 20000 noise bytes the same on every
    // run. Each byte is bits 16 to 23 of the state.
    unsigned x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(x >> 16));
    }
    // The string with an explicit length keeps its embedded NUL, where the C-string constructor
    // would stop at it.
    const std::string junk[] = {
        noise,
        std::string("GET /777.asp HTTP/9.9\r\n\r\n"),
        std::string("GET\r\n\r\n"),
        std::string("GET /777.asp HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"),
        std::string("GET /777.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
        std::string("GET /\0/ HTTP/1.0\r\n\r\n", 21),
        std::string("GET /777.asp HTTP/1.0\r\n: novalue\r\n\r\n"),
    };
    for (const auto& j : junk) {
        RawClient client(s.server.Port());
        client.Send(j);
        client.ReadUntilClosed(3s);
    }
    EXPECT_EQ(Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n").status, 200);
}

// A publisher thread replaces the texts as fast as it can while 200 requests run. Each body must
// match its own ETag and start with the fixed feed prefix, so a reply mixing two publishes would
// fail.
TEST(ScannerServer, ARequestGetsOneWholeScanWhilePublishingGoesOn) {
    Served s;
    s.server.Publish(SampleTexts("0"), kNoon);
    std::atomic<bool> stop{false};
    std::thread publisher([&] {
        for (int i = 1; !stop; ++i) s.server.Publish(SampleTexts(std::to_string(i)), kNoon);
    });
    for (int i = 0; i < 200; ++i) {
        const auto r = Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n");
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("etag"), scanner::MakeEtag(r.body));
        // rfind from position 0 returns 0 only when the body starts with the prefix.
        EXPECT_EQ(r.body.rfind("\xc0\xfb\xc8\xf3" "1.7445= *", 0), 0u) << r.body;
    }
    stop = true;
    publisher.join();
}

// A second server on the port the first one holds must fail to start and name that port in its
// error.
TEST(ScannerServer, ReportsABusyPort) {
    Served first;
    ServerOptions options;
    options.port = first.server.Port();
    Metrics metrics;
    HttpServer second(options, metrics);
    std::string error;
    EXPECT_FALSE(second.Start(error));
    EXPECT_NE(error.find(std::to_string(options.port)), std::string::npos) << error;
}

// The three HTTP date forms all parse to the same instant. A missing zone, an unknown month,
// trailing text and an empty string give no value.
TEST(HttpDates, FormatAndParseTheThreeForms) {
    EXPECT_EQ(scanner::FormatHttpDate(1797076800), "Sat, 12 Dec 2026 12:00:00 GMT");
    struct Case {
        const char* text;
        std::optional<std::time_t> when;
    } cases[] = {
        {"Sat, 12 Dec 2026 12:00:00 GMT", 1797076800},
        {"Saturday, 12-Dec-26 12:00:00 GMT", 1797076800},
        {"Sat Dec 12 12:00:00 2026", 1797076800},
        {"Sat, 12 Dec 2026 12:00:00", std::nullopt},
        {"Sat, 12 Foo 2026 12:00:00 GMT", std::nullopt},
        {"Sat, 12 Dec 2026 12:00:00 GMT trailing", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanner::ParseHttpDate(c.text), c.when) << c.text;
    }
}

}  // namespace

namespace {

// An IPv4 address of this machine outside 127.0.0.0/8, in network order; 0 when it has none.
in_addr_t OwnOutsideAddress() {
    // Takes the first IPv4 interface address that IsLoopback rejects. The list is freed once
    // getifaddrs has succeeded.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    in_addr_t found = 0;
    for (ifaddrs* i = list; i != nullptr && found == 0; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        const in_addr_t a = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        if (!scanner::IsLoopback(i->ifa_addr)) found = a;
    }
    freeifaddrs(list);
    return found;
}

// Connects to host, an address of this machine, so the server sees the client arrive over that
// address. The request is HTTP/1.0 read to close, one request per connection.
int StatusFrom(std::uint16_t port, in_addr_t host, const std::string& target) {
    RawClient client(port, host);
    EXPECT_TRUE(client.Connected());
    client.Send("GET " + target + " HTTP/1.0\r\n\r\n");
    client.ReadUntilClosed(5s);
    return client.TakeResponse().status;
}

// The server binds all interfaces, and each path is fetched over loopback, over another 127/8
// address and over the outside address. The status and metrics pages answer only over loopback and
// give 404 from outside.
TEST(ScannerServer, AnswersTheOperatorsPagesOnlyOnLoopback) {
    const in_addr_t outside = OwnOutsideAddress();
    if (outside == 0) GTEST_SKIP() << "this machine has no IPv4 address outside 127.0.0.0/8";
    ServerOptions options;
    options.bind = "0.0.0.0";
    Served s(options);
    s.server.Publish(SampleTexts(), kNoon);
    const in_addr_t loopback = htonl(INADDR_LOOPBACK), otherLoopback = inet_addr("127.8.9.10");
    struct Case {
        const char* target;
        int fromLoopback, fromOutside;
    } cases[] = {
        {"/status", 200, 404}, {"/metrics", 200, 404}, {"/", 200, 200},
        {"/777.asp", 200, 200}, {"/status/", 404, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(StatusFrom(s.server.Port(), loopback, c.target), c.fromLoopback);
        EXPECT_EQ(StatusFrom(s.server.Port(), otherLoopback, c.target), c.fromLoopback);
        EXPECT_EQ(StatusFrom(s.server.Port(), outside, c.target), c.fromOutside);
    }
}

// IPv4 loopback covers all of 127/8, while IPv6 loopback is only ::1. An IPv4-mapped 127 address
// counts, but the IPv4-compatible form does not, and a null address is not loopback.
TEST(Loopback, OnlyLoopbackAddressesInEitherFamily) {
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},          {"127.255.255.254", true}, {"128.0.0.1", false},
        {"10.0.0.1", false},          {"0.0.0.0", false},        {"::1", true},
        {"::", false},                {"::2", false},            {"::ffff:127.0.0.1", true},
        {"::ffff:10.0.0.1", false},   {"fe80::1", false},        {"::127.0.0.1", false},
    };
    for (const auto& c : cases) {
        sockaddr_storage storage{};
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        // Tries the text as IPv4 first and falls back to IPv6. The storage is zeroed so unused
        // fields stay 0.
        if (inet_pton(AF_INET, c.address, &in->sin_addr) == 1) {
            in->sin_family = AF_INET;
        } else {
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &in6->sin6_addr), 1) << c.address;
            in6->sin6_family = AF_INET6;
        }
        EXPECT_EQ(scanner::IsLoopback(reinterpret_cast<sockaddr*>(&storage)), c.loopback) << c.address;
    }
    EXPECT_FALSE(scanner::IsLoopback(nullptr));
}

// What promtool says of an exposition; empty when it passes.
std::string PromtoolComplaints(const std::string& exposition) {
    // mkstemp picks a unique name. The descriptor is closed, the exposition is written through a
    // stream, and the file is removed after promtool has read it.
    char path[] = "/tmp/metrics-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "cannot make a temporary file";
    close(fd);
    std::ofstream(path, std::ios::binary) << exposition;
    // PROMTOOL must be defined at build time as a string holding the tool's path. stderr is merged
    // so complaints land in out.
    const std::string command = std::string(PROMTOOL) + " check metrics < " + path + " 2>&1";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[512];
    while (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    const int status = p != nullptr ? pclose(p) : -1;
    std::remove(path);
    // A nonzero exit is prefixed, so a failure with no output still gives a non-empty string. A
    // failed popen reads as exit -1.
    return status == 0 ? out : "exit " + std::to_string(status) + ": " + out;
}

// A series' value in an exposition; NaN when it is absent.
double Sample(const std::string& exposition, const std::string& series) {
    // The leading newline lets a series on the first line match like the rest. Because the padded
    // text is one character longer, at is already the series' start in the original text, and
    // +size+1 skips the name and the space. For "a 1\nb 2" and series "b", at is 4, so parsing
    // starts at 6 and reads 2.
    const size_t at = ("\n" + exposition).find("\n" + series + " ");
    if (at == std::string::npos) return std::nan("");
    return std::strtod(exposition.c_str() + at + series.size() + 1, nullptr);
}

// Counts requests from four threads at once, then records a scan, a parse time and credits. The
// /metrics page is checked by value and by promtool.
TEST(ScannerServer, CountsRequestsByPathAndStatusAndPassesPromtool) {
    Served s;
    EXPECT_EQ(Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n").status, 503);
    s.server.Publish(SampleTexts(), kNoon);
    const std::string etag = scanner::MakeEtag(SampleTexts().feed);
    // Several threads at once: a lost count would show as a smaller total.
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Four threads of 25 rounds give 100 of each kind. The 503 from before Publish
                // counts once, under its own code.
                Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\n\r\n");
                Exchange(s.server.Port(), "GET /777.asp HTTP/1.0\r\nIf-None-Match: " + etag + "\r\n\r\n", false);
                // Every unknown path shares one label, however many a client makes up.
                Exchange(s.server.Port(), "GET /x" + std::to_string(t * 100 + i) + " HTTP/1.0\r\n\r\n");
            }
        });
    }
    for (auto& c : clients) c.join();
    Exchange(s.server.Port(), "POST /999.txt HTTP/1.0\r\nContent-Length: 1\r\n\r\nx");
    Exchange(s.server.Port(), "GET /user.asp?a=8 HTTP/1.0\r\n\r\n");
    Exchange(s.server.Port(), "GET /user.asp?a=9 HTTP/1.0\r\n\r\n");

    scanner::ScanStats stats;
    stats.opportunities = 7;
    stats.milliseconds = 12;
    // Three sources: one name holds a quote, a backslash and a newline to exercise label escaping.
    // One has a default time, which counts as a source but gets no age.
    stats.freshness = {{"alpha", kNoon - 20s}, {"odd \"name\"\\\n", kNoon - 1500ms}, {"empty", {}}};
    s.metrics.RecordScan(stats, kNoon);
    s.metrics.RecordParse(300ms);
    s.metrics.SetCreditsRemaining(19250);

    const auto r = Exchange(s.server.Port(), "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.Header("content-type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::string& m = r.body;
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="/777.asp",code="503"})"), 1);
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="/777.asp",code="200"})"), 100);
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="/777.asp",code="304"})"), 100);
    // 101 is the 100 made-up paths plus the wrong notes query, all under the one "other" label.
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="other",code="404"})"), 101);
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="/999.txt",code="405"})"), 1);
    EXPECT_EQ(Sample(m, R"(corvanta_http_requests_total{path="/user.asp?a=8",code="200"})"), 1);
    EXPECT_EQ(Sample(m, "corvanta_opportunities"), 7);
    EXPECT_EQ(Sample(m, "corvanta_sources"), 3);
    EXPECT_EQ(Sample(m, "corvanta_provider_credits_remaining"), 19250);
    // The 12 ms scan falls above the 0.01 s bucket and inside 0.025 s. The 300 ms parse falls
    // between 0.25 and 0.5.
    EXPECT_EQ(Sample(m, R"(corvanta_scan_duration_seconds_bucket{le="0.01"})"), 0);
    EXPECT_EQ(Sample(m, R"(corvanta_scan_duration_seconds_bucket{le="0.025"})"), 1);
    EXPECT_EQ(Sample(m, R"(corvanta_snapshot_parse_duration_seconds_bucket{le="0.25"})"), 0);
    EXPECT_EQ(Sample(m, R"(corvanta_snapshot_parse_duration_seconds_bucket{le="0.5"})"), 1);
    EXPECT_EQ(Sample(m, "corvanta_snapshot_parse_duration_seconds_count"), 1);
    // Ages are counted at the scrape, which is now, long after the fixed noon above.
    const double age = Sample(m, R"(corvanta_source_newest_price_age_seconds{source="alpha"})");
    const double sinceNoon = std::chrono::duration<double>(std::chrono::system_clock::now() - kNoon).count();
    // alpha's newest price was 20 s before kNoon, so its age is the time since kNoon plus 20. The
    // 5 s margin covers the delay of the exchange.
    EXPECT_NEAR(age, sinceNoon + 20, 5) << m;
    EXPECT_NE(m.find(R"({source="odd \"name\"\\\n"})"), std::string::npos) << m;
    EXPECT_EQ(m.find(R"(source="empty")"), std::string::npos) << "a source with no price has no age";
    EXPECT_EQ(PromtoolComplaints(r.body), "") << r.body;
}

}  // namespace
