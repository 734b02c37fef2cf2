// The scanner's state on disk (--state-dir): restored at start when fresh, written aside and
// renamed into place at most every 10 s while running, and once more on the way out.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "pipeline.h"

namespace scanner {

class StateFile {
public:
    static constexpr std::chrono::seconds MaxAge{60};
    static constexpr std::chrono::seconds Every{10};

    StateFile(std::filesystem::path dir, Log log);

    // Before the first scan: the saved dwell times and link names, unless the file is missing,
    // older than MaxAge or damaged, which is logged and leaves the scanner as it was.
    void Restore(Scanner& scanner, TimePoint now);

    // After a scan: writes the state unless the last write was less than Every ago.
    void SaveSometimes(const Scanner& scanner, TimePoint now);
    // Writes the state now (on the way out).
    void Save(const Scanner& scanner, TimePoint now);

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    Log log_;
    std::chrono::steady_clock::time_point nextSave_{};
    bool failing_ = false;  // the last write failed: the next failure is not logged again
};

}  // namespace scanner
