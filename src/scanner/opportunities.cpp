#include "scanner/opportunities.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <unordered_map>

#include "scanner/commission.h"
#include "scanner/names.h"

namespace scanner {
namespace {


std::uint64_t HashFolded(std::uint64_t h, std::string_view s) {
    for (char c : TrimBlanks(s)) h = (h ^ static_cast<unsigned char>(bytes::FoldAscii(c))) * 0x100000001B3ull;
    return (h ^ 0xFF) * 0x100000001B3ull;
}

bool SameMatch(const Event& x, const Event& y) {
    return x.commence == y.commence && SameName(x.sportKey, y.sportKey) && SameName(x.home, y.home) &&
           SameName(x.away, y.away);
}

std::uint64_t MatchHash(const Event& e) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    h = HashFolded(h, e.sportKey);
    h = HashFolded(h, e.home);
    h = HashFolded(h, e.away);
    return (h ^ static_cast<std::uint64_t>(e.commence)) * 0x100000001B3ull;
}

struct Member {
    std::uint32_t match;
    std::uint32_t source;
    const Event* event;
};

// A fresh price of the match being scanned.
struct Item {
    const Quote* q;
    const Event* event;
    const Snapshot* snapshot;
    std::uint16_t book;
    double commission;  // percent
    double a, b;        // the prices net of commission: what the scan compares and pays
};

// Sorting these small keys, not the items, groups a match's prices by line.
struct LineSlot {
    std::uint64_t line;  // the point's bits, ordered like the numbers
    std::uint32_t market;
    std::uint32_t item;
};

std::uint64_t OrderedBits(double x) {
    const auto b = std::bit_cast<std::uint64_t>(x == 0 ? 0.0 : x);
    return (b & 0x8000000000000000ull) ? ~b : b | 0x8000000000000000ull;
}

// Per-thread scratch, so a scan allocates nothing once it has run.
struct Scratch {
    std::unordered_map<std::uint64_t, std::uint32_t> matchByHash;
    std::vector<Member> members;
    std::vector<Item> items;
    std::vector<LineSlot> slots;
    std::vector<std::uint32_t> line;  // one line's items, one per bookmaker
    std::vector<std::uint32_t> byA, byB;
    std::vector<Opportunity> candidates;
    // Which bookmakers the current line has seen: stamp and position in `line`.
    std::vector<std::uint32_t> bookStamp = std::vector<std::uint32_t>(0x10000, 0);
    std::vector<std::uint32_t> bookAt = std::vector<std::uint32_t>(0x10000, 0);
    std::uint32_t stamp = 0;
};

bool Better(const Opportunity& x, const Opportunity& y) {
    if (x.profit != y.profit) return x.profit > y.profit;
    if (x.match != y.match) return x.match < y.match;
    if (x.market != y.market) return x.market < y.market;
    if (x.line != y.line) return x.line < y.line;
    // Bookmaker ids follow the order the sources arrived in; their keys do not.
    if (x.a.bookKey != y.a.bookKey) return x.a.bookKey < y.a.bookKey;
    return x.b.bookKey < y.b.bookKey;
}

Side SideOf(const Item& it, bool sideA) {
    const Quote& q = *it.q;
    const std::uint32_t link = sideA ? q.linkA : q.linkB;
    return {it.event,
            it.book,
            it.snapshot->bookmakers[q.bookmaker].key,
            sideA ? it.a : it.b,
            sideA ? q.priceA : q.priceB,
            it.commission,
            it.snapshot->links[link],
            sideA ? q.levelA : q.levelB};
}

// The pairs of one line: for each side-A price, best first, the side-B prices, best first, while
// the pair still pays at least the minimum. No more than perLine from any A price can be among
// the line's perLine best, so the search stops there.
void ScanLine(std::uint32_t match, double minProfit, int perLine, Scratch& s, std::vector<Opportunity>& out) {
    const std::vector<Item>& items = s.items;
    s.byA = s.line;
    s.byB = s.line;
    std::sort(s.byA.begin(), s.byA.end(), [&](auto x, auto y) { return items[x].a > items[y].a; });
    std::sort(s.byB.begin(), s.byB.end(), [&](auto x, auto y) { return items[x].b > items[y].b; });
    s.candidates.clear();
    for (std::uint32_t i : s.byA) {
        const Item& ia = items[i];
        const double a = ia.a;
        int found = 0;
        for (std::uint32_t j : s.byB) {
            const Item& ib = items[j];
            const double b = ib.b;
            if (1 / a + 1 / b >= 1) break;
            if (ia.book == ib.book) continue;
            const double profit = ProfitPercent(a, b);
            if (profit < minProfit) break;
            Opportunity o;
            o.match = match;
            o.market = ia.q->market;
            o.line = ia.q->line;
            o.a = SideOf(ia, true);
            o.b = SideOf(ib, false);
            o.profit = profit;
            s.candidates.push_back(o);
            if (++found >= perLine) break;
        }
    }
    const auto keep = std::min<std::size_t>(s.candidates.size(), static_cast<std::size_t>(perLine));
    std::partial_sort(s.candidates.begin(), s.candidates.begin() + static_cast<std::ptrdiff_t>(keep),
                      s.candidates.end(), Better);
    out.insert(out.end(), s.candidates.begin(), s.candidates.begin() + static_cast<std::ptrdiff_t>(keep));
}

// One match: its fresh prices grouped by line, one per bookmaker (the freshest, whichever source
// it came from), and the lines that can pay scanned for pairs.
void ScanMatch(std::uint32_t match, double minProfit, int perLine, Scratch& s, ScanFindings& out) {
    s.slots.clear();
    for (std::uint32_t i = 0; i < s.items.size(); ++i)
        s.slots.push_back({OrderedBits(s.items[i].q->line), static_cast<std::uint32_t>(s.items[i].q->market), i});
    std::sort(s.slots.begin(), s.slots.end(), [](const LineSlot& x, const LineSlot& y) {
        return x.market != y.market ? x.market < y.market : x.line != y.line ? x.line < y.line : x.item < y.item;
    });
    for (std::size_t g = 0; g < s.slots.size();) {
        std::size_t end = g + 1;
        while (end < s.slots.size() && s.slots[end].market == s.slots[g].market && s.slots[end].line == s.slots[g].line)
            ++end;
        ++out.lines;
        if (++s.stamp == 0) {  // wrapped: old stamps could look current
            std::fill(s.bookStamp.begin(), s.bookStamp.end(), 0);
            s.stamp = 1;
        }
        s.line.clear();
        double bestA = 0, bestB = 0;
        for (std::size_t k = g; k < end; ++k) {
            const std::uint32_t i = s.slots[k].item;
            const Item& it = s.items[i];
            if (s.bookStamp[it.book] != s.stamp) {
                s.bookStamp[it.book] = s.stamp;
                s.bookAt[it.book] = static_cast<std::uint32_t>(s.line.size());
                s.line.push_back(i);
            } else if (it.q->updated > s.items[s.line[s.bookAt[it.book]]].q->updated) {
                s.line[s.bookAt[it.book]] = i;
            }
        }
        for (std::uint32_t i : s.line) {
            bestA = std::max(bestA, s.items[i].a);
            bestB = std::max(bestB, s.items[i].b);
        }
        // Most lines cannot pay even at their two best prices: nothing to pair.
        if (s.line.size() >= 2 && perLine > 0 && 1 / bestA + 1 / bestB < 1 && ProfitPercent(bestA, bestB) >= minProfit)
            ScanLine(match, minProfit, perLine, s, out.opportunities);
        g = end;
    }
}

}  // namespace

