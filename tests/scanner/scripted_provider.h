// A scripted odds provider on 127.0.0.1: a handler turns each request's target into a reply,
// which can carry headers, stream a large body without announcing its length, trickle, or say
// nothing. One connection at a time, each closed after its answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace scanner_test {

// A scripted answer for one request. Run skips answering when silent is set. Otherwise Answer uses
// exactly one way to send the body, checked in this order: streaming when streamBytes is set, then
// trickling, then one plain write.
struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When set, the body is `body` repeated until this many bytes have gone, with no length
    // announced (the connection's end marks the end).
    std::size_t streamBytes = 0;
    std::chrono::milliseconds trickle{0};  // a pause before each 16-byte piece of the body
    bool silent = false;                   // reads the request and never answers
};

// Gives a reply that accepts the request and never writes back. The client sees no bytes until it
// gives up or the provider stops.
inline Reply Silent() {
    Reply r;
    r.silent = true;
    return r;
}

class ScriptedProvider {
public:
    using Handler = std::function<Reply(const std::string& target)>;

    // Binds to port 0 on loopback so the kernel picks a free port, which getsockname reads back.
    // The serving thread starts last because Run uses listener_ at once.
    explicit ScriptedProvider(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 16);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // stop_ is set before join because every wait in Run and SendAll checks it between polls of at
    // most 2 s. The listener is closed only once the thread can no longer touch it.
    ~ScriptedProvider() {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    ScriptedProvider(const ScriptedProvider&) = delete;
    ScriptedProvider& operator=(const ScriptedProvider&) = delete;

    // The port is fixed for this object's whole life, so the URL can be handed to the code under
    // test once.
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The request targets seen so far ("/v4/sports?apiKey=...").
    std::vector<std::string> Targets() {
        // Returns a copy taken under the lock, because the serving thread appends while a test
        // reads.
        std::lock_guard lock(mutex_);
        return targets_;
    }
    // Body bytes written to the socket for the last answer.
    std::size_t LastBodyBytesSent() const { return sent_; }

private:
    // Gives true only when poll reports the fd ready within ms. A timeout and a poll error both
    // give false: SendAll retries on false, and Run's head read stops.
    static bool Wait(int fd, short events, int ms) {
        pollfd p{fd, events, 0};
        return poll(&p, 1, ms) > 0;
    }

    // Writes until no bytes are left, polling for writability in 50 ms slices so stop_ is noticed.
    // MSG_NOSIGNAL makes a peer that hung up show as a failed send instead of raising SIGPIPE.
    // Returns false on a failed send, or when stopped with bytes left.
    bool SendAll(int fd, std::string_view bytes) {
        while (!bytes.empty() && !stop_) {
            if (!Wait(fd, POLLOUT, 50)) continue;
            const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return bytes.empty();
    }

    void Answer(int fd, const Reply& reply) {
        // The reason phrase is the same fixed text whatever the status.
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n";
        for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
        // Only a fixed body gets Content-Length. A streamed reply has none, so under Connection:
        // close the reader finds its end only when the socket closes.
        if (reply.streamBytes == 0) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (!SendAll(fd, head)) return;
        if (reply.streamBytes > 0) {
            // Repeats body into a block of at least 65536 bytes so each send is large. For
            // example, a 10-byte body needs 6554 copies, giving 65540 bytes.
            std::string block;
            while (block.size() < 65536) block += reply.body;
            // sent_ grows only after a whole block is written, so LastBodyBytesSent shows how far
            // the client let the stream go. The last block is cut to the remainder: streamBytes
            // 100000 with 65540-byte blocks sends 65540, then 34460.
            while (sent_ < reply.streamBytes && !stop_) {
                const size_t n = std::min(block.size(), reply.streamBytes - sent_);
                if (!SendAll(fd, std::string_view(block).substr(0, n))) return;
                sent_ += n;
            }
        } else if (reply.trickle.count() > 0) {
            // Sleeps before each piece. A 40-byte body with a 100 ms trickle goes out as 16, 16
            // and 8 bytes and takes at least 300 ms. sent_ counts each piece's true size.
            for (size_t at = 0; at < reply.body.size() && !stop_; at += 16) {
                std::this_thread::sleep_for(reply.trickle);
                if (!SendAll(fd, std::string_view(reply.body).substr(at, 16))) return;
                sent_ += std::min<size_t>(16, reply.body.size() - at);
            }
        } else if (SendAll(fd, reply.body)) {
            sent_ = reply.body.size();
        }
    }

    void Run() {
        // Serves one connection at a time: accept, read the head, record the target, answer,
        // close. A second client waits in the listen backlog until then.
        while (!stop_) {
            if (!Wait(listener_, POLLIN, 50)) continue;
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string head;
            char buf[4096];
            // Stops at the blank line ending the head, after 2 s of silence, or when the peer
            // closes. Any request body after the head is left unread.
            while (!stop_ && head.find("\r\n\r\n") == std::string::npos && Wait(fd, POLLIN, 2000)) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            // The target is the text between the first and the last space of the request line, so
            // "GET /v4/sports?x=1 HTTP/1.1" gives "/v4/sports?x=1".
            const std::string line = head.substr(0, head.find("\r\n"));
            const size_t space = line.find(' ');
            const std::string target =
                line.substr(space + 1, line.rfind(' ') - space - 1);
            {
                std::lock_guard lock(mutex_);
                targets_.push_back(target);
            }
            // The handler runs on the serving thread, outside the lock, so anything it shares with
            // the test must guard itself.
            const Reply reply = handler_(target);
            // Reset before each answer so LastBodyBytesSent covers only this reply. A silent reply
            // leaves it at 0.
            sent_ = 0;
            if (reply.silent) {
                // Reads and discards input until the peer closes or the provider stops, and never
                // writes.
                while (!stop_) {
                    if (Wait(fd, POLLIN, 50) && recv(fd, buf, sizeof buf, 0) <= 0) break;
                }
            } else {
                Answer(fd, reply);
            }
            close(fd);
        }
    }

    Handler handler_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    // Atomic because the test reads it while the serving thread writes it.
    std::atomic<std::size_t> sent_{0};
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace scanner_test
