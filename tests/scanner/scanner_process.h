// Runs the scanner program as a child process, reads its log, and stops it with a signal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace scanner_test {

class ScannerProcess {
public:
    explicit ScannerProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(CORVANTA_SCANNER));
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(CORVANTA_SCANNER, argv.data());
            _exit(127);
        }
        close(fds[1]);
        log_ = fds[0];
    }
    ~ScannerProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (log_ >= 0) close(log_);
    }
    ScannerProcess(const ScannerProcess&) = delete;
    ScannerProcess& operator=(const ScannerProcess&) = delete;

    // Waits until the log holds `text` after position `from`; gives where it ends, or npos.
    size_t WaitForLog(const std::string& text, std::chrono::milliseconds limit, size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const size_t at = log.find(text, from);
            if (at != std::string::npos) return at + text.size();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) {
                return std::string::npos;
            }
        }
    }

    // The port from the "serving on ADDRESS:PORT" line.
    int Port(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const size_t end = WaitForLog("serving on ", limit);
        if (end == std::string::npos || WaitForLog("\n", limit, end) == std::string::npos) return 0;
        const size_t colon = log.rfind(':', log.find('\n', end));
        return std::atoi(log.c_str() + colon + 1);
    }

    // Sends a signal and waits for the exit; the exit status, or -1 if it did not end in time.
    int Stop(int signal, std::chrono::milliseconds limit) {
        kill(pid_, signal);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                while (ReadSome(100)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ReadSome(50);
        }
        return -1;
    }

    std::string log;

private:
    // Reads what the log has within waitMs; false once the log has ended.
    bool ReadSome(int waitMs) {
        pollfd p{log_, POLLIN, 0};
        const int ready = poll(&p, 1, waitMs);
        if (ready == 0) return true;
        if (ready < 0) return errno == EINTR;
        char buf[4096];
        const ssize_t n = read(log_, buf, sizeof buf);
        if (n <= 0) return false;
        log.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int log_ = -1;
    bool exited_ = false;
};

}  // namespace scanner_test
