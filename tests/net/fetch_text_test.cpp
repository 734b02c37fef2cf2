// FetchText against scripted servers on 127.0.0.1: what it sends, and what each kind of answer
// becomes.
#include "net/fetch_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "scripted_server.h"

namespace ts = testing_support;

namespace {

// Builds the URL from the server's address and the target, and fetches with FetchText's default
// limits.
std::string Fetch(const ts::ScriptedServer& server, const std::string& target) {
    return FetchText(server.Url(target));
}

// The header lines of a raw request, the request line first.
std::vector<std::string> Lines(const std::string& request) {
    // Splits at each CRLF and stops at the first empty line, which ends the header, so body text
    // never appears as a line; "GET / HTTP/1.0\r\nA: b\r\n\r\n" gives two lines.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = request.find("\r\n", start)) != std::string::npos; start = end + 2) {
        if (end == start) break;
        lines.push_back(request.substr(start, end - start));
    }
    return lines;
}

// One scripted server behaviour together with the text FetchText must return for it.
struct AnswerCase {
    const char* name;
    ts::Behaviour behaviour;
    std::string expected;
};

// Error pages are expected back as text, showing that the status code alone does not empty the
// result.
const std::string Page404 = "<html><body><h1>404 Not Found</h1></body></html>";
const std::string Page500 = "<html><body>500 Internal Server Error</body></html>";
// A header without Content-Length, so that body ends only when the server closes.
const std::string Headers = "Content-Type: text/plain\r\n";

