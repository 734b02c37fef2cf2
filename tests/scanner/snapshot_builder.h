// Builds odds snapshots as JSON text for the scanner's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace scanner_test {

// One bookmaker's markets, written as JSON by hand so tests can also write broken ones.
struct Book {
    // The defaults give a book with a fixed update time, no markets and no link.
    Book(std::string key, std::string updated = "2026-12-12T12:00:00Z", std::string markets = "",
         std::string link = "")
        : key(std::move(key)), updated(std::move(updated)), markets(std::move(markets)), link(std::move(link)) {}

    std::string key;
    std::string updated;
    std::string markets;  // the JSON of the markets array's items
    std::string link;     // empty: none
};

// Prices go through std::to_string, which writes six decimals, so 2.1 appears as 2.100000. Names
// are inserted as given, without escaping.
inline std::string H2h(double home, double away, const std::string& homeName = "Arsenal",
                       const std::string& awayName = "Chelsea") {
    return R"({"key":"h2h","outcomes":[{"name":")" + homeName + R"(","price":)" + std::to_string(home) +
           R"(},{"name":")" + awayName + R"(","price":)" + std::to_string(away) + "}]}";
}

// Outcomes are written home first, then away, each with its price before its point.
inline std::string Spread(double homePoint, double home, double awayPoint, double away,
                          const std::string& homeName = "Arsenal", const std::string& awayName = "Chelsea") {
    return R"({"key":"spreads","outcomes":[{"name":")" + homeName + R"(","price":)" + std::to_string(home) +
           R"(,"point":)" + std::to_string(homePoint) + R"(},{"name":")" + awayName + R"(","price":)" +
           std::to_string(away) + R"(,"point":)" + std::to_string(awayPoint) + "}]}";
}

// Both outcomes carry the same point, Over first.
inline std::string Total(double point, double over, double under) {
    return R"({"key":"totals","outcomes":[{"name":"Over","price":)" + std::to_string(over) + R"(,"point":)" +
           std::to_string(point) + R"(},{"name":"Under","price":)" + std::to_string(under) + R"(,"point":)" +
           std::to_string(point) + "}]}";
}

// Each book's title repeats its key, and sport_title stays the same whatever sport is passed.
// Books are joined with commas, and a link appears only when it is non-empty.
inline std::string EventJson(const std::vector<Book>& books, const std::string& id = "ev-1",
                             const std::string& start = "2026-12-12T20:45:00Z",
                             const std::string& home = "Arsenal", const std::string& away = "Chelsea",
                             const std::string& sport = "soccer_epl") {
    std::string j = R"({"id":")" + id + R"(","sport_key":")" + sport +
                    R"(","sport_title":"English Premier League","commence_time":")" + start +
                    R"(","home_team":")" + home + R"(","away_team":")" + away + R"(","bookmakers":[)";
    for (std::size_t i = 0; i < books.size(); ++i) {
        const Book& b = books[i];
        if (i) j += ",";
        j += R"({"key":")" + b.key + R"(","title":")" + b.key + R"(","last_update":")" + b.updated + "\"";
        if (!b.link.empty()) j += R"(,"link":")" + b.link + "\"";
        j += R"(,"markets":[)" + b.markets + "]}";
    }
    return j + "]}";
}

// Joins event texts that are already built into a JSON array. An empty list gives [].
inline std::string Array(const std::vector<std::string>& events) {
    std::string j = "[";
    for (std::size_t i = 0; i < events.size(); ++i) j += (i ? "," : "") + events[i];
    return j + "]";
}

}  // namespace scanner_test
