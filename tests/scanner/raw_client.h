// A deliberately plain HTTP client over a raw socket, so tests can send exactly the bytes they
// want (oversized heads, trickles, garbage) and read exactly what comes back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace scanner_test {

// One socket per instance, connected at construction. Received bytes accumulate in received_
// across reads until TakeResponse removes one response. Copying is deleted because the destructor
// closes fd_.
class RawClient {
public:
    // Connects to 127.0.0.1, or to another IPv4 address of this machine.
    explicit RawClient(std::uint16_t port, in_addr_t host = htonl(INADDR_LOOPBACK)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = host;
        // When socket or connect fails, fd_ ends at -1, which Connected reports.
        if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE in the test process. A partial send loops on the remainder.
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    enum class Read { Nothing, Data, Closed };
    // Waits up to limit for bytes and appends what arrives.
    Read ReadSome(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        // A timeout and a poll error both count as Nothing.
        if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return Read::Nothing;
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        // An orderly close (0) and a receive error both count as Closed.
        if (n <= 0) return Read::Closed;
        received_.append(buf, static_cast<size_t>(n));
        return Read::Data;
    }

    // Reads until the peer closes or the deadline passes; true when it closed.
    bool ReadUntilClosed(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // The remaining time is recomputed each round, so several arrivals share the single
            // limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (ReadSome(left) == Read::Closed) return true;
        }
    }

    // Reads one response whose body length is known from Content-Length (or none for HEAD and
    // 304). Returns false when it does not arrive in time.
    bool ReadResponse(std::chrono::milliseconds limit, bool expectBody = true) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t headEnd = received_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // Complete means the head, its blank line and Content-Length more bytes; a head
                // ending at offset 100 with length 5 needs 109 bytes. With no length, or
                // expectBody false, the head alone is enough.
                size_t want = headEnd + 4;
                const auto length = HeaderIn(received_.substr(0, headEnd), "content-length");
                if (expectBody && !length.empty()) want += std::strtoul(length.c_str(), nullptr, 10);
                if (received_.size() >= want) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            // A close before the response is complete counts as failure, even if part of it
            // arrived.
            if (ReadSome(left) == Read::Closed) return false;
        }
    }

    // Takes the first response out of what was received.
    struct Response {
        int status = 0;
        std::string head;
        std::string body;
        std::string Header(std::string_view name) const { return HeaderIn(head, name); }
    };
    Response TakeResponse(bool expectBody = true) {
        Response r;
        const size_t headEnd = received_.find("\r\n\r\n");
        if (headEnd == std::string::npos) return r;
        // The head keeps the last header line's CRLF, because HeaderIn only counts a line that a
        // CRLF follows.
        r.head = received_.substr(0, headEnd + 2);
        // Offset 9 skips a status line prefix such as "HTTP/1.1 ", so "HTTP/1.1 200 OK" yields
        // 200. The size check keeps the three digits within the string.
        if (r.head.size() > 12) r.status = std::atoi(r.head.c_str() + 9);
        size_t length = 0;
        const auto lengthText = r.Header("content-length");
        if (expectBody) {
            // Without Content-Length, the body is everything received so far, as after reading to
            // a close. substr clamps when fewer bytes have arrived than the length says.
            length = lengthText.empty() ? received_.size() - headEnd - 4
                                        : std::strtoul(lengthText.c_str(), nullptr, 10);
        }
        r.body = received_.substr(headEnd + 4, length);
        // Only the first response is removed; bytes of a following response stay for the next
        // call.
        received_.erase(0, headEnd + 4 + r.body.size());
        return r;
    }

    const std::string& Received() const { return received_; }

    // The search starts after the first CRLF, so the status line is never read as a header. Only
    // the key is lowercased, so name must be given in lowercase. Only leading spaces are trimmed
    // from the value, and lines without a colon are skipped.
    static std::string HeaderIn(std::string_view head, std::string_view name) {
        size_t pos = 0;
        while ((pos = head.find("\r\n", pos)) != std::string_view::npos) {
            pos += 2;
            const size_t colon = head.find(':', pos);
            const size_t end = head.find("\r\n", pos);
            if (colon == std::string_view::npos || end == std::string_view::npos || colon > end) {
                continue;
            }
            std::string key(head.substr(pos, colon - pos));
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (key == name) {
                std::string_view v = head.substr(colon + 1, end - colon - 1);
                while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
                return std::string(v);
            }
        }
        return {};
    }

private:
    int fd_ = -1;
    std::string received_;
};

}  // namespace scanner_test
