// A simulated odds market: events, bookmakers and prices that drift, with the odd bookmaker
// slow to follow the market (an arbitrage for a while) and the odd feed falling silent.
#pragma once

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace odds_sim {

struct SimOptions {
    int events = 200;
    int bookmakers = 8;  // the first six are the filter's bookmakers
    int sources = 4;
    std::uint32_t seed = 1;
    double arbitrageRate = 0.002;  // chance per line and tick that a bookmaker lags the market
    double staleRate = 0.01;       // chance per source and tick that it falls silent
};

struct Bookmaker {
    std::string key;
    std::string title;
    double margin;     // the bookmaker's overround, e.g. 0.04
    bool giveLinks;    // whether its prices carry a deep link
    bool marketTimes;  // whether it stamps each market with its own last_update
};

// One two- or three-way line of one event, as the market sees it.
struct Line {
    std::string market;  // h2h, spreads, totals
    double point = 0;    // home's handicap, or the total
    bool threeWay = false;
    double home = 0.5;   // the market's probability of the home (or Over) side
    double draw = 0;     // h2h with a draw only
    // Per bookmaker: how far its price lags (boosts one side), and for how many more ticks.
    std::vector<double> lag;
    std::vector<int> lagTicks;
    std::vector<int> lagSide;
};

struct Event {
    std::string id;
    std::string sportKey, sportTitle, home, away;
    std::time_t commence = 0;
    std::vector<Line> lines;
};

class Market {
public:
    Market(SimOptions options, std::time_t now);

    // Moves every price one tick on; replaces events that have started.
    void Tick(std::time_t now);

    // The snapshot of one source at `now`, or an empty text while it is silent (its file is
    // then left as it was, so its prices age).
    std::string SourceJson(int source, std::time_t now) const;

    std::string SourceName(int source) const;
    int Sources() const { return options_.sources; }

private:
    Event NewEvent(std::time_t now);
    std::vector<int> BookmakersOf(int source) const;

    SimOptions options_;
    std::mt19937 rng_;
    std::vector<Bookmaker> books_;
    std::vector<Event> events_;
    std::vector<int> silentTicks_;  // per source
    int nextId_ = 1;
};

}  // namespace odds_sim
