/*
 * Reports which source files in the directory are new, changed or gone since the previous poll.
 * Each poll lists the directory, stats every visible regular .json file, and reads in whole only
 * those whose size, modification time or inode differ from their record in `seen_`. That record is
 * then replaced by what this listing saw, or merged into it when the listing was cut short.
 * Between calls the only state is `seen_` and the flag that keeps a missing directory to one log
 * line.
 */
#include "snapshot_dir.h"

#include <sys/stat.h>

#include <system_error>

namespace scanner {

SnapshotDir::SnapshotDir(std::filesystem::path dir, Log log)
    : dir_(std::move(dir)), log_(std::move(log)) {}

DirChanges SnapshotDir::Poll() {
    DirChanges changes;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir_, ec);
    // An unreadable directory is logged once until it can be read again, and it reports neither
    // changes nor removals, so every source stays as it was.
    if (ec) {
        if (!dirMissingLogged_) log_("cannot read the odds directory: " + ec.message());
        dirMissingLogged_ = true;
        return changes;
    }
    dirMissingLogged_ = false;
    std::map<std::string, Seen> present;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::filesystem::path& path = it->path();
        // Hidden files are a feeder's temporaries on their way to a rename.
        const std::string file = path.filename().string();
        if (path.extension() != ".json" || file.front() == '.') continue;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const Seen now{static_cast<std::uintmax_t>(st.st_size), st.st_mtim, st.st_ino};
        const std::string source = path.stem().string();
        present[source] = now;
        auto known = seen_.find(source);
        // An unchanged file is not read again, but it is already in `present`, so it is not
        // reported as removed.
        if (known != seen_.end() && known->second == now) continue;
        auto bytes = simdjson::padded_string::load(path.string());
        // The file's stat record is already in `present`, so a failed read is logged once and the
        // file is not read again until its size, time or inode changes.
        if (bytes.error() != simdjson::SUCCESS) {
            log_("skipped " + file + ": cannot read it (" +
                 simdjson::error_message(bytes.error()) + ")");
            continue;
        }
        changes.changed.push_back({source, std::move(bytes).value_unsafe()});
    }
    // A listing cut short by an error proves nothing about the files it did not reach.
    if (!ec) {
        // Removals come only from a complete listing: a source is gone when it was seen before and
        // is missing now.
        for (const auto& [source, seen] : seen_) {
            if (present.count(source) == 0) changes.removed.push_back(source);
        }
        seen_ = std::move(present);
    } else {
        // Files reached before the error take their new records, and files not reached keep their
        // old ones, so none is reported removed and none is read again unless it changes.
        for (auto& [source, seen] : present) seen_[source] = seen;
    }
    return changes;
}

}  // namespace scanner
