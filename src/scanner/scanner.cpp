// Scanner: the state kept from scan to scan (sources, bookmakers, dwell times, link names) around
// the pure steps of opportunities.cpp and render.cpp.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <unordered_map>
#include <vector>

#include "scanner/aliases.h"
#include "scanner/gbk.h"
#include "scanner/link_names.h"
#include "scanner/match_identity.h"
#include "scanner/opportunities.h"
#include "scanner/pipeline.h"
#include "scanner/render.h"
#include "scanner/state_text.h"
#include "scanner/team_names.h"
#include "scanner/timestamp.h"
#include "scanner/vocabulary.h"

namespace scanner {
namespace {

// A link name stays in the link map this long after it left the feed: the program fetches the
// map when the user clicks, seconds after it fetched the feed.
constexpr Millis LinkLinger = 5 * 60 * 1000;

struct SourceState {
    std::shared_ptr<const Snapshot> snapshot;
    std::vector<std::uint16_t> bookIds;
    std::vector<double> commissions;  // percent, per snapshot bookmaker
    TimePoint received;
    Millis newestPrice = 0;
};

struct Bookmaker {
    std::string name;      // GBK
    std::string homePage;  // made safe for the link map
    char letter = 'L';     // first letter of its link names
};

struct Standing {
    Millis since = 0;
    std::uint64_t lastScan = 0;
};

// Most matches joined by similar names listed on the status page at once.
constexpr std::size_t MaxMergeNotices = 50;

// A name from a feed, safe in a log line.
std::string Printable(std::string_view s) {
    if (s.size() > 120) {  // cut long names between characters, not inside one
        std::size_t cut = 120;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s = s.substr(0, cut);
    }
    std::string out(s);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// The two listings of a merge, as their sources write them.
std::uint64_t MergeKey(const Event& a, const Event& b) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const Event* e : {&a, &b}) {
        for (std::string_view part : {e->sportKey, e->home, e->away}) {
            for (char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
            h = (h ^ 0x1F) * 0x100000001B3ull;
        }
        h = (h ^ static_cast<std::uint64_t>(e->commence)) * 0x100000001B3ull;
    }
    return h;
}

std::string UtcText(Millis t) {
    const std::time_t seconds = static_cast<std::time_t>(t / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::string LineKey(double line) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, line);
    return std::string(buf, r.ptr);
}

}  // namespace

struct Scanner::State {
    State(ScanOptions o, Log l) : options(std::move(o)), log(l), links(std::move(l)) {}

    ScanOptions options;
    Log log;
    std::map<std::string, SourceState> sources;
    std::unordered_map<std::string, std::uint16_t> bookByKey;
    std::unordered_map<std::string, std::uint16_t> bookByName;
    std::vector<Bookmaker> books;
    std::unordered_map<std::string, Standing> standings;
    std::uint64_t scans = 0;
    LinkNames links;
    ScanFindings findings;
    std::vector<std::string> notices;
    NameBook names;
    Aliases aliases;
    MatchIdentities identities{LinkLinger};
    std::unordered_map<std::uint64_t, Millis> similarMerges;  // by the two listings: logged once, kept while seen

    // One id per bookmaker as the user sees it: the same key, or another key with the same name
    // (an alias such as dafabet / dafasports), is the same bookmaker and never paired with itself.
    std::uint16_t BookId(const BookmakerRef& ref) {
        std::string key(ref.key);
        if (const auto it = bookByKey.find(key); it != bookByKey.end()) return it->second;
        std::string name = BookmakerName(ref.key, ref.title);
        if (const auto it = bookByName.find(name); it != bookByName.end()) {
            bookByKey.emplace(std::move(key), it->second);
            return it->second;
        }
        // Ids are 16 bits; a flood of made-up keys shares the last one rather than growing without end.
        if (books.size() >= 0xFFFF) return 0xFFFE;
        Bookmaker b;
        b.name = name;
        b.homePage = LinkAddress(HomePage(ref.key));
        for (char c : ref.key) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                b.letter = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
                break;
            }
        }
        const auto id = static_cast<std::uint16_t>(books.size());
        books.push_back(std::move(b));
        bookByKey.emplace(std::move(key), id);
        bookByName.emplace(std::move(name), id);
        return id;
    }
};

Scanner::Scanner(ScanOptions options, Log log)
    : state_(std::make_unique<State>(std::move(options), std::move(log))) {}

Scanner::~Scanner() = default;

void Scanner::SetSource(const std::string& name, std::shared_ptr<const Snapshot> snapshot, TimePoint received) {
    if (!snapshot) return;
    SourceState s;
    s.bookIds.reserve(snapshot->bookmakers.size());
    for (const BookmakerRef& b : snapshot->bookmakers) {
        s.bookIds.push_back(state_->BookId(b));
        s.commissions.push_back(CommissionPercent(b.key, state_->options.commission));
    }
    for (const Quote& q : snapshot->quotes) s.newestPrice = std::max(s.newestPrice, q.updated);
    s.snapshot = std::move(snapshot);
    s.received = received;
    state_->sources[name] = std::move(s);
}

