/*
 * Produces and checks HTTP cache validators. An entity tag is a 64-bit FNV-1a hash of the body
 * plus its length. Dates are written in IMF-fixdate and read in any of three historic forms,
 * converted as UTC. `IsNotModified` combines these under the conditional-request rules the server
 * uses to choose between 200 and 304.
 */
#include "http_cache.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace scanner {

// The tag is a quote, 16 hex digits of hash, a dash, the body length in hex and a closing quote. A
// 300-byte body's tag ends in "-12c\"". Bodies of different length therefore never share a tag.
std::string MakeEtag(std::string_view body) {
    // FNV-1a, 64 bits: cheap next to rendering the body, and collisions between two
    // consecutive versions of one text are not a practical concern.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"%016llx-%zx\"", static_cast<unsigned long long>(h),
                  body.size());
    return buf;
}

namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Compares only the first three characters. An unknown name gives -1, which `Build` rejects.
int MonthIndex(const char* name) {
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(name, kMonths[i], 3) == 0) return i;
    }
    return -1;
}

// Rejects out-of-range fields and years before 1970. Seconds may reach 60 to allow a leap second.
// `timegm` reads the fields as UTC, not local time.
std::optional<std::time_t> Build(int year, int month, int day, int h, int m, int s) {
    if (month < 0 || day < 1 || day > 31 || h > 23 || m > 59 || s > 60 || year < 1970) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    return timegm(&tm);
}

}  // namespace

// Uses `gmtime_r` for the UTC fields. The weekday and month indexes from it select the English
// names in the tables above.
std::string FormatHttpDate(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
    // The 64-character cap bounds the copy below. A date of any of the three forms is far shorter.
    if (text.size() > 64) return std::nullopt;
    std::string s(text);
    char wday[16], mon[4];
    int day, year, h, m, sec, used = 0;
    // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
    if (std::sscanf(s.c_str(), "%3s, %2d %3s %4d %2d:%2d:%2d GMT%n", wday, &day, mon, &year, &h,
                    &m, &sec, &used) == 7 && used == static_cast<int>(s.size())) {
        return Build(year, MonthIndex(mon), day, h, m, sec);
    }
    // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
    used = 0;
    if (std::sscanf(s.c_str(), "%15[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d GMT%n", wday, &day, mon,
                    &year, &h, &m, &sec, &used) == 7 && used == static_cast<int>(s.size())) {
        // Two-digit years pivot at 70: "94" gives 1994 and "26" gives 2026.
        return Build(year + (year < 70 ? 2000 : 1900), MonthIndex(mon), day, h, m, sec);
    }
    // asctime: Sun Nov  6 08:49:37 1994
    used = 0;
    if (std::sscanf(s.c_str(), "%3s %3s %2d %2d:%2d:%2d %4d%n", wday, mon, &day, &h, &m, &sec,
                    &year, &used) == 7 && used == static_cast<int>(s.size())) {
        return Build(year, MonthIndex(mon), day, h, m, sec);
    }
    return std::nullopt;
}

// Compares weakly: a leading "W/" is dropped from both sides, so W/"x" matches "x". Items are
// split on commas and trimmed of blanks and tabs, and empty items are skipped. "*" matches any
// tag.
bool EtagListMatches(std::string_view header, std::string_view etag) {
    auto opaque = [](std::string_view tag) {
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        return tag;
    };
    const std::string_view want = opaque(etag);
    while (!header.empty()) {
        const size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item == "*" || (!item.empty() && opaque(item) == want)) return true;
    }
    return false;
}

// A present If-None-Match decides on its own, even when it does not match, so If-Modified-Since is
// then ignored. Otherwise a 304 needs a parsable date no earlier than `lastModified`. Both are
// whole seconds, so equal dates count as not modified.
bool IsNotModified(const char* ifNoneMatch, const char* ifModifiedSince, std::string_view etag,
                   std::time_t lastModified) {
    if (ifNoneMatch != nullptr) return EtagListMatches(ifNoneMatch, etag);
    if (ifModifiedSince == nullptr) return false;
    const auto since = ParseHttpDate(ifModifiedSince);
    return since && lastModified <= *since;
}

}  // namespace scanner
