// Watches a directory of snapshot files: every *.json file is one source, named after the file
// without its extension. Polling compares size, modification time and inode, so a feeder that
// writes a temporary file and renames it over the old one is seen as one change.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <simdjson.h>

#include "pipeline.h"

namespace scanner {

struct SnapshotFile {
    std::string source;
    simdjson::padded_string bytes;
};

struct DirChanges {
    std::vector<SnapshotFile> changed;  // new or changed since the last poll, read whole
    std::vector<std::string> removed;   // sources whose file is gone
};

class SnapshotDir {
public:
    SnapshotDir(std::filesystem::path dir, Log log);

    // What changed since the last call. A file that cannot be read is logged once per change
    // and tried again when it changes next.
    DirChanges Poll();

private:
    struct Seen {
        std::uintmax_t size = 0;
        std::timespec mtime{};
        ino_t inode = 0;
        bool operator==(const Seen& o) const {
            return size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec && inode == o.inode;
        }
    };
    std::filesystem::path dir_;
    Log log_;
    std::map<std::string, Seen> seen_;
    bool dirMissingLogged_ = false;
};

}  // namespace scanner
