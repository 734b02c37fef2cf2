/*
 * Keeps the scanner's state in scanner-state.txt under the given directory. Restore reads the
 * whole file and hands it to the scanner's ImportState with MaxAge as the limit. Save takes
 * ExportState's text, writes it to a ".new" file beside the target, syncs and closes that file,
 * then renames it over the old one. SaveSometimes throttles Save with `nextSave_`, a steady-clock
 * deadline that each Save moves Every ahead whether or not the write succeeds. `failing_` keeps a
 * run of failures to one log line.
 */
#include "state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace scanner {
namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failure the destructor could not.
    bool Close() {
        // Setting `fd_` to -1 before closing keeps the destructor from closing the descriptor a
        // second time, even when close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Loops because write may take only part of the text. A call interrupted by a signal is retried;
// an error or a zero-byte write returns false.
bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

StateFile::StateFile(std::filesystem::path dir, Log log) : path_(std::move(dir) / "scanner-state.txt"), log_(std::move(log)) {}

void StateFile::Restore(Scanner& scanner, TimePoint now) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        log_("state: no " + path_.string() + " to restore; starting afresh");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    if (scanner.ImportState(text.str(), now, MaxAge, why)) {
        log_("state: dwell times and link names restored from " + path_.string());
    } else {
        log_("state: " + path_.string() + " not used (" + why + "); starting afresh");
    }
}

void StateFile::SaveSometimes(const Scanner& scanner, TimePoint now) {
    // `nextSave_` starts at the clock's epoch, so the first call always saves.
    if (std::chrono::steady_clock::now() < nextSave_) return;
    Save(scanner, now);
}

void StateFile::Save(const Scanner& scanner, TimePoint now) {
    // The deadline moves before the write, so a write that keeps failing is tried once per Every
    // rather than after every scan.
    nextSave_ = std::chrono::steady_clock::now() + Every;
    const std::string text = scanner.ExportState(now);
    // Written aside and renamed: a reader (the next start) sees the old file or the new one whole.
    const std::filesystem::path aside = path_.string() + ".new";
    std::error_code ec;
    // An error here is ignored, because the open below fails and reports it.
    std::filesystem::create_directories(path_.parent_path(), ec);
    // Logs errno from the call that just failed, so it runs before anything else can change errno.
    // It then removes the aside file, so no partial copy is left behind.
    const auto fail = [&](const char* what, const std::filesystem::path& file) {
        if (!failing_) log_("state: cannot " + std::string(what) + " " + file.string() + ": " + std::strerror(errno));
        failing_ = true;  // logged once until a write succeeds again
        std::filesystem::remove(aside, ec);
    };
    Fd fd(::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) return fail("create", aside);
    // fsync comes before the rename so the renamed file's contents are on disk. Close is checked
    // because close can report a failed write.
    if (!WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.Close()) return fail("write", aside);
    if (::rename(aside.c_str(), path_.c_str()) != 0) return fail("rename to", path_);
    failing_ = false;
}

}  // namespace scanner
