/*
 * Rereads the aliases file only when its inode, size or modification time differs from the last
 * successful read, then parses it and logs the counts.
 */
#include "scanner/aliases_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace scanner {
namespace {

// An aliases file is a few thousand lines at most; anything far larger is a mistake.
constexpr off_t MaxBytes = 4 << 20;

}  // namespace

std::optional<Aliases> AliasesFile::Poll() {
    struct stat st {};
    // Only the first of consecutive failures is logged. Clearing last_ makes the next readable
    // poll parse again even if the stamp matches.
    const auto fail = [&](const std::string& why) -> std::optional<Aliases> {
        if (!failing_ && log_) log_("aliases: " + path_ + ": " + why + "; the aliases in use stay");
        failing_ = true;
        last_.reset();
        return std::nullopt;
    };
    if (stat(path_.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (st.st_size > MaxBytes) return fail("larger than " + std::to_string(MaxBytes >> 20) + " MB");
    const Stamp now{st.st_ino, st.st_size, st.st_mtim};
    // Identical stamp: the file is taken as unchanged and nothing is returned.
    if (last_ && last_->inode == now.inode && last_->size == now.size &&
        last_->modified.tv_sec == now.modified.tv_sec && last_->modified.tv_nsec == now.modified.tv_nsec)
        return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return fail("read failed");
    // Cleared so that a later failure is logged again.
    failing_ = false;
    last_ = now;
    // Caps the text at MaxBytes in case the file grew between stat and the read.
    Aliases aliases = ParseAliases(text.substr(0, static_cast<std::size_t>(MaxBytes)), log_);
    if (log_)
        log_("aliases: " + path_ + ": " + std::to_string(aliases.canonical.size()) + " aliases, " +
             std::to_string(aliases.apart.size()) + " pairs kept apart");
    return aliases;
}

}  // namespace scanner
