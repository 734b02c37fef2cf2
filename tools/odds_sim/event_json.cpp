// The market's matches in the provider's JSON shape, shared by the snapshot files and the API.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "market.h"

namespace odds_sim {

namespace {

// Formats a time as UTC with a Z suffix; time 0 gives 1970-01-01T00:00:00Z.
std::string Iso(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Bookmakers quote two decimals, rounded in their own favour.
double Quote(double probabilityWithMargin) {
    // Inverting the margined probability gives decimal odds, and flooring to cents favours the
    // bookmaker. 1.01 is the lowest price. Example: 0.525 gives 1.9047…, quoted as 1.90.
    const double price = 1.0 / probabilityWithMargin;
    return std::max(1.01, std::floor(price * 100.0) / 100.0);
}

void AppendPrice(std::string& out, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    out += buf;
}

void AppendPoint(std::string& out, double v) {
    char buf[32];
    // %g drops trailing zeros, so 3 prints as 3 and -0.75 as -0.75.
    std::snprintf(buf, sizeof buf, "%g", v);
    out += buf;
}

void AppendLink(std::string& out, Presence presence, const std::string& address) {
    // For Absent nothing is written, so the key is left out rather than set to null.
    if (presence == Presence::Given) out += ",\"link\":\"" + address + "\"";
    else if (presence == Presence::Null) out += ",\"link\":null";
}

// One outcome: its name, price, the point where the market has one, and its bet slip.
struct Outcome {
    std::string name;
    double price;
    bool hasPoint;
    double point;
    const char* pick;  // how the bet slip names it
};

// The only regions IsRegion accepts.
const char* const kRegions[] = {"us", "us2", "uk", "eu", "au"};

}  // namespace

bool Market::IsRegion(std::string_view region) const {
    return std::find(std::begin(kRegions), std::end(kRegions), region) != std::end(kRegions);
}

// Appends one event object with an entry for each chosen bookmaker that quotes a wanted market.
// Bookmakers with none are cut back out. If none remains, the whole event is removed, out is as
// before, and false is returned.
bool Market::AppendEvent(std::string& out, const Event& e, const std::vector<int>& books,
                         const std::vector<std::string>& markets, bool links,
                         const std::string& updated) const {
    const auto wanted = [&](const std::string& market) {
        return std::find(markets.begin(), markets.end(), market) != markets.end();
    };
    const std::size_t start = out.size();
    out += "{\"id\":\"" + e.id + "\",\"sport_key\":\"" + e.sportKey + "\",\"sport_title\":\"" +
           e.sportTitle + "\",\"commence_time\":\"" + Iso(e.commence) + "\",\"home_team\":\"" +
           e.home + "\",\"away_team\":\"" + e.away + "\",\"bookmakers\":[";
    // One match in seven has its bet slips closed for a while: the outcomes' links come as null.
    const bool slipsClosed = std::strtol(e.id.c_str() + e.id.find_first_of("0123456789"), nullptr, 10) % 7 == 0;
    // Only the event currently first in events_ gets the standing handicap, and only when
    // standingPercent is above 0; the address comparison follows whichever event is first now.
    const bool standing = options_.standingPercent > 0 && &e == &events_.front();
    bool anyBook = false;
    for (int b : books) {
        const Bookmaker& book = books_[static_cast<size_t>(b)];
        const std::string site = "https://www." + book.key + ".example";
        if (anyBook) out += ',';
        const std::size_t bookStart = out.size();
        out += "{\"key\":\"" + book.key + "\",\"title\":\"" + book.title + "\",\"last_update\":\"" +
               updated + "\"";
        if (links) AppendLink(out, book.eventLink, site + "/event/" + e.id);
        out += ",\"markets\":[";
        bool anyMarket = false;
        for (const Line& l : e.lines) {
            if (!wanted(l.market)) continue;
            // m lifts each fair probability by the book's margin: with margin 0.05, 0.50 becomes
            // 0.525.
            const double m = 1 + book.margin;
            // A bookmaker's own view sits a little off the market's, differently per line.
            const double skew = 0.006 * std::sin(b * 7.1 + l.home * 40 + l.point);
            double home = std::clamp(l.home + skew, 0.02, 0.98);
            // The away side takes what the home side and the draw leave; both sides are then
            // lifted by the margin.
            double homeP = home * m, awayP = (1 - home - l.draw) * m;
            const size_t bi = static_cast<size_t>(b);
            // A lag divides one side's margined probability by 1 + lag, which raises its price.
            // Lag 0.05 turns 0.525 into 0.50, quoted 2.00 instead of 1.90.
            if (l.lagTicks[bi] > 0) {
                (l.lagSide[bi] == 0 ? homeP : awayP) /= 1 + l.lag[bi];
            }
            // Applies only to bookmaker index 0, spreads, home side: 2 per cent divides the
            // probability by 1.02.
            if (standing && b == 0 && l.market == "spreads") homeP /= 1 + options_.standingPercent / 100;

            std::vector<Outcome> outcomes;
            if (l.market == "totals") {
                outcomes = {{"Over", Quote(homeP), true, l.point, "over"},
                            {"Under", Quote(awayP), true, l.point, "under"}};
            } else {
                const bool spread = l.market == "spreads";
                outcomes = {{e.home, Quote(homeP), spread, l.point, "home"},
                            {e.away, Quote(awayP), spread, l.point == 0 ? 0 : -l.point, "away"}};
                // The draw is priced from l.draw and the margin alone, without skew or lag.
                if (l.threeWay) outcomes.push_back({"Draw", Quote(l.draw * m), false, 0, "draw"});
            }
            // Writes one market object. With lay set it is the exchange's lay copy: no links, and
            // every price raised by 0.02.
            const auto appendMarket = [&](const std::string& key, bool lay) {
                if (anyMarket) out += ',';
                anyMarket = true;
                out += "{\"key\":\"" + key + "\"";
                if (book.marketTimes) out += ",\"last_update\":\"" + updated + "\"";
                if (links && !lay) AppendLink(out, book.marketLink, site + "/event/" + e.id + "/" + key);
                out += ",\"outcomes\":[";
                for (size_t o = 0; o < outcomes.size(); ++o) {
                    const Outcome& oc = outcomes[o];
                    if (o > 0) out += ',';
                    out += "{\"name\":\"" + oc.name + "\",\"price\":";
                    // A lay price sits a tick or two above the back price.
                    AppendPrice(out, lay ? oc.price + 0.02 : oc.price);
                    if (oc.hasPoint) {
                        out += ",\"point\":";
                        AppendPoint(out, oc.point);
                    }
                    if (links && !lay) {
                        const Presence p = book.outcomeLink == Presence::Given && slipsClosed
                                               ? Presence::Null
                                               : book.outcomeLink;
                        AppendLink(out, p,
                                   site + "/betslip?event=" + e.id + "&market=" + key + "&pick=" + oc.pick);
                    }
                    out += '}';
                }
                out += "]}";
            };
            appendMarket(l.market, false);
            // Only exchange bookmakers add an h2h_lay market after h2h.
            if (book.exchange && l.market == "h2h") appendMarket("h2h_lay", true);
        }
        out += "]}";
        if (anyMarket) {
            anyBook = true;
        } else {
            // A bookmaker with no wanted market is truncated away; the comma goes too if an
            // earlier bookmaker was kept.
            out.resize(bookStart);
            if (anyBook) out.pop_back();  // the comma before it
        }
    }
    if (!anyBook) {
        out.resize(start);
        return false;
    }
    out += "]}";
    return true;
}

// One source's snapshot: every event with all three markets and links, priced by that source's
// bookmakers. The empty string stands for a silent source.
std::string Market::SourceJson(int source, std::time_t now) const {
    if (silentTicks_[static_cast<size_t>(source)] > 0) return {};
    static const std::vector<std::string> all = {"h2h", "spreads", "totals"};
    const std::vector<int> books = BookmakersOf(source);
    const std::string updated = Iso(now);
    std::string out;
    // Sized for about 900 bytes per event and bookmaker, to avoid regrowing the string.
    out.reserve(static_cast<size_t>(events_.size()) * books.size() * 900 + 64);
    out += '[';
    for (const Event& e : events_) {
        const std::size_t mark = out.size();
        // A size above 1 means an event already follows the '['. A dropped event is cut back to
        // mark, its comma included.
        if (out.size() > 1) out += ',';
        if (!AppendEvent(out, e, books, all, true, updated)) out.resize(mark);
    }
    out += ']';
    return out;
}

// Bookmakers are picked by key when any are named, otherwise by region. marketsInAnswer counts the
// distinct wanted market keys among the events actually written.
std::string Market::OddsJson(const OddsQuery& query, std::time_t now, int& marketsInAnswer) const {
    std::vector<int> books;
    for (int b = 0; b < static_cast<int>(books_.size()); ++b) {
        const Bookmaker& book = books_[static_cast<size_t>(b)];
        const auto& names = query.bookmakers.empty() ? query.regions : query.bookmakers;
        const std::string& mine = query.bookmakers.empty() ? book.region : book.key;
        if (std::find(names.begin(), names.end(), mine) != names.end()) books.push_back(b);
    }
    const std::string updated = Iso(now);
    std::set<std::string> present;
    std::string out = "[";
    for (const Event& e : events_) {
        if (e.sportKey != query.sportKey) continue;
        const std::size_t mark = out.size();
        if (out.size() > 1) out += ',';
        if (!AppendEvent(out, e, books, query.markets, query.links, updated)) {
            out.resize(mark);
            continue;
        }
        for (const Line& l : e.lines) {
            if (std::find(query.markets.begin(), query.markets.end(), l.market) != query.markets.end()) {
                present.insert(l.market);
            }
        }
    }
    out += ']';
    marketsInAnswer = static_cast<int>(present.size());
    return out;
}

}  // namespace odds_sim
