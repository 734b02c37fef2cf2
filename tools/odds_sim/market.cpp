#include "market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace odds_sim {

namespace {

struct Sport {
    const char* key;
    const char* title;
    bool soccer;
    std::vector<double> spreads;  // the home side's handicaps on offer
    std::vector<double> totals;
    // The league's own last word of every team name: a place with a club word ("Northport FC")
    // would name one team in every league once the scanner drops club words.
    const char* suffix;
};

const std::vector<Sport>& Sports() {
    static const std::vector<Sport> sports = {
        {"soccer_epl", "EPL", true, {-1.5, -1, -0.75, -0.5, -0.25, 0.25, 0.5, 0.75}, {2.25, 2.5, 2.75, 3}, "Harriers"},
        {"soccer_spain_la_liga", "La Liga - Spain", true, {-1, -0.75, -0.5, -0.25, 0.25, 0.5}, {2, 2.25, 2.5, 2.75}, "Toreros"},
        {"soccer_italy_serie_a", "Serie A - Italy", true, {-1, -0.5, -0.25, 0.25, 0.5}, {2.25, 2.5, 3}, "Virtus"},
        {"soccer_germany_bundesliga", "Bundesliga - Germany", true, {-1.5, -0.75, -0.25, 0.25, 0.75}, {2.5, 3, 3.25}, "Adler"},
        {"soccer_china_superleague", "Super League - China", true, {-0.75, -0.5, -0.25, 0.25}, {2.25, 2.5}, "Lions"},
        {"basketball_nba", "NBA", false, {-9.5, -6.5, -4.5, -2.5, 3.5, 5.5}, {208.5, 215.5, 221.5, 226.5}, "Hawks"},
        {"tennis_atp_wimbledon", "ATP Wimbledon", false, {-4.5, -3.5, -2.5, 2.5, 3.5}, {21.5, 22.5, 23.5}, ""},
        {"icehockey_nhl", "NHL", false, {-1.5, 1.5}, {5.5, 6.5}, "Wolves"},
    };
    return sports;
}

const char* const kPlaces[] = {
    "Northport", "Eastwick", "Southmoor", "Westbury", "Kingsford", "Ashdale", "Riverton",
    "Hillcrest", "Lakeside", "Stonebridge", "Fairhaven", "Brookfield", "Redcliff", "Oakham",
    "Millbrook", "Harborview", "Greywater", "Elmstead", "Foxley", "Granton", "Highmoor",
    "Ironwood", "Juniper", "Kestrel", "Larkspur", "Marston", "Newhall", "Orchard", "Pinecrest",
    "Queensway", "Rosedale", "Silverton"};

const char* const kPlayers[] = {
    "A. Moreau", "B. Lindqvist", "C. Okafor", "D. Varga", "E. Tanaka", "F. Costa", "G. Novak",
    "H. Reyes", "I. Petrov", "J. Walsh", "K. Sato", "L. Brandt", "M. Rossi", "N. Haddad"};

// The six bookmakers of the program's filter first, under the keys the scanner maps to them.
const Bookmaker kBooks[] = {
    {"bet365", "Bet365", 0.050, true, false},
    {"dafabet", "Dafabet", 0.045, false, true},
    {"188bet", "188BET", 0.048, false, false},
    {"newbb", "Newbb", 0.055, true, false},
    {"sbobet", "SBOBET", 0.040, false, true},
    {"pinnacle", "Pinnacle", 0.025, true, false},
    {"meridianbet", "Meridian Bet", 0.060, false, false},
    {"harbourbet", "Harbour Bet", 0.052, false, false},
};

std::string Iso(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Bookmakers quote two decimals, rounded in their own favour.
double Quote(double probabilityWithMargin) {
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
    std::snprintf(buf, sizeof buf, "%g", v);
    out += buf;
}

}  // namespace

Market::Market(SimOptions options, std::time_t now)
    : options_(options), rng_(options.seed), silentTicks_(static_cast<size_t>(options.sources), 0) {
    for (int b = 0; b < options_.bookmakers; ++b) {
        if (b < static_cast<int>(std::size(kBooks))) {
            books_.push_back(kBooks[b]);
        } else {
            char key[32], title[32];
            std::snprintf(key, sizeof key, "book%02d", b + 1);
            std::snprintf(title, sizeof title, "Book %02d", b + 1);
            books_.push_back({key, title, 0.03 + 0.002 * (b % 15), b % 3 == 0, b % 4 == 0});
        }
    }
    for (int i = 0; i < options_.events; ++i) events_.push_back(NewEvent(now));
}

Event Market::NewEvent(std::time_t now) {
    const auto& sports = Sports();
    const Sport& sport = sports[std::uniform_int_distribution<size_t>(0, sports.size() - 1)(rng_)];
    Event e;
    e.id = "sim-" + std::to_string(nextId_++);
    e.sportKey = sport.key;
    e.sportTitle = sport.title;
    auto pick = [&](auto& list) {
        return std::string(list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng_)]);
    };
    const bool tennis = sport.suffix[0] == '\0';
    e.home = tennis ? pick(kPlayers) : pick(kPlaces) + " " + sport.suffix;
    do {
        e.away = tennis ? pick(kPlayers) : pick(kPlaces) + " " + sport.suffix;
    } while (e.away == e.home);
    // Kick-offs on the quarter hour, from a quarter of an hour to a day and a half ahead.
    const std::time_t ahead = std::uniform_int_distribution<std::time_t>(15 * 60, 36 * 3600)(rng_);
    e.commence = (now + ahead) / 900 * 900 + 900;

    std::uniform_real_distribution<double> strength(0.3, 0.7);
    const size_t books = books_.size();
    auto addLine = [&](const char* market, double point, bool threeWay, double home) {
        Line l;
        l.market = market;
        l.point = point;
        l.threeWay = threeWay;
        l.home = home;
        l.lag.assign(books, 0);
        l.lagTicks.assign(books, 0);
        l.lagSide.assign(books, 0);
        if (threeWay) {
            l.draw = 0.27;
            l.home = home * (1 - l.draw);
        }
        e.lines.push_back(std::move(l));
    };
    addLine("h2h", 0, sport.soccer, strength(rng_));
    addLine("spreads", sport.spreads[std::uniform_int_distribution<size_t>(0, sport.spreads.size() - 1)(rng_)],
            false, std::uniform_real_distribution<double>(0.45, 0.55)(rng_));
    addLine("totals", sport.totals[std::uniform_int_distribution<size_t>(0, sport.totals.size() - 1)(rng_)],
            false, std::uniform_real_distribution<double>(0.45, 0.55)(rng_));
    return e;
}

