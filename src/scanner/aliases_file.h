// The operator's aliases file, read again whenever it changes, so an edit takes effect without
// a restart.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "scanner/aliases.h"

namespace scanner {

class AliasesFile {
public:
    AliasesFile(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {}

    // The aliases when the file is new or has changed since the last call, nothing otherwise.
    // A file that cannot be read is logged once and changes nothing: the last aliases stay.
    std::optional<Aliases> Poll();

private:
    struct Stamp {
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
    };
    std::string path_;
    Log log_;
    std::optional<Stamp> last_;
    bool failing_ = false;
};

}  // namespace scanner