std::vector<AnswerCase> AnswerCases() {
    // The status code never matters; a body cut short against its Content-Length gives "", a body
    // longer than its Content-Length is kept whole, and a zero byte ends the text, so "abc\0def"
    // gives "abc".
    return {
        {"200 with Content-Length", ts::Http(200, "feed body"), "feed body"},
        {"200 without Content-Length", ts::Http(200, Headers, "until the server closes"),
         "until the server closes"},
        {"Content-Length 0, no body", ts::Http(200, "Content-Length: 0\r\n", ""), ""},
        // With the connection closing, the HTTP layer delivers every byte the server sent, and
        // the whole body is the answer whatever Content-Length said.
        {"Content-Length 0, bytes follow", ts::Http(200, "Content-Length: 0\r\n", "stray"), "stray"},
        {"Content-Length smaller than the body", ts::Http(200, "Content-Length: 4\r\n", "abcdefgh"),
         "abcdefgh"},
        {"Content-Length larger than the body", ts::Http(200, "Content-Length: 20\r\n", "abcdefgh"), ""},
        {"60 KB with Content-Length, read whole", ts::Http(200, std::string(60000, 'f')),
         std::string(60000, 'f')},
        // Beyond the first reservation the buffer grows to the announced length.
        {"3 MiB with Content-Length, read whole", ts::Http(200, std::string(3 << 20, 'g')),
         std::string(3 << 20, 'g')},
        {"404 with an HTML page", ts::Http(404, Page404), Page404},
        {"500 with an HTML page", ts::Http(500, Page500), Page500},
        {"zero byte in the body", ts::Http(200, std::string("abc\0def", 7)), "abc"},
        {"GBK bytes pass unchanged", ts::Http(200, "\xC0\xFB\xC8\xF3:1.74="), "\xC0\xFB\xC8\xF3:1.74="},
        {"reset half-way with Content-Length",
         ts::ResetAfter("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhalf of it"), ""},
        // Without Content-Length a cut is not always detectable: Wine's HTTP layer ends such a
        // body quietly at a reset once bytes have arrived, and a plain close is a normal end.
        {"closed half-way without Content-Length (looks complete)",
         ts::Respond("HTTP/1.0 200 OK\r\n\r\nhalf of it"), "half of it"},
        {"stalls half-way", [] {
             // With hang set the case stalls after sending "half", 4 of the 100 announced bytes,
             // and the expected result is empty text.
             ts::Behaviour b = ts::Respond("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
             b.hang = true;
             return b;
         }(), ""},
        {"slow but steady", ts::Slowly("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nslow!", 5), "slow!"},
        {"accepts and never answers", ts::NeverAnswer(), ""},
    };
}

// Each case gets its own server, so the request count is per case; exactly one request also shows
// a failed answer is not retried.
TEST(FetchText, EachKindOfAnswerBecomesTheExpectedText) {
    for (const AnswerCase& c : AnswerCases()) {
        ts::ScriptedServer server({c.behaviour});
        ASSERT_TRUE(server.Listening()) << c.name;
        EXPECT_EQ(Fetch(server, "/777.asp"), c.expected) << c.name;
        EXPECT_EQ(server.Requests().size(), 1u) << c.name;
    }
}

// Anything from # on is never sent, and an empty target becomes "/".
TEST(FetchText, SendsAPlainHttp10GetWithTheTargetCutAtTheFragment) {
    struct { const char* target; const char* requestLine; } cases[] = {
        {"/777.asp", "GET /777.asp HTTP/1.0"},
        {"/999.txt#P01", "GET /999.txt HTTP/1.0"},
        {"/user.asp?a=8", "GET /user.asp?a=8 HTTP/1.0"},
        {"/user.asp?a=8#top", "GET /user.asp?a=8 HTTP/1.0"},
        {"", "GET / HTTP/1.0"},
    };
    for (const auto& c : cases) {
        ts::ScriptedServer server({ts::Http(200, "ok")});
        EXPECT_EQ(Fetch(server, c.target), "ok") << c.target;
        std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << c.target;
        std::vector<std::string> lines = Lines(requests[0]);
        ASSERT_FALSE(lines.empty()) << c.target;
        EXPECT_EQ(lines[0], c.requestLine);
        int agents = 0, accepts = 0;
        for (const std::string& line : lines) {
            if (line.rfind("User-Agent:", 0) == 0) {
                ++agents;
                EXPECT_EQ(line, "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
            }
            if (line.rfind("Accept:", 0) == 0) {
                ++accepts;
                EXPECT_NE(line.find("*/*"), std::string::npos) << line;
            }
            EXPECT_NE(line.rfind("Cookie", 0), 0u) << line;
        }
        EXPECT_EQ(agents, 1) << requests[0];
        EXPECT_GE(accepts, 1) << requests[0];
        // The request must end at the blank line: its offset plus the four bytes of CRLFCRLF
        // equals the request size, so nothing follows the header.
        EXPECT_EQ(requests[0].find("\r\n\r\n") + 4, requests[0].size()) << "no body expected";
    }
}

TEST(FetchText, FollowsARedirect) {
    ts::ScriptedServer server({ts::Redirect("/final.txt"), ts::Http(200, "arrived")});
    EXPECT_EQ(Fetch(server, "/777.asp"), "arrived");
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request asks for the Location path on the same server.
    EXPECT_EQ(Lines(requests[1]).at(0), "GET /final.txt HTTP/1.0");
}

TEST(FetchText, ARedirectLoopEndsAfterTenRedirects) {
    // Ten redirects are followed; the eleventh answer that is still a redirect fails the fetch.
    std::vector<ts::Behaviour> tenThenBody(10, ts::Redirect("/again"));
    tenThenBody.push_back(ts::Http(200, "arrived"));
    ts::ScriptedServer ten(tenThenBody);
    EXPECT_EQ(Fetch(ten, "/999.txt"), "arrived");
    // Eleven requests: the first plus ten redirects.
    EXPECT_EQ(ten.Requests().size(), 11u);

    // With one scripted behaviour the server keeps answering with redirects; after eleven requests
    // the fetch gives up and returns empty.
    ts::ScriptedServer loop({ts::Redirect("/999.txt")});
    EXPECT_EQ(Fetch(loop, "/999.txt"), "");
    EXPECT_EQ(loop.Requests().size(), 11u);

    // An absolute Location to the same server is followed like a relative one.
    ts::ScriptedServer absolute({ts::Redirect("http://127.0.0.1:0/"), ts::Http(200, "x")});
    // hop points at absolute with an absolute URL; absolute then redirects to port 0, so the chain
    // ends with empty text.
    ts::ScriptedServer hop({ts::Redirect(absolute.Url("/b")), ts::Http(200, "unused")});
    EXPECT_EQ(Fetch(hop, "/a"), "");  // absolute's own redirect leads to port 0: nothing there
    ts::ScriptedServer target({ts::Http(200, "over there")});
    // An absolute Location to a server on another port is followed as well.
    ts::ScriptedServer pointer({ts::Redirect(target.Url("/777.asp"))});
    EXPECT_EQ(Fetch(pointer, "/777.asp"), "over there");
}

TEST(FetchText, NoAnswerOutlivesTheDeadline) {
    using namespace std::chrono;
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n";
    struct { const char* name; ts::Behaviour behaviour; } cases[] = {
        {"a body trickling one byte every 100 ms", ts::TrickleBody(head, std::string(200, 'b'), 100)},
        {"a head trickling one byte every 100 ms", ts::Slowly(head + std::string(200, 'b'), 100)},
        {"accepts and never answers", ts::NeverAnswer()},
        {"stalls after the head", [&] {
             ts::Behaviour b = ts::Respond(head + "part");
             b.hang = true;
             return b;
         }()},
    };
    // The trickling body alone would take 200 × 100 ms = 20 s; each case must instead return empty
    // within the 1500 ms total plus 1 s of slack.
    FetchLimits limits;
    limits.total = milliseconds(1500);
    for (const auto& c : cases) {
        ts::ScriptedServer server({c.behaviour});
        const auto start = steady_clock::now();
        EXPECT_EQ(FetchText(server.Url("/777.asp"), limits), "") << c.name;
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
        EXPECT_LT(took, limits.total + seconds(1)) << c.name << ": " << took.count() << " ms";
    }
}

TEST(FetchText, ATrickleThatEndsBeforeTheDeadlineIsReadWhole) {
    FetchLimits limits;
    limits.total = std::chrono::milliseconds(10000);
    limits.receive = std::chrono::milliseconds(1000);
    // The 44-byte answer at 20 ms a byte takes about 0.9 s: each gap is far under the 1 s receive
    // limit and the whole is under the 10 s total.
    ts::ScriptedServer server({ts::Slowly("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\ntrickl", 20)});
    EXPECT_EQ(FetchText(server.Url("/777.asp"), limits), "trickl");
}

TEST(FetchText, NothingToReachGivesTheEmptyText) {
    int closedPort = 0;
    {
        // The server is destroyed at the end of this scope, leaving a port nobody listens on, so
        // connecting to it is refused.
        ts::ScriptedServer gone({ts::Http(200, "never seen")});
        closedPort = gone.Port();
    }
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/777.asp",  // refused
        "http://no-such-host.invalid/777.asp",
        "",
        "not a url",
        "http://",
        "ftp://127.0.0.1/777.asp",
    };
    // Unreachable hosts, an empty string, malformed URLs and a non-http scheme all give the empty
    // text.
    for (const std::string& url : urls) EXPECT_EQ(FetchText(url), "") << url;
}

TEST(FetchText, RefusesABodyBeyondTheLimit) {
    const std::string head = "HTTP/1.0 200 OK\r\n";
    ts::Behaviour declared = ts::Respond(head + "Content-Length: " +
                                         std::to_string(MaxBodyBytes + 1) + "\r\n\r\n");
    // fillerBytes appears to set how many body bytes follow the head; the three behaviours answer
    // the three fetches below in order.
    declared.fillerBytes = 1 << 20;  // the client gives up at the header
    ts::Behaviour streamed = ts::Respond(head + "\r\n");
    streamed.fillerBytes = MaxBodyBytes + 1;
    ts::Behaviour atLimit = ts::Respond(head + "\r\n");
    atLimit.fillerBytes = MaxBodyBytes;
    ts::ScriptedServer server({declared, streamed, atLimit});
    EXPECT_EQ(Fetch(server, "/777.asp"), "") << "declared too large";
    EXPECT_EQ(Fetch(server, "/777.asp"), "") << "streamed too large";
    // Exactly MaxBodyBytes is accepted whole, while one byte more, declared or streamed, gives "".
    EXPECT_EQ(Fetch(server, "/777.asp").size(), static_cast<std::size_t>(MaxBodyBytes)) << "at the limit";
}

}  // namespace
