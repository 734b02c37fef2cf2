/*
 * Joins the events of several sources into matches. Each future event becomes an entry. Candidates
 * come first from buckets of equal or aliased team pairs and then, where a source gave none, from
 * that source's events of the same sport within the time tolerance. Each entry keeps its best
 * candidate per other source, and pairs that are each other's unique best become edges. Edges,
 * surest first, merge groups only when every member of one is joined to every member of the other
 * with a matching orientation.
 */
#include "scanner/matches.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "scanner/aliases.h"
#include "scanner/opportunities.h"
#include "scanner/team_names.h"

namespace scanner {
namespace {

// A team pair's score: equal normalised names above an alias above any similarity (0 to 1).
constexpr double EqualScore = 3;
// Scores of AliasScore and up mark equal or aliased names; the phases below test for that.
constexpr double AliasScore = 2;

struct Entry {
    std::uint32_t source;
    const Event* event;
    std::uint64_t sport;  // hash of the sport class
    const TeamName* home;
    const TeamName* away;
    std::uint64_t homeCanon, awayCanon;
};

// An entry's best candidate in one other source. A tie, meaning a second candidate with the same
// score and gap, keeps the entry from joining that source.
struct Best {
    double score = 0;
    Millis gap = 0;
    std::uint32_t other = 0;
    bool tie = false;
    bool crosswise = false;
};

struct Edge {
    std::uint32_t a, b;  // a < b
    double score;
    Millis gap;
    bool crosswise;
};

// Kept in a thread_local, so vectors keep their capacity between calls. best has entries times
// sources slots, indexed x * sources + source.
struct Scratch {
    std::vector<Entry> entries;
    std::vector<std::uint32_t> bySport;            // entry indices, by source, sport, start
    std::vector<std::uint32_t> sourceStart;        // first index in bySport of each source, and the end
    std::vector<Best> best;                        // entry x source
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byTeams;
    std::vector<Edge> edges;
    std::unordered_map<std::uint64_t, bool> edgeCross;  // joined pairs, crosswise or not
    std::vector<std::uint32_t> group;                   // entry -> group (an entry index)
    std::vector<std::vector<std::uint32_t>> members;    // group -> entries
    std::vector<bool> flipped;                          // entry: crosswise to its group's first
    std::vector<const Edge*> similarEdges;
};

double TeamScore(const TeamName& a, const TeamName& b, std::uint64_t canonA, std::uint64_t canonB,
                 const MatchRules& rules) {
    // A veto from the aliases comes first and beats even equal names; comparing hashes first skips
    // most string compares.
    if (rules.aliases && rules.aliases->Apart(a, b)) return 0;
    if (a.keyHash == b.keyHash && a.key == b.key) return EqualScore;
    if (canonA == canonB) return AliasScore;
    const double s = TeamSimilarity(a, b);
    return s >= rules.nameThreshold ? s : 0;
}

// Both teams at once, in the better orientation; 0 when they are not the same.
double PairScore(const Entry& x, const Entry& y, const MatchRules& rules, bool& crosswise) {
    // Each orientation scores as its weaker team, and the second team is scored only if the first
    // matched. Crosswise needs a strictly higher score: home 3 and away 0.8 straight, with nothing
    // crosswise, gives 0.8 straight.
    double straight = TeamScore(*x.home, *y.home, x.homeCanon, y.homeCanon, rules);
    if (straight > 0) straight = std::min(straight, TeamScore(*x.away, *y.away, x.awayCanon, y.awayCanon, rules));
    double cross = TeamScore(*x.home, *y.away, x.homeCanon, y.awayCanon, rules);
    if (cross > 0) cross = std::min(cross, TeamScore(*x.away, *y.home, x.awayCanon, y.homeCanon, rules));
    crosswise = cross > straight;
    return std::max(straight, cross);
}

void Offer(Scratch& s, std::size_t sources, std::uint32_t x, std::uint32_t y, double score, Millis gap, bool crosswise) {
    Best& b = s.best[x * sources + s.entries[y].source];
    // A higher score wins, then a smaller gap. An equal score and gap from another event marks a
    // tie until a better offer arrives: two events of source t both scoring 3 at gap 0 leave i
    // joined to neither.
    if (score > b.score || (score == b.score && gap < b.gap)) {
        b = {score, gap, y, false, crosswise};
    } else if (score == b.score && gap == b.gap && b.other != y) {
        b.tie = true;
    }
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    // Order-independent, so (a, b) and (b, a) find one edge.
    return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) { return (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))); }

}  // namespace