double ProfitPercent(double a, double b) { return (1 / (1 / a + 1 / b) - 1) * 100; }

std::string MatchKey(const Event& e) {
    std::string key;
    for (std::string_view part : {e.sportKey, e.home, e.away}) {
        for (char c : TrimBlanks(part)) key += bytes::FoldAscii(c);
        key += '\x1F';
    }
    return key + std::to_string(e.commence);
}

void FindOpportunities(std::span<const SourceInput> sources, Millis now, double minProfit, int perLine,
                       Millis maxAge, ScanFindings& out) {
    thread_local Scratch s;
    out.matches.clear();
    out.opportunities.clear();
    out.lines = 0;
    s.matchByHash.clear();
    s.members.clear();

    // Matches: events of every source that have not started, the same match once.
    for (std::uint32_t src = 0; src < sources.size(); ++src) {
        for (const Event& e : sources[src].snapshot->events) {
            if (e.commence <= now) continue;
            std::uint64_t h = MatchHash(e);
            std::uint32_t match;
            for (;; ++h) {
                const auto [it, inserted] = s.matchByHash.try_emplace(h, static_cast<std::uint32_t>(out.matches.size()));
                if (inserted) {
                    match = it->second;
                    out.matches.push_back(&e);
                    break;
                }
                if (SameMatch(*out.matches[it->second], e)) {
                    match = it->second;
                    break;
                }
            }
            s.members.push_back({match, src, &e});
        }
    }
    std::stable_sort(s.members.begin(), s.members.end(),
                     [](const Member& x, const Member& y) { return x.match < y.match; });

    for (std::size_t m = 0; m < s.members.size();) {
        const std::uint32_t match = s.members[m].match;
        s.items.clear();
        for (; m < s.members.size() && s.members[m].match == match; ++m) {
            const Member& mem = s.members[m];
            const Snapshot& snap = *sources[mem.source].snapshot;
            const std::vector<std::uint16_t>& ids = *sources[mem.source].bookIds;
            const std::vector<double>* commissions = sources[mem.source].commissions;
            const Quote* q = snap.quotes.data() + mem.event->firstQuote;
            for (std::uint32_t k = 0; k < mem.event->quoteCount; ++k) {
                if (now - q[k].updated > maxAge) continue;
                const double c = commissions ? (*commissions)[q[k].bookmaker] : 0;
                s.items.push_back({q + k, mem.event, &snap, ids[q[k].bookmaker], c, NetOdds(q[k].priceA, c),
                                   NetOdds(q[k].priceB, c)});
            }
        }
        ScanMatch(match, minProfit, perLine, s, out);
    }
    std::sort(out.opportunities.begin(), out.opportunities.end(), Better);
}

}  // namespace scanner
