/*
 * Maps each link key to a short name that depends only on the key. Need gathers the scan's new
 * keys, and Assign hashes each, in key order, to a slot and probes forward to the first free name.
 * held_ and keyOf_ hold the two directions of that mapping and are always changed together.
 */
#include "scanner/link_names.h"

#include <algorithm>

namespace scanner {

std::uint64_t LinkKeyHash(std::string_view key) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    // FNV leaves the low bits of similar keys alike; the names are taken from them.
    h ^= h >> 33;
    // These xor-shift and multiply rounds spread the high bits into the low ones that Assign masks
    // off.
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

LinkNames::LinkNames(Log log, int hashChars)
    : log_(std::move(log)), chars_(std::clamp(hashChars, 1, 12)), slots_(std::uint64_t{1} << (5 * chars_)) {}

std::string LinkNames::NameAt(char letter, std::uint64_t slot) const {
    // Digits and capitals without I, L, O and U, which read as other characters.
    static constexpr char digits[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string name(static_cast<std::size_t>(chars_) + 1, letter);
    // Five bits per character, from the last back: chars_ 2 and slot 37 give name[2] '5' and
    // name[1] '1', so letter 'B' makes "B15".
    for (int i = chars_; i >= 1; --i, slot >>= 5) name[static_cast<std::size_t>(i)] = digits[slot & 31];
    return name;
}

void LinkNames::Need(const std::string& key, char letter) {
    if (!held_.contains(key)) wanted_.emplace(key, letter);
}

void LinkNames::Assign() {
    for (const auto& [key, letter] : wanted_) {
        const std::uint64_t first = LinkKeyHash(key) & (slots_ - 1);
        std::string name;
        // Linear probing from the hashed slot, wrapping round through the mask.
        for (std::uint64_t tries = 0; tries < slots_; ++tries) {
            std::string candidate = NameAt(letter, (first + tries) & (slots_ - 1));
            if (!keyOf_.contains(candidate)) {
                name = std::move(candidate);
                break;
            }
            if (tries == 0) log_("link name " + candidate + " is taken by another key: the next free one is used");
        }
        if (name.empty()) {
            log_("link names: every name of this bookmaker is taken; a link goes without one");
            continue;
        }
        keyOf_.emplace(name, key);
        held_[key].name = std::move(name);
    }
    wanted_.clear();
}

void LinkNames::Expire(Millis now, Millis linger) {
    // Expired names leave keyOf_ too, so they can be given out again.
    std::erase_if(held_, [&](const auto& kv) {
        if (now - kv.second.lastInFeed <= linger) return false;
        keyOf_.erase(kv.second.name);
        return true;
    });
}

std::vector<LinkEntry> LinkNames::Entries() const {
    std::vector<LinkEntry> entries;
    entries.reserve(held_.size());
    for (const auto& [key, h] : held_) entries.push_back({h.name, h.address});
    std::sort(entries.begin(), entries.end(), [](const LinkEntry& x, const LinkEntry& y) { return x.name < y.name; });
    return entries;
}

bool LinkNames::Restore(const std::string& key, HeldName name) {
    // A name already held, or a key already named, is refused.
    if (name.name.empty() || held_.contains(key) || keyOf_.contains(name.name)) return false;
    keyOf_.emplace(name.name, key);
    held_.emplace(key, std::move(name));
    return true;
}

}  // namespace scanner