void GroupMatches(std::span<const SourceInput> sources, Millis now, const MatchRules& rules, MatchGroups& out) {
    thread_local Scratch s;
    thread_local NameBook ownNames;
    // ownNames serves when the rules give no name book.
    NameBook& names = rules.names ? *rules.names : ownNames;
    out.matches.clear();
    out.members.clear();
    out.similar.clear();
    s.entries.clear();

    if (sources.size() <= 1) {  // nothing to join: every event is a match of its own
        for (std::uint32_t src = 0; src < sources.size(); ++src)
            for (const Event& e : sources[src].snapshot->events) {
                // Events that have already started are left out, here and below.
                if (e.commence <= now) continue;
                out.members.push_back({static_cast<std::uint32_t>(out.matches.size()), src, &e, false});
                out.matches.push_back(&e);
            }
        return;
    }

    std::unordered_map<std::string_view, std::uint64_t> sportOf;
    for (std::uint32_t src = 0; src < sources.size(); ++src) {
        for (const Event& e : sources[src].snapshot->events) {
            if (e.commence <= now) continue;
            auto sp = sportOf.find(e.sportKey);
            // The sport class hash is cached per sportKey; the string_view keys point into the
            // events, which stay alive for the call.
            if (sp == sportOf.end()) sp = sportOf.emplace(e.sportKey, std::hash<std::string>{}(SportClass(e.sportKey))).first;
            const TeamName& home = names.Get(e.home);
            const TeamName& away = names.Get(e.away);
            const std::uint64_t hc = rules.aliases ? rules.aliases->Canonical(home.keyHash) : home.keyHash;
            const std::uint64_t ac = rules.aliases ? rules.aliases->Canonical(away.keyHash) : away.keyHash;
            s.entries.push_back({src, &e, sp->second, &home, &away, hc, ac});
        }
    }
    names.EndScan();
    const auto n = static_cast<std::uint32_t>(s.entries.size());
    const std::size_t ns = sources.size();
    s.best.assign(static_cast<std::size_t>(n) * ns, Best{});

    // Equal or aliased names: events with the same two teams (either way round) in one bucket.
    for (auto& [key, list] : s.byTeams) list.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entry& e = s.entries[i];
        // Min and max give the same key for either orientation. A bucket collision costs only a
        // comparison, since sport and PairScore are checked.
        s.byTeams[Mix(e.sport, std::min(e.homeCanon, e.awayCanon) * 31 + std::max(e.homeCanon, e.awayCanon))].push_back(i);
    }
    for (const auto& [key, list] : s.byTeams) {
        for (std::size_t p = 0; p < list.size(); ++p) {
            for (std::size_t q = p + 1; q < list.size(); ++q) {
                const Entry& x = s.entries[list[p]];
                const Entry& y = s.entries[list[q]];
                if (x.source == y.source || x.sport != y.sport) continue;
                const Millis gap = std::llabs(x.event->commence - y.event->commence);
                if (gap > rules.timeTolerance) continue;
                bool crosswise = false;
                const double score = PairScore(x, y, rules, crosswise);
                if (score < AliasScore) continue;
                Offer(s, ns, list[p], list[q], score, gap, crosswise);
                Offer(s, ns, list[q], list[p], score, gap, crosswise);
            }
        }
    }
    // Lists are cleared above rather than erased, so keys of past scans pile up; past this size
    // the map is dropped.
    if (s.byTeams.size() > 4 * static_cast<std::size_t>(n) + 1024) s.byTeams.clear();  // keys of old scans

    // Alike names, for events that found no equal in a source: its events of the same sport
    // starting close enough, by sport and start so the search is a range.
    s.bySport.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) s.bySport[i] = i;
    const auto order = [&](std::uint32_t a, std::uint32_t b) {
        const Entry &x = s.entries[a], &y = s.entries[b];
        if (x.source != y.source) return x.source < y.source;
        if (x.sport != y.sport) return x.sport < y.sport;
        return x.event->commence < y.event->commence;
    };
    // Sorted by source, sport hash and start, so one source's events of one sport form a run
    // ordered by start.
    std::sort(s.bySport.begin(), s.bySport.end(), order);
    s.sourceStart.assign(ns + 1, n);
    for (std::uint32_t k = n; k-- > 0;) s.sourceStart[s.entries[s.bySport[k]].source] = k;
    // Each source gets its least position. A source with no entries keeps n, and this pass gives
    // it the next source's start: source 0 at 0..4, none for source 1, source 2 at 5..9 and n 10
    // turn [0,10,5,10] into [0,5,5,10].
    for (std::size_t src = ns; src-- > 0;)
        if (s.sourceStart[src] > s.sourceStart[src + 1]) s.sourceStart[src] = s.sourceStart[src + 1];
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entry& x = s.entries[i];
        for (std::uint32_t t = 0; t < ns; ++t) {
            // A source where i already has an equal or alias is not searched.
            if (t == x.source || s.best[i * ns + t].score >= AliasScore) continue;
            const auto first = s.bySport.begin() + s.sourceStart[t], last = s.bySport.begin() + s.sourceStart[t + 1];
            // Finds the first event of x's sport starting no earlier than x's start minus the
            // tolerance; the loop stops at another sport or past x's start plus it.
            auto it = std::lower_bound(first, last, x.event->commence - rules.timeTolerance, [&](std::uint32_t k, Millis v) {
                const Entry& y = s.entries[k];
                return y.sport != x.sport ? y.sport < x.sport : y.event->commence < v;
            });
            for (; it != last; ++it) {
                const std::uint32_t j = *it;
                const Entry& y = s.entries[j];
                if (y.sport != x.sport || y.event->commence - x.event->commence > rules.timeTolerance) break;
                // An earlier j has already compared itself with i; a j with an equal here is taken.
                if (j < i || s.best[j * ns + x.source].score >= AliasScore) continue;
                bool crosswise = false;
                const double score = PairScore(x, y, rules, crosswise);
                if (score <= 0) continue;
                const Millis gap = std::llabs(x.event->commence - y.event->commence);
                Offer(s, ns, i, j, score, gap, crosswise);
                Offer(s, ns, j, i, score, gap, crosswise);
            }
        }
    }

    // Joined: each the other's one best.
    s.edges.clear();
    s.edgeCross.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t t = 0; t < ns; ++t) {
            const Best& b = s.best[i * ns + t];
            // Each pair is visited from its smaller index, and only when neither side is tied and
            // each names the other with the same score.
            if (b.score <= 0 || b.tie || b.other < i) continue;
            const Best& back = s.best[b.other * ns + s.entries[i].source];
            if (back.tie || back.other != i || back.score != b.score) continue;
            s.edges.push_back({i, b.other, b.score, b.gap, b.crosswise});
            // Holds every mutual pair, merged or not, for the whole-group check.
            s.edgeCross[PairKey(i, b.other)] = b.crosswise;
        }
    }
    // Surest first; ties by position, which follows the sources' order.
    std::sort(s.edges.begin(), s.edges.end(), [](const Edge& x, const Edge& y) {
        if (x.score != y.score) return x.score > y.score;
        if (x.gap != y.gap) return x.gap < y.gap;
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    s.group.resize(n);
    s.flipped.assign(n, false);
    if (s.members.size() < n) s.members.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        s.group[i] = i;
        s.members[i].assign({i});
    }
    s.similarEdges.clear();
    for (const Edge& e : s.edges) {
        // Groups are named by their least entry index, since a merge keeps the lesser name.
        const std::uint32_t ga = s.group[e.a], gb = s.group[e.b];
        if (ga == gb) continue;
        const std::vector<std::uint32_t>& ma = s.members[ga];
        const std::vector<std::uint32_t>& mb = s.members[gb];
        // No chains: every member of one joins every member of the other, the same way round.
        const bool flip = s.flipped[e.a] != (s.flipped[e.b] != e.crosswise);
        bool whole = true;
        for (std::uint32_t x : ma) {
            for (std::uint32_t y : mb) {
                const auto c = s.edgeCross.find(PairKey(x, y));
                // Whole only if every cross pair comes from different sources and is a mutual best
                // in the orientation the merge implies, so a group holds at most one event per
                // source.
                whole = whole && s.entries[x].source != s.entries[y].source && c != s.edgeCross.end() &&
                        c->second == (s.flipped[x] != (s.flipped[y] != flip));
            }
        }
        if (!whole) continue;
        const std::uint32_t keep = std::min(ga, gb), gone = std::max(ga, gb);
        // Turning either group round turns them the same way relative to each other.
        for (std::uint32_t y : s.members[gone]) {
            s.group[y] = keep;
            if (flip) s.flipped[y] = !s.flipped[y];
        }
        s.members[keep].insert(s.members[keep].end(), s.members[gone].begin(), s.members[gone].end());
        s.members[gone].clear();
        if (e.score < AliasScore) s.similarEdges.push_back(&e);
    }

    // Matches in the order of their first entry, each oriented by its first entry's listing.
    std::vector<std::uint32_t> matchOf(n, 0);
    // g runs over least entry indices, so matches come in the order of their first entry, which
    // follows the sources' order.
    for (std::uint32_t g = 0; g < n; ++g) {
        std::vector<std::uint32_t>& m = s.members[g];
        if (m.empty()) continue;
        std::sort(m.begin(), m.end());
        const bool turn = s.flipped[m.front()];
        const auto match = static_cast<std::uint32_t>(out.matches.size());
        out.matches.push_back(s.entries[m.front()].event);
        for (std::uint32_t x : m) {
            matchOf[x] = match;
            // The flag says whether the member reads crosswise to the match's first listing.
            out.members.push_back({match, s.entries[x].source, s.entries[x].event, s.flipped[x] != turn});
        }
    }
    // Both events of a similarity-only merge are in one match, found here through a.
    for (const Edge* e : s.similarEdges)
        out.similar.push_back({matchOf[e->a], s.entries[e->a].event, s.entries[e->b].event, s.entries[e->a].source,
                               s.entries[e->b].source});
}

}  // namespace scanner
