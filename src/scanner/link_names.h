// The link names of the feed: each derived from what it opens, so that any scanner given the
// same odds gives the same names, before and after a restart, and none has to be told another's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scanner/pipeline.h"
#include "scanner/render.h"
#include "scanner/snapshot.h"

namespace scanner {

struct HeldName {
    std::string name;
    std::string address;  // made safe for the link map
    Millis lastInFeed = 0;
};

class LinkNames {
public:
    // A name is the bookmaker's initial and `hashChars` base-32 characters of a hash of its key:
    // all of one length, so none is the tail of another.
    explicit LinkNames(Log log, int hashChars = 8);

    // A scan's link keys: first every key it needs (Need), then Assign names the new ones in the
    // order of their keys, so a collision resolves the same way in every scanner: the smaller
    // key takes the hashed name, the next one the name after it. A name already held is never
    // given to another key while it is held.
    void Need(const std::string& key, char letter);
    void Assign();
    // The key's name after Assign; null only if every name of its bookmaker was taken.
    HeldName* Find(const std::string& key) {
        const auto it = held_.find(key);
        return it == held_.end() ? nullptr : &it->second;
    }

    // Names out of the feed for longer than `linger` are given up.
    void Expire(Millis now, Millis linger);

    // The link map's entries in the order of their names.
    std::vector<LinkEntry> Entries() const;

    // Every name held, by key; Restore puts one back (a name taken meanwhile is not).
    const std::unordered_map<std::string, HeldName>& Held() const { return held_; }
    bool Restore(const std::string& key, HeldName name);

private:
    std::string NameAt(char letter, std::uint64_t slot) const;

    Log log_;
    int chars_;
    std::uint64_t slots_;
    std::unordered_map<std::string, HeldName> held_;
    std::unordered_map<std::string, std::string> keyOf_;  // name -> key
    std::map<std::string, char> wanted_;                  // keys new this scan, in order
};

// The hash a key's name starts from: FNV-1a with a final mix, the same on every machine.
std::uint64_t LinkKeyHash(std::string_view key);

}  // namespace scanner
