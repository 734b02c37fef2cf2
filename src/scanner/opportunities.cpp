#include "scanner/opportunities.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <unordered_map>

#include "scanner/commission.h"
#include "scanner/names.h"

namespace scanner {
namespace {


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
    MatchGroups groups;
    std::vector<Quote> turned;  // prices of a crosswise source, taken by team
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

void FindOpportunities(std::span<const SourceInput> sources, Millis now, double minProfit, int perLine,
                       Millis maxAge, ScanFindings& out, const MatchRules& rules) {
    thread_local Scratch s;
    out.opportunities.clear();
    out.lines = 0;

    // Matches: events of every source that have not started, the same match once.
    GroupMatches(sources, now, rules, s.groups);
    out.matches.swap(s.groups.matches);
    out.members.swap(s.groups.members);
    out.similar.swap(s.groups.similar);

    for (std::size_t m = 0; m < out.members.size();) {
        const std::uint32_t match = out.members[m].match;
        const std::size_t first = m;
        std::size_t end = m;
        std::size_t turnedQuotes = 0;
        for (; end < out.members.size() && out.members[end].match == match; ++end)
            if (out.members[end].crosswise) turnedQuotes += out.members[end].event->quoteCount;
        // Items point into `turned`: it must not grow while they do.
        s.turned.clear();
        s.turned.reserve(turnedQuotes);
        s.items.clear();
        for (; m < end; ++m) {
            const MatchMember& mem = out.members[m];
            const Snapshot& snap = *sources[mem.source].snapshot;
            const std::vector<std::uint16_t>& ids = *sources[mem.source].bookIds;
            const std::vector<double>* commissions = sources[mem.source].commissions;
            const Quote* q = snap.quotes.data() + mem.event->firstQuote;
            for (std::uint32_t k = 0; k < mem.event->quoteCount; ++k) {
                if (now - q[k].updated > maxAge) continue;
                const Quote* price = q + k;
                if (mem.crosswise && q[k].market != Market::Totals) {
                    // The match's home team is this source's away team: its price, its link and its point.
                    Quote t = q[k];
                    std::swap(t.priceA, t.priceB);
                    std::swap(t.linkA, t.linkB);
                    std::swap(t.levelA, t.levelB);
                    t.line = t.line == 0 ? 0 : -t.line;
                    s.turned.push_back(t);
                    price = &s.turned.back();
                }
                const double c = commissions ? (*commissions)[q[k].bookmaker] : 0;
                s.items.push_back({price, mem.event, &snap, ids[q[k].bookmaker], c, NetOdds(price->priceA, c),
                                   NetOdds(price->priceB, c)});
            }
        }
        const std::size_t found = out.opportunities.size();
        ScanMatch(match, minProfit, perLine, s, out);
        for (std::size_t o = found; o < out.opportunities.size(); ++o) {
            for (Side* side : {&out.opportunities[o].a, &out.opportunities[o].b})
                for (std::size_t k = first; k < end; ++k)
                    if (out.members[k].event == side->event) side->crosswise = out.members[k].crosswise;
        }
    }
    std::sort(out.opportunities.begin(), out.opportunities.end(), Better);
}

}  // namespace scanner