void Market::Tick(std::time_t now) {
    std::normal_distribution<double> drift(0.0, 0.004);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (Event& e : events_) {
        if (e.commence <= now + 60) e = NewEvent(now);
        for (Line& l : e.lines) {
            const double top = l.threeWay ? 0.95 - l.draw : 0.92;
            l.home = std::clamp(l.home + drift(rng_), 0.08, top);
            for (size_t b = 0; b < books_.size(); ++b) {
                if (l.lagTicks[b] > 0) {
                    if (--l.lagTicks[b] == 0) l.lag[b] = 0;
                } else if (!l.threeWay && unit(rng_) < options_.arbitrageRate) {
                    // A bookmaker slow to follow the market: one side priced too generously
                    // for 10 to 60 seconds.
                    l.lag[b] = std::uniform_real_distribution<double>(0.04, 0.09)(rng_);
                    l.lagTicks[b] = std::uniform_int_distribution<int>(5, 30)(rng_);
                    l.lagSide[b] = unit(rng_) < 0.5 ? 0 : 1;
                }
            }
        }
    }
    for (int& silent : silentTicks_) {
        if (silent > 0) {
            --silent;
        } else if (unit(rng_) < options_.staleRate) {
            silent = std::uniform_int_distribution<int>(15, 45)(rng_);
        }
    }
}

std::string Market::SourceName(int source) const {
    return "source-" + std::string(1, static_cast<char>('a' + source % 26)) +
           (source >= 26 ? std::to_string(source / 26) : "");
}

