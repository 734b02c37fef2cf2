// A simulated odds market: events, bookmakers and prices that drift, with the odd bookmaker
// slow to follow the market (an arbitrage for a while) and the odd feed falling silent.
#pragma once

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace odds_sim {

struct SimOptions {
    int events = 200;
    int bookmakers = 8;  // the first six are the filter's bookmakers
    int sources = 4;
    std::uint32_t seed = 1;
    double arbitrageRate = 0.002;  // chance per line and tick that a bookmaker lags the market
    double staleRate = 0.01;       // chance per source and tick that it falls silent
    // When above 0: the first match's handicap line keeps its home side this many percent too
    // generous at the first bookmaker, an opportunity that stands for as long as the run.
    double standingPercent = 0;
};

// Whether a feed field is given, given as null, or left out: real feeds do all three.
enum class Presence { Absent, Null, Given };

struct Bookmaker {
    std::string key;
    std::string title;
    double margin;     // the bookmaker's overround, e.g. 0.04
    bool marketTimes;  // whether it stamps each market with its own last_update
    std::string region;  // the provider's region that lists it: uk, eu, us, au
    // Its links: to the match, to each market of it, and to each outcome's bet slip.
    Presence eventLink = Presence::Absent;
    Presence marketLink = Presence::Absent;
    Presence outcomeLink = Presence::Absent;
    bool exchange = false;  // also quotes lay prices (h2h_lay) beside its back prices
};

// A sport as the provider lists it.
struct ListedSport {
    std::string key, group, title, description;
    bool active = true;
    bool hasOutrights = false;
};

// What one request for a sport's odds asks for.
struct OddsQuery {
    std::string sportKey;
    std::vector<std::string> regions;     // used when bookmakers is empty
    std::vector<std::string> bookmakers;  // keys; wins over regions
    std::vector<std::string> markets;     // h2h, spreads, totals
    bool links = false;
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

    // Every sport the market draws its matches from, plus the provider's usual extras: one with
    // outright markets only, and one out of season.
    static std::vector<ListedSport> ListedSports();

    // The provider's answer to one odds request: the sport's matches with the bookmakers and
    // markets asked for (a match none of them prices is left out), and how many distinct
    // markets it holds, which is what the request costs per region.
    std::string OddsJson(const OddsQuery& query, std::time_t now, int& marketsInAnswer) const;
    bool IsRegion(std::string_view region) const;

private:
    Event NewEvent(std::time_t now);
    std::vector<int> BookmakersOf(int source) const;
    // One match as the provider renders it; false (and nothing appended) when none of books
    // prices any of the markets.
    bool AppendEvent(std::string& out, const Event& e, const std::vector<int>& books,
                     const std::vector<std::string>& markets, bool links, const std::string& updated) const;

    SimOptions options_;
    std::mt19937 rng_;
    std::vector<Bookmaker> books_;
    std::vector<Event> events_;
    std::vector<int> silentTicks_;  // per source
    int nextId_ = 1;
};

}  // namespace odds_sim