void Scanner::RemoveSource(const std::string& name) { state_->sources.erase(name); }

void Scanner::SetNotices(std::vector<std::string> lines) { state_->notices = std::move(lines); }

void Scanner::SetAliases(Aliases aliases) { state_->aliases = std::move(aliases); }

std::string Scanner::ExportState(TimePoint now) const {
    const State& st = *state_;
    SavedState saved;
    saved.saved = ToMillis(now);
    for (const auto& [key, s] : st.standings)
        if (s.lastScan == st.scans) saved.dwell.emplace_back(key, s.since);
    for (const auto& [key, held] : st.links.Held()) saved.names.emplace_back(key, held);
    // In key order, so the same state is the same text.
    std::sort(saved.dwell.begin(), saved.dwell.end());
    std::sort(saved.names.begin(), saved.names.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return StateText(saved);
}

bool Scanner::ImportState(std::string_view text, TimePoint now, std::chrono::seconds maxAge, std::string& why) {
    std::optional<SavedState> saved = ParseStateText(text, why);
    if (!saved) return false;
    const Millis age = ToMillis(now) - saved->saved;
    if (age > std::chrono::duration_cast<std::chrono::milliseconds>(maxAge).count() || age < -5000) {
        why = "saved " + std::to_string(age / 1000) + " s ago, more than " + std::to_string(maxAge.count()) + " s";
        return false;
    }
    State& st = *state_;
    // Standing in the scan before the next one: if still there then, its dwell goes on.
    for (auto& [key, since] : saved->dwell) st.standings[key] = Standing{since, st.scans};
    for (auto& [key, held] : saved->names) st.links.Restore(key, std::move(held));
    return true;
}

ScanResult Scanner::Scan(TimePoint now) {
    const auto started = std::chrono::steady_clock::now();
    State& st = *state_;
    const ScanOptions& opt = st.options;
    const Millis nowMs = ToMillis(now);

    std::vector<SourceInput> inputs;
    inputs.reserve(st.sources.size());
    for (const auto& [name, s] : st.sources) inputs.push_back({s.snapshot.get(), &s.bookIds, &s.commissions});
    ScanFindings& f = st.findings;
    MatchRules rules;
    rules.timeTolerance = std::chrono::duration_cast<std::chrono::milliseconds>(opt.timeTolerance).count();
    rules.nameThreshold = opt.nameThreshold;
    rules.aliases = &st.aliases;
    rules.names = &st.names;
    FindOpportunities(inputs, nowMs, opt.minProfitPercent, opt.perLine,
                      std::chrono::duration_cast<std::chrono::milliseconds>(opt.maxAge).count(), f, rules);

    const std::uint64_t scan = ++st.scans;
    // The one place a match's identity comes from (match_identity.h): stable while its sources
    // come and go, the same in every scanner that has seen the same sources.
    st.identities.BeginScan(f);
    const auto matchKey = [&](std::uint32_t m) -> const std::string& {
        return st.identities.Of(m, f, st.names, nowMs);
    };
    // A link name stands for what it opens: the bookmaker's page for the match, or, for a
    // market's or an outcome's link, that side of that line, so two bets at one bookmaker never
    // share a name (and so never open the same slip).
    const auto linkKey = [&](const Opportunity& o, bool sideA) {
        const Side& side = sideA ? o.a : o.b;
        std::string key = matchKey(o.match);
        key += '\x1E';
        key += st.books[side.book].name;
        if (side.linkLevel == LinkLevel::Market || side.linkLevel == LinkLevel::Outcome) {
            key += '\x1E';
            key += std::to_string(static_cast<int>(o.market)) + '\x1E' + LineKey(o.line);
            key += sideA ? "\x1E" "A" : "\x1E" "B";
        }
        return key;
    };
    std::vector<std::string> linkKeys;
    linkKeys.reserve(2 * f.opportunities.size());
    for (const Opportunity& o : f.opportunities) {
        for (const bool sideA : {true, false}) {
            linkKeys.push_back(linkKey(o, sideA));
            st.links.Need(linkKeys.back(), st.books[(sideA ? o.a : o.b).book].letter);
        }
    }
    st.links.Assign();
    const auto linkFor = [&](const Opportunity& o, bool sideA) -> std::string_view {
        const std::size_t at = 2 * static_cast<std::size_t>(&o - f.opportunities.data()) + (sideA ? 0 : 1);
        HeldName* l = st.links.Find(linkKeys[at]);
        if (!l) return {};
        const Side& side = sideA ? o.a : o.b;
        l->address = side.link.empty() ? st.books[side.book].homePage : LinkAddress(side.link);
        l->lastInFeed = nowMs;
        return l->name;
    };

    std::vector<std::string> records;
    std::vector<StatusRow> rows;
    records.reserve(f.opportunities.size());
    rows.reserve(f.opportunities.size());
    for (const Opportunity& o : f.opportunities) {
        // The same opportunity: same match, market, line and bookmaker on each side.
        std::string id = matchKey(o.match);
        id += '\x1E';
        id += std::to_string(static_cast<int>(o.market)) + '\x1E' + LineKey(o.line) + '\x1E' +
              st.books[o.a.book].name + '\x1E' + st.books[o.b.book].name;
        const auto [at, added] = st.standings.try_emplace(std::move(id));
        Standing& s = at->second;
        if (added || s.lastScan + 1 != scan) s.since = nowMs;  // new, or back after a gap
        s.lastScan = scan;

        RecordExtras x;
        x.bookA = st.books[o.a.book].name;
        x.bookB = st.books[o.b.book].name;
        x.linkA = linkFor(o, true);
        x.linkB = linkFor(o, false);
        x.dwell = nowMs - s.since;
        records.push_back(RecordText(o, x, opt.tzOffsetMinutes));

        StatusRow row;
        row.profit = ProfitText(o.profit);
        row.time = MatchTimeText(o.a.event->commence, opt.tzOffsetMinutes);
        row.teams = InputValue(o.a.event->home) + " - " + InputValue(o.a.event->away);
        row.sport = SportName(o.a.event->sportKey);
        row.handicapA = HandicapText(o.market, true, o.line);
        row.handicapB = HandicapText(o.market, false, o.line);
        row.bookA = std::string(x.bookA);
        row.bookB = std::string(x.bookB);
        row.oddsA = OddsText(o.a.price);
        row.oddsB = OddsText(o.b.price);
        row.dwell = DwellText(x.dwell);
        rows.push_back(std::move(row));
    }
    st.identities.EndScan(nowMs);
    std::erase_if(st.standings, [&](const auto& kv) { return kv.second.lastScan != scan; });
    st.links.Expire(nowMs, LinkLinger);

    ScanResult result;
    result.texts.feed = FeedText(records);
    result.texts.linkMap = LinkMapText(st.links.Entries());
    result.texts.notes = Words().notes;
    result.stats.sources = static_cast<int>(st.sources.size());
    result.stats.events = static_cast<int>(f.matches.size());
    result.stats.lines = f.lines;
    result.stats.opportunities = static_cast<int>(f.opportunities.size());
    result.stats.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    std::vector<SourceStatus> sources;
    std::vector<const std::string*> sourceNames;
    for (const auto& [name, s] : st.sources) {
        // A price stamped centuries ahead (a broken feed) must not overflow the clock's nanoseconds.
        const TimePoint newest{std::chrono::milliseconds(std::min(s.newestPrice, ToMillis(TimePoint::max())))};
        sources.push_back({name, std::chrono::duration<double>(now - s.received).count(), s.snapshot->events.size(),
                           s.newestPrice > 0 ? std::chrono::duration<double>(now - newest).count() : -1});
        result.stats.freshness.push_back({name, newest});
        sourceNames.push_back(&name);
    }
    // Matches joined by similar names rather than equal ones or an alias: logged when first
    // seen, and listed for the operator to confirm with an alias or stop with `!=`.
    std::vector<std::string> notices = st.notices;
    for (const SimilarMerge& m : f.similar) {
        const auto listing = [&](const Event& e, std::uint32_t source) {
            return "\"" + Printable(e.home) + " - " + Printable(e.away) + "\" (" + *sourceNames[source] + ")";
        };
        auto [it, added] = st.similarMerges.try_emplace(MergeKey(*m.a, *m.b), nowMs);
        it->second = nowMs;
        const bool listed = notices.size() < st.notices.size() + MaxMergeNotices;
        if (!added && !listed) continue;
        std::string line = "joined by similar names: " + Printable(m.a->sportKey) + ", " + UtcText(m.a->commence) + ", " +
                           listing(*m.a, m.sourceA) + " = " + listing(*m.b, m.sourceB);
        if (added && st.log) st.log(line + "; confirm with an alias or keep apart with != in the aliases file");
        if (listed) notices.push_back(std::move(line));
    }
    if (f.similar.size() > MaxMergeNotices)
        notices.push_back("and " + std::to_string(f.similar.size() - MaxMergeNotices) + " more matches joined by similar names");
    std::erase_if(st.similarMerges, [&](const auto& kv) { return nowMs - kv.second > LinkLinger; });
    result.texts.status = StatusPage(sources, result.stats.events, result.stats.lines, result.stats.opportunities,
                                     result.stats.milliseconds, rows, notices);
    result.texts.home = PublicPage(nowMs, result.stats.opportunities, opt.tzOffsetMinutes);
    return result;
}

}  // namespace scanner
