// A scripted HTTP server on 127.0.0.1 for the fetcher's tests: each connection gets the next
// answer of the script (the last one repeats), which may be an error status or no answer at all.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scanner_test {

// One scripted reply; status and body go into a minimal HTTP/1.1 response.
struct Answer {
    int status = 200;
    std::string body;
    bool silent = false;  // reads the request and never answers
};

class ScriptedHttp {
public:
    explicit ScriptedHttp(std::vector<Answer> script) : script_(std::move(script)) {
        // The zeroed port lets the system pick a free loopback port; getsockname reads it back.
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 16);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, after listener_ and port_ are set, because Run reads them.
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedHttp() {
        // Run checks stop_ at least every 50 ms, so join returns soon after.
        stop_ = true;
        thread_.join();
        close(listener_);
    }

    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }
    // Returns a copy under the lock, since Run appends from its own thread.
    std::vector<std::string> RequestLines() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void SetScript(std::vector<Answer> script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
        // The new script plays from its first answer.
        next_ = 0;
    }

private:
    bool Wait(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }

    void Run() {
        while (!stop_) {
            // The short poll lets the loop notice stop_.
            if (!Wait(listener_, 50)) continue;
            const int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string head;
            char buf[4096];
            // Reads until the blank line ending the headers, a close, or 2 s without data; a
            // request body is never read.
            while (!stop_ && head.find("\r\n\r\n") == std::string::npos && Wait(fd, 2000)) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            Answer answer;
            {
                std::lock_guard lock(mutex_);
                // The request line is the text before the first CRLF.
                requests_.push_back(head.substr(0, head.find("\r\n")));
                // Past the end, the last answer repeats; the script must hold at least one answer.
                answer = script_[std::min(next_, script_.size() - 1)];
                ++next_;
            }
            if (answer.silent) {
                // Holds the connection until the client gives up or the server stops.
                while (!stop_) {
                    // Ends when the client closes or errors.
                    if (Wait(fd, 50) && recv(fd, buf, sizeof buf, 0) <= 0) break;
                }
            } else {
                const std::string response = "HTTP/1.1 " + std::to_string(answer.status) +
                                             " X\r\nContent-Length: " +
                                             std::to_string(answer.body.size()) +
                                             "\r\nConnection: close\r\n\r\n" + answer.body;
                // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the
                // test process.
                send(fd, response.data(), response.size(), MSG_NOSIGNAL);
            }
            close(fd);
        }
    }

    std::vector<Answer> script_;
    size_t next_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace scanner_test
