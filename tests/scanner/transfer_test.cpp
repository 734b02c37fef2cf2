// The bounded transfer against a scripted server: answers of any status come back with their
// headers, and an answer too big, too slow or too late is abandoned, however it is sent.
#include <gtest/gtest.h>

#include <zlib.h>

#include "scripted_provider.h"
#include "transfer.h"

using namespace std::chrono_literals;
using scanner::TransferLimits;
using scanner::TransferResult;
using scanner_test::Reply;
using scanner_test::ScriptedProvider;
using Outcome = TransferResult::Outcome;

namespace {

constexpr std::size_t kMB = 1u << 20;

// `size` zero bytes, gzip-compressed: a few hundred KB that inflate to the whole size.
std::string GzippedZeros(std::size_t size) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    const std::string zeros(kMB, '\0');
    std::string out;
    char buf[65536];
    for (std::size_t left = size; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0) {
            const std::size_t n = std::min(left, zeros.size());
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = static_cast<uInt>(n);
            left -= n;
        }
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        deflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = deflate(&z, Z_FINISH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

TransferResult Get(const std::string& url, const TransferLimits& limits = {}) {
    std::atomic<bool> stop{false};
    return scanner::Transfer(url, limits, stop);
}

TEST(ScannerTransfer, GivesStatusBodyAndHeadersOfAnyAnswer) {
    ScriptedProvider server([](const std::string& target) {
        if (target == "/missing") return Reply{404, {}, R"({"message":"no such sport"})"};
        return Reply{200, {{"X-Requests-Remaining", " 4990 "}, {"x-requests-last", "6"}}, "[]"};
    });
    const TransferResult ok = Get(server.Base() + "/v4/sports");
    EXPECT_EQ(ok.outcome, Outcome::Answered) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "[]");
    EXPECT_EQ(ok.headers.at("x-requests-remaining"), "4990");
    EXPECT_EQ(ok.headers.at("x-requests-last"), "6");

    const TransferResult missing = Get(server.Base() + "/missing");
    EXPECT_EQ(missing.outcome, Outcome::Answered);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, R"({"message":"no such sport"})");
}

// A 200 MB answer is abandoned at the limit, with or without a length, plain or compressed:
// what was taken in stops within one piece of the limit, and nothing of it is kept.
TEST(ScannerTransfer, AbandonsAnAnswerLargerThanTheLimitAsItArrives) {
    const std::string gzipped = GzippedZeros(200 * kMB);
    ASSERT_LT(gzipped.size(), 2 * kMB);
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"no length", Reply{200, {}, "[{\"id\":\"e\"},", 200 * kMB}},
        {"gzip with its small length", Reply{200, {{"Content-Encoding", "gzip"}}, gzipped}},
        {"gzip with no length", Reply{200, {{"Content-Encoding", "gzip"}}, gzipped, gzipped.size()}},
    };
    for (const Case& c : cases) {
        ScriptedProvider server([&](const std::string&) { return c.reply; });
        const TransferResult r = Get(server.Base() + "/odds");
        EXPECT_EQ(r.outcome, Outcome::TooLarge) << c.name << ": " << r.error;
        EXPECT_GT(r.received, 64 * kMB) << c.name;
        EXPECT_LE(r.received, 64 * kMB + 64 * 1024) << c.name;
        EXPECT_TRUE(r.body.empty()) << c.name;
        if (c.reply.body.size() < 100) {
            // The plain stream was cut off: far less than the 200 MB left the server.
            EXPECT_LT(server.LastBodyBytesSent(), 100 * kMB) << c.name;
        }
    }
}

TEST(ScannerTransfer, AbandonsASlowOrLateAnswer) {
    ScriptedProvider server([](const std::string& target) {
        if (target == "/silent") return scanner_test::Silent();
        // 16 bytes every 100 ms: far below the floor of 1 KB/s.
        return Reply{200, {}, std::string(4096, 'x'), 0, 100ms};
    });
    TransferLimits limits;
    limits.slowFor = 1s;
    const TransferResult slow = Get(server.Base() + "/trickle", limits);
    EXPECT_EQ(slow.outcome, Outcome::Failed);
    EXPECT_NE(slow.error.find("too slow"), std::string::npos) << slow.error;

    limits.total = 300ms;
    const TransferResult late = Get(server.Base() + "/silent", limits);
    EXPECT_EQ(late.outcome, Outcome::Failed);
    EXPECT_NE(late.error.find("timed out"), std::string::npos) << late.error;
}

TEST(ScannerTransfer, TheStopFlagCutsATransferShort) {
    ScriptedProvider server([](const std::string&) { return scanner_test::Silent(); });
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (server.Targets().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        stop = true;
    });
    const TransferResult r = scanner::Transfer(server.Base() + "/", TransferLimits{}, stop);
    stopper.join();
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
}

}  // namespace