std::vector<int> Market::BookmakersOf(int source) const {
    std::vector<int> books;
    for (int b = 0; b < static_cast<int>(books_.size()); ++b) {
        if (b % options_.sources == source) books.push_back(b);
    }
    // The last source also carries the first bookmaker: the same bookmaker from two feeds.
    if (options_.sources > 1 && source == options_.sources - 1) books.push_back(0);
    return books;
}

std::string Market::SourceJson(int source, std::time_t now) const {
    if (silentTicks_[static_cast<size_t>(source)] > 0) return {};
    const std::vector<int> books = BookmakersOf(source);
    const std::string updated = Iso(now);
    std::string out;
    out.reserve(static_cast<size_t>(events_.size()) * books.size() * 600 + 64);
    out += '[';
    bool firstEvent = true;
    for (const Event& e : events_) {
        if (!firstEvent) out += ',';
        firstEvent = false;
        out += "{\"id\":\"" + e.id + "\",\"sport_key\":\"" + e.sportKey + "\",\"sport_title\":\"" +
               e.sportTitle + "\",\"commence_time\":\"" + Iso(e.commence) + "\",\"home_team\":\"" +
               e.home + "\",\"away_team\":\"" + e.away + "\",\"bookmakers\":[";
        bool firstBook = true;
        for (int b : books) {
            const Bookmaker& book = books_[static_cast<size_t>(b)];
            if (!firstBook) out += ',';
            firstBook = false;
            out += "{\"key\":\"" + book.key + "\",\"title\":\"" + book.title +
                   "\",\"last_update\":\"" + updated + "\"";
            if (book.giveLinks) {
                out += ",\"link\":\"https://www." + book.key + ".example/event/" + e.id + "\"";
            }
            out += ",\"markets\":[";
            bool firstMarket = true;
            for (const Line& l : e.lines) {
                if (!firstMarket) out += ',';
                firstMarket = false;
                const double m = 1 + book.margin;
                // A bookmaker's own view sits a little off the market's, differently per line.
                const double skew = 0.006 * std::sin(b * 7.1 + l.home * 40 + l.point);
                double home = std::clamp(l.home + skew, 0.02, 0.98);
                double homeP = home * m, awayP = (1 - home - l.draw) * m;
                const size_t bi = static_cast<size_t>(b);
                if (l.lagTicks[bi] > 0) {
                    (l.lagSide[bi] == 0 ? homeP : awayP) /= 1 + l.lag[bi];
                }
                out += "{\"key\":\"" + l.market + "\"";
                if (book.marketTimes) out += ",\"last_update\":\"" + updated + "\"";
                out += ",\"outcomes\":[";
                if (l.market == "totals") {
                    out += "{\"name\":\"Over\",\"price\":";
                    AppendPrice(out, Quote(homeP));
                    out += ",\"point\":";
                    AppendPoint(out, l.point);
                    out += "},{\"name\":\"Under\",\"price\":";
                    AppendPrice(out, Quote(awayP));
                    out += ",\"point\":";
                    AppendPoint(out, l.point);
                    out += "}";
                } else {
                    out += "{\"name\":\"" + e.home + "\",\"price\":";
                    AppendPrice(out, Quote(homeP));
                    if (l.market == "spreads") {
                        out += ",\"point\":";
                        AppendPoint(out, l.point);
                    }
                    out += "},{\"name\":\"" + e.away + "\",\"price\":";
                    AppendPrice(out, Quote(awayP));
                    if (l.market == "spreads") {
                        out += ",\"point\":";
                        AppendPoint(out, l.point == 0 ? 0 : -l.point);
                    }
                    out += "}";
                    if (l.threeWay) {
                        out += ",{\"name\":\"Draw\",\"price\":";
                        AppendPrice(out, Quote(l.draw * m));
                        out += "}";
                    }
                }
                out += "]}";
            }
            out += "]}";
        }
        out += "]}";
    }
    out += ']';
    return out;
}

}  // namespace odds_sim
