// A snapshot's storage: its strings, and the memory kept from released snapshots for new ones.
#include <cstring>
#include <mutex>

#include "scanner/snapshot.h"

namespace scanner {

std::string_view Arena::Store(std::string_view s) {
    if (s.empty()) return {};
    char* at;
    if (s.size() > BlockSize / 4) {
        // A long string gets a block of its own and leaves the current block as it is.
        large_.push_back(std::make_unique<char[]>(s.size()));
        at = large_.back().get();
    } else {
        if (current_ == nullptr || used_ + s.size() > BlockSize) {
            if (filled_ == blocks_.size()) blocks_.push_back(std::make_unique<char[]>(BlockSize));
            current_ = blocks_[filled_++].get();
            used_ = 0;
        }
        at = current_ + used_;
        used_ += s.size();
    }
    std::memcpy(at, s.data(), s.size());
    return {at, s.size()};
}

void Arena::Clear() {
    large_.clear();
    filled_ = 0;
    current_ = nullptr;
    used_ = 0;
}

void Snapshot::Clear() {
    strings.Clear();
    bookmakers.clear();
    links.assign(1, std::string_view{});
    events.clear();
    quotes.clear();
}

namespace {

// The storage of the last released snapshot, kept for the next parse. A source's snapshot is
// replaced every few seconds by one of about the same size, and memory fresh from the system
// costs a page fault per 4 KB touched: several percent of a large parse.
class SnapshotPool {
public:
    std::unique_ptr<Snapshot> Take() {
        std::lock_guard lock(mutex_);
        return spare_ ? std::move(spare_) : std::make_unique<Snapshot>();
    }

    // One spare at most: any other is freed.
    void Give(Snapshot* released) {
        std::unique_ptr<Snapshot> snapshot(released);
        snapshot->Clear();
        std::lock_guard lock(mutex_);
        if (!spare_) spare_ = std::move(snapshot);
    }

    // Never destroyed: a snapshot may be released while the program exits.
    static SnapshotPool& Instance() {
        static SnapshotPool* const pool = new SnapshotPool;
        return *pool;
    }

private:
    std::mutex mutex_;
    std::unique_ptr<Snapshot> spare_;
};

}  // namespace

std::shared_ptr<Snapshot> NewSnapshot() {
    SnapshotPool& pool = SnapshotPool::Instance();
    return std::shared_ptr<Snapshot>(pool.Take().release(),
                                     [&pool](Snapshot* released) { pool.Give(released); });
}

}  // namespace scanner
