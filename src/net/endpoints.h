#pragma once
// The data server's addresses: a value built once at start-up and handed to whatever fetches or
// opens them, so a test hands in its scripted server's address instead.
#include <string>
#include <utility>

#include "net/fetch_text.h"

inline constexpr char FeedPath[] = "/777.asp";                // the opportunity list
inline constexpr char LinkMapPath[] = "/999.txt";             // link name -> bookmaker page address
inline constexpr char HandicapNotesPath[] = "/user.asp?a=8";  // lines separated by '|'
inline constexpr char HomePath[] = "/";                       // opened in the browser, never fetched

struct Endpoints {
    Endpoints() = default;
    explicit Endpoints(std::string serverBase, FetchLimits fetchLimits = {})
        : base(std::move(serverBase)), limits(fetchLimits) {}

    std::string base;  // scheme and host, without a trailing slash (e.g. "http://127.0.0.1")
    FetchLimits limits;  // for every fetch from this server

    std::string Feed() const { return base + FeedPath; }
    std::string LinkMap() const { return base + LinkMapPath; }
    std::string HandicapNotes() const { return base + HandicapNotesPath; }
    std::string Home() const { return base + HomePath; }
};
