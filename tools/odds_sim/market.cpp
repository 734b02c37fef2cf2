/*
 * Keeps a random market of matches. The constructor builds the bookmakers, from the built-in table
 * and then generated ones, and the starting events. Tick moves the market on: it drifts each
 * line's home probability, starts and ends bookmakers' price lags, replaces matches about to
 * start, and silences sources for a while. All randomness comes from rng_, seeded from the
 * options, so the same seed and the same Tick times give the same events and prices. BookmakersOf
 * splits the bookmakers among the sources, and ListedSports adds two entries outside the
 * simulation.
 */
#include "market.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace odds_sim {

namespace {

// suffix follows a place name to form a team name; an empty suffix makes NewEvent pick players'
// names instead.
struct Sport {
    const char* key;
    const char* title;
    bool soccer;
    std::vector<double> spreads;  // the home side's handicaps on offer
    // The totals' points on offer.
    std::vector<double> totals;
    const char* suffix;
};

const std::vector<Sport>& Sports() {
    static const std::vector<Sport> sports = {
        {"soccer_epl", "EPL", true, {-1.5, -1, -0.75, -0.5, -0.25, 0.25, 0.5, 0.75}, {2.25, 2.5, 2.75, 3}, "FC"},
        {"soccer_spain_la_liga", "La Liga - Spain", true, {-1, -0.75, -0.5, -0.25, 0.25, 0.5}, {2, 2.25, 2.5, 2.75}, "CF"},
        {"soccer_italy_serie_a", "Serie A - Italy", true, {-1, -0.5, -0.25, 0.25, 0.5}, {2.25, 2.5, 3}, "Calcio"},
        {"soccer_germany_bundesliga", "Bundesliga - Germany", true, {-1.5, -0.75, -0.25, 0.25, 0.75}, {2.5, 3, 3.25}, "SV"},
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

// The six bookmakers of the program's filter first, under the keys the scanner maps to them,
// then two others and an exchange, whose back prices sit near the fair odds but pay less its
// commission. Their links differ the way real feeds' do: all three levels, some, none, nulls.
constexpr Presence G = Presence::Given, N = Presence::Null, A = Presence::Absent;
const Bookmaker kBooks[] = {
    {"bet365", "Bet365", 0.050, false, "uk", G, G, G},
    {"dafabet", "Dafabet", 0.045, true, "eu", A, A, A},
    {"188bet", "188BET", 0.048, false, "uk", G, N, G},
    {"newbb", "Newbb", 0.055, false, "uk", G, A, A},
    {"sbobet", "SBOBET", 0.040, true, "eu", N, N, N},
    {"pinnacle", "Pinnacle", 0.025, false, "eu", G, G, A},
    {"meridianbet", "Meridian Bet", 0.060, false, "eu", A, G, G},
    {"harbourbet", "Harbour Bet", 0.052, false, "uk", G, G, G},
    {"betfair_ex_eu", "Betfair", 0.010, false, "eu", G, G, G, true},
};

}  // namespace

Market::Market(SimOptions options, std::time_t now)
    : options_(options), rng_(options.seed), silentTicks_(static_cast<size_t>(options.sources), 0) {
    for (int b = 0; b < options_.bookmakers; ++b) {
        // Beyond the table's nine, bookmakers are generated as book10 onward. Margins run from
        // 0.03 in steps of 0.002, cycling every 15. The flag after the margin is set on every
        // index divisible by 4, and regions and link presences rotate.
        if (b < static_cast<int>(std::size(kBooks))) {
            books_.push_back(kBooks[b]);
        } else {
            char key[32], title[32];
            std::snprintf(key, sizeof key, "book%02d", b + 1);
            std::snprintf(title, sizeof title, "Book %02d", b + 1);
            static const char* const regions[] = {"us", "au", "eu", "uk"};
            const Presence links[] = {G, A, N};
            books_.push_back({key, title, 0.03 + 0.002 * (b % 15), b % 4 == 0, regions[b % 4],
                              links[b % 3], links[(b + 1) % 3], links[b % 3]});
        }
    }
    for (int i = 0; i < options_.events; ++i) events_.push_back(NewEvent(now));
}

Event Market::NewEvent(std::time_t now) {
    const auto& sports = Sports();
    const Sport& sport = sports[std::uniform_int_distribution<size_t>(0, sports.size() - 1)(rng_)];
    Event e;
    // The number in the id is the one AppendEvent reads for its one-in-seven closed bet slips.
    e.id = "sim-" + std::to_string(nextId_++);
    e.sportKey = sport.key;
    e.sportTitle = sport.title;
    auto pick = [&](auto& list) {
        return std::string(list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng_)]);
    };
    const bool tennis = sport.suffix[0] == '\0';
    e.home = tennis ? pick(kPlayers) : pick(kPlaces) + " " + sport.suffix;
    // Redrawn until away differs from home; every list has more than one name, so this ends.
    do {
        e.away = tennis ? pick(kPlayers) : pick(kPlaces) + " " + sport.suffix;
    } while (e.away == e.home);
    // Kick-offs on the quarter hour, from a quarter of an hour to a day and a half ahead.
    const std::time_t ahead = std::uniform_int_distribution<std::time_t>(15 * 60, 36 * 3600)(rng_);
    // Rounds down to the quarter hour and adds one step: 10:07 gives 10:15, and exactly 10:15
    // gives 10:30. With ahead at least 15 minutes, a new match is never replaced on the next tick.
    e.commence = (now + ahead) / 900 * 900 + 900;

