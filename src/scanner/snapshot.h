// One source's parsed snapshot: compact, owning its strings, shared read-only between scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "scanner/pipeline.h"

namespace scanner {

enum class Market : std::uint8_t { H2h, Spreads, Totals };

// Milliseconds since the Unix epoch, the unit of every time inside a snapshot.
using Millis = std::int64_t;

// Where a side's link came from, least specific first: the bookmaker's page for the event, the
// market's page, or the outcome's own bet slip. None: the bookmaker's home page stands in.
enum class LinkLevel : std::uint8_t { None, Bookmaker, Market, Outcome };

// One bookmaker's prices for one two-way line: side A is home or Over, side B away or Under.
struct Quote {
    double line = 0;    // spreads: home's point; totals: the point; h2h: 0
    double priceA = 0;
    double priceB = 0;
    Millis updated = 0;
    std::uint32_t linkA = 0;      // index into Snapshot::links; 0 is "no link"
    std::uint32_t linkB = 0;
    std::uint16_t bookmaker = 0;  // index into Snapshot::bookmakers
    Market market = Market::H2h;
    LinkLevel levelA = LinkLevel::None;
    LinkLevel levelB = LinkLevel::None;
};

struct Event {
    std::string_view id;
    std::string_view sportKey;
    std::string_view sportTitle;
    std::string_view home;
    std::string_view away;
    Millis commence = 0;
    std::uint32_t firstQuote = 0;
    std::uint32_t quoteCount = 0;
};

struct BookmakerRef {
    std::string_view key;
    std::string_view title;
};

// Append-only storage for the snapshot's strings; views into it stay valid as it grows.
class Arena {
public:
    std::string_view Store(std::string_view s);
    // Forgets every string but keeps the standard blocks for the strings to come.
    void Clear();

private:
    static constexpr std::size_t BlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;  // BlockSize each; the first `filled_` in use
    std::vector<std::unique_ptr<char[]>> large_;   // one long string each
    std::size_t filled_ = 0;
    char* current_ = nullptr;
    std::size_t used_ = 0;
};

struct Snapshot {
    Arena strings;
    std::vector<BookmakerRef> bookmakers;
    std::vector<std::string_view> links{std::string_view{}};
    std::vector<Event> events;
    std::vector<Quote> quotes;

    // Empty again, keeping the memory: a released snapshot's storage serves the next parse.
    void Clear();
};

// An empty snapshot to fill. Its storage may be a released snapshot's, and goes back to be used
// again when the last holder of this one lets go of it.
std::shared_ptr<Snapshot> NewSnapshot();

// Longest team, league, sport or bookmaker text taken from a snapshot; longer ones skip the event.
inline constexpr std::size_t MaxNameBytes = 256;
inline constexpr std::size_t MaxLinkBytes = 2048;

}  // namespace scanner
