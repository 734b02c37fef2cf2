// Team names as the scanner compares them across sources: one spelling reduced to plain words,
// the markers that make a different team (women, youth, reserves), and how alike two such
// names are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scanner {

struct TeamName {
    // Lower-case ASCII words with club words dropped and abbreviations spelt out, markers last:
    // "Man Utd" -> "manchester united", "Arsenal (W)" -> "arsenal women".
    std::string text;
    // What equality compares: the words without spaces ("trail blazers" = "trailblazers"),
    // then the markers.
    std::string key;
    std::uint64_t keyHash = 0;
    std::vector<std::string> words;  // the name proper, markers and numbers left out
    std::string markers;             // "women", "u21", "reserves", space separated, sorted
    std::string numbers;             // other numbers in the name ("04"), space separated, sorted
    // To rule pairs out cheaply, a bit per letter as words sound (c as k, z as s, w as v): the
    // first letters of the words, and those with every letter of the short words (acronyms).
    std::uint32_t initials = 0;
    std::uint32_t letters = 0;
    std::vector<std::uint64_t> longWords;  // hashes of the words of four letters or more
};

// Normalises one spelling (UTF-8). Names that are not plain ASCII are transliterated first.
TeamName NormaliseTeam(std::string_view utf8);

// How alike two different spellings are, 0 to 1: every word of each must pair with a word of
// the other (the same, a close spelling, an initial, or an acronym of several words), and the
// score is the pairs' closeness weighted by length. 0 when markers or numbers differ.
double TeamSimilarity(const TeamName& a, const TeamName& b);

// Two listings' teams, home with home and away with away, or crosswise when the second source
// lists the match the other way round: the lower of the two teams' similarity, in the better of
// the two orientations (straight when they tie).
struct TeamsAlike {
    double score = 0;
    bool crosswise = false;
};
TeamsAlike CompareTeams(const TeamName& homeA, const TeamName& awayA, const TeamName& homeB, const TeamName& awayB);

// The sport key's group ("soccer") and its women's or youth marker ("soccer_womens_..." ->
// "womens"), as one text: two events can be one match only if these agree.
std::string SportClass(std::string_view sportKey);

// Each spelling normalised once and kept across scans; spellings no scan has used lately are
// forgotten once the book grows past its limit.
class NameBook {
public:
    explicit NameBook(std::size_t limit = 200'000) : limit_(limit) {}

    const TeamName& Get(std::string_view spelling);
    // Ends one scan's use: forgets spellings it did not use when over the limit.
    void EndScan();
    std::size_t Size() const { return names_.size(); }

private:
    struct Entry {
        TeamName name;
        std::uint64_t lastScan = 0;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> names_;
    std::size_t limit_;
    std::uint64_t scan_ = 1;
};

}  // namespace scanner