    std::uniform_real_distribution<double> strength(0.3, 0.7);
    const size_t books = books_.size();
    auto addLine = [&](const char* market, double point, bool threeWay, double home) {
        Line l;
        l.market = market;
        l.point = point;
        l.threeWay = threeWay;
        l.home = home;
        // Lag state is indexed by bookmaker, so these sizes must match books_.
        l.lag.assign(books, 0);
        l.lagTicks.assign(books, 0);
        l.lagSide.assign(books, 0);
        // Three-way lines scale the drawn strength into what the draw leaves: 0.5 becomes 0.365,
        // which leaves 0.365 to the away side.
        if (threeWay) {
            l.draw = 0.27;
            l.home = home * (1 - l.draw);
        }
        e.lines.push_back(std::move(l));
    };
    // Only soccer's h2h is three-way; spreads and totals start near even, between 0.45 and 0.55.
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
        // A match within a minute of kick-off is replaced in its slot, so the number of events
        // never changes.
        if (e.commence <= now + 60) e = NewEvent(now);
        for (Line& l : e.lines) {
            // The upper bound leaves room for the draw: with draw 0.27 the home side reaches at
            // most 0.68, leaving 0.05 to the away side.
            const double top = l.threeWay ? 0.95 - l.draw : 0.92;
            l.home = std::clamp(l.home + drift(rng_), 0.08, top);
            for (size_t b = 0; b < books_.size(); ++b) {
                if (l.lagTicks[b] > 0) {
                    // A running lag counts down and clears at zero; a new lag can start from the
                    // following tick. Three-way lines never lag.
                    if (--l.lagTicks[b] == 0) l.lag[b] = 0;
                } else if (!l.threeWay && unit(rng_) < options_.arbitrageRate) {
                    // A bookmaker slow to follow the market: one side priced too generously
                    // for 10 to 60 seconds.
                    l.lag[b] = std::uniform_real_distribution<double>(0.04, 0.09)(rng_);
                    // 5 to 30 ticks, which at the default 2 s interval gives the 10 to 60 seconds.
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
            // Stays silent for 15 to 45 ticks; SourceJson returns an empty string meanwhile.
            silent = std::uniform_int_distribution<int>(15, 45)(rng_);
        }
    }
}

// Names run source-a to source-z, then source-a1, source-b1 and on: source 27 is source-b1.
std::string Market::SourceName(int source) const {
    return "source-" + std::string(1, static_cast<char>('a' + source % 26)) +
           (source >= 26 ? std::to_string(source / 26) : "");
}

// Bookmaker b goes to source b mod sources. With 9 bookmakers and 4 sources, source 0 gets 0, 4
// and 8, and source 3 gets 3 and 7, plus 0 below.
std::vector<int> Market::BookmakersOf(int source) const {
    std::vector<int> books;
    for (int b = 0; b < static_cast<int>(books_.size()); ++b) {
        if (b % options_.sources == source) books.push_back(b);
    }
    // The last source also carries the first bookmaker: the same bookmaker from two feeds.
    if (options_.sources > 1 && source == options_.sources - 1) books.push_back(0);
    return books;
}

// The simulated sports come first, grouped by key prefix. Then comes an outright entry with both
// flags set, and a cricket entry with both flags clear.
std::vector<ListedSport> Market::ListedSports() {
    std::vector<ListedSport> listed;
    for (const Sport& sport : Sports()) {
        const std::string key = sport.key;
        // Any key that is not soccer, basketball or tennis is filed under Ice Hockey, so a new
        // sport needs its own branch here.
        const std::string group = key.starts_with("soccer") ? "Soccer"
                                  : key.starts_with("basketball") ? "Basketball"
                                  : key.starts_with("tennis") ? "Tennis"
                                  : "Ice Hockey";
        listed.push_back({key, group, sport.title, sport.title, true, false});
    }
    listed.push_back({"soccer_fifa_world_cup_winner", "Soccer", "FIFA World Cup Winner",
                      "FIFA World Cup Winner 2030", true, true});
    listed.push_back({"cricket_test_match", "Cricket", "Test Matches", "International Test Cricket",
                      false, false});
    return listed;
}

}  // namespace odds_sim
