#include "scanner/opportunities.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace scanner {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameFolded(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::uint64_t HashFolded(std::uint64_t h, std::string_view s) {
    for (char c : Trim(s)) h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 0x100000001B3ull;
    return (h ^ 0xFF) * 0x100000001B3ull;
}

bool SameMatch(const Event& x, const Event& y) {
    return x.commence == y.commence && SameFolded(x.sportKey, y.sportKey) && SameFolded(x.home, y.home) &&
           SameFolded(x.away, y.away);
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

struct LineQuote {
    Market market;
    double line;
    std::uint16_t book;
    double priceA, priceB;
    Millis updated;
    const Event* event;
    std::string_view link;
};

// Per-thread scratch, so a scan allocates nothing once it has run.
struct Scratch {
    std::unordered_map<std::uint64_t, std::uint32_t> matchByHash;
    std::vector<Member> members;
    std::vector<LineQuote> quotes;
    std::vector<std::uint32_t> byA, byB;
    std::vector<Opportunity> candidates;
};

bool Better(const Opportunity& x, const Opportunity& y) {
    if (x.profit != y.profit) return x.profit > y.profit;
    if (x.match != y.match) return x.match < y.match;
    if (x.market != y.market) return x.market < y.market;
    if (x.line != y.line) return x.line < y.line;
    if (x.a.book != y.a.book) return x.a.book < y.a.book;
    return x.b.book < y.b.book;
}

// The pairs of one line: for each side-A price, best first, the side-B prices, best first, while
// the pair still pays at least the minimum. No more than perLine from any A price can be among
// the line's perLine best, so the search stops there.
void ScanLine(std::span<const LineQuote> line, std::uint32_t match, double minProfit, int perLine,
              Scratch& s, std::vector<Opportunity>& out) {
    s.byA.resize(line.size());
    s.byB.resize(line.size());
    for (std::uint32_t i = 0; i < line.size(); ++i) s.byA[i] = s.byB[i] = i;
    std::sort(s.byA.begin(), s.byA.end(), [&](auto x, auto y) { return line[x].priceA > line[y].priceA; });
    std::sort(s.byB.begin(), s.byB.end(), [&](auto x, auto y) { return line[x].priceB > line[y].priceB; });
    s.candidates.clear();
    for (std::uint32_t i : s.byA) {
        const LineQuote& qa = line[i];
        int found = 0;
        for (std::uint32_t j : s.byB) {
            const LineQuote& qb = line[j];
            if (1 / qa.priceA + 1 / qb.priceB >= 1) break;
            if (qa.book == qb.book) continue;
            const double profit = ProfitPercent(qa.priceA, qb.priceB);
            if (profit < minProfit) break;
            Opportunity o;
            o.match = match;
            o.market = qa.market;
            o.line = qa.line;
            o.a = {qa.event, qa.book, qa.priceA, qa.link};
            o.b = {qb.event, qb.book, qb.priceB, qb.link};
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

}  // namespace

double ProfitPercent(double a, double b) { return (1 / (1 / a + 1 / b) - 1) * 100; }

std::string MatchKey(const Event& e) {
    std::string key;
    for (std::string_view part : {e.sportKey, e.home, e.away}) {
        for (char c : Trim(part)) key += FoldAscii(c);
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

    if (perLine <= 0) perLine = 0;
    for (std::size_t m = 0; m < s.members.size();) {
        const std::uint32_t match = s.members[m].match;
        s.quotes.clear();
        for (; m < s.members.size() && s.members[m].match == match; ++m) {
            const Member& mem = s.members[m];
            const Snapshot& snap = *sources[mem.source].snapshot;
            const std::vector<std::uint16_t>& ids = *sources[mem.source].bookIds;
            const Quote* q = snap.quotes.data() + mem.event->firstQuote;
            for (std::uint32_t k = 0; k < mem.event->quoteCount; ++k) {
                if (now - q[k].updated > maxAge) continue;
                s.quotes.push_back({q[k].market, q[k].line, ids[q[k].bookmaker], q[k].priceA, q[k].priceB,
                                    q[k].updated, mem.event, snap.links[q[k].link]});
            }
        }
        // One quote per bookmaker and line: the freshest, whichever source it came from.
        std::sort(s.quotes.begin(), s.quotes.end(), [](const LineQuote& x, const LineQuote& y) {
            if (x.market != y.market) return x.market < y.market;
            if (x.line != y.line) return x.line < y.line;
            if (x.book != y.book) return x.book < y.book;
            return x.updated > y.updated;
        });
        const auto sameLine = [](const LineQuote& x, const LineQuote& y) {
            return x.market == y.market && x.line == y.line;
        };
        s.quotes.erase(std::unique(s.quotes.begin(), s.quotes.end(),
                                   [&](const LineQuote& x, const LineQuote& y) {
                                       return sameLine(x, y) && x.book == y.book;
                                   }),
                       s.quotes.end());
        for (std::size_t g = 0; g < s.quotes.size();) {
            std::size_t end = g + 1;
            while (end < s.quotes.size() && sameLine(s.quotes[g], s.quotes[end])) ++end;
            ++out.lines;
            if (end - g >= 2 && perLine > 0)
                ScanLine(std::span(s.quotes).subspan(g, end - g), match, minProfit, perLine, s, out.opportunities);
            g = end;
        }
    }
    std::sort(out.opportunities.begin(), out.opportunities.end(), Better);
}

}  // namespace scanner
