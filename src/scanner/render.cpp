/*
 * Builds the published texts. Each opportunity becomes a record of key-value fields, and the
 * records are joined into the feed with the best last. The link map, the operator's status page
 * and the public page are formatted alongside. ProfitText and OddsText serve both the records and
 * the status rows that Scanner builds. On the status page, notices and source names are converted
 * from UTF-8 to GBK, and every cell except profit and odds is HTML-escaped.
 */
#include "scanner/render.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "feed/record.h"
#include "scanner/gbk.h"
#include "scanner/timestamp.h"
#include "scanner/vocabulary.h"

namespace scanner {
namespace {

// Writes key, value, then '=': each field's trailing '=' stands right before the next field's key,
// giving key1value1=key2value2=.
void Field(std::string& r, std::string_view key, std::string_view value) {
    r += key;
    r += value;
    r += '=';
}

// The sport title, or the sport key when the title is empty.
std::string League(const Event& e) { return InputValue(e.sportTitle.empty() ? e.sportKey : e.sportTitle); }

std::string Teams(const Event& e, std::string_view joint) {
    return InputValue(e.home) + std::string(joint) + InputValue(e.away);
}

// Any market other than H2h or Spreads is named as totals.
std::string SubCategory(Market m) {
    const Vocabulary& w = Words();
    return m == Market::H2h ? w.h2h : m == Market::Spreads ? w.spreads : w.totals;
}

}  // namespace

std::string SideNote(const Opportunity& o, bool sideA) {
    // Both sides' notes use side A's sport key.
    std::string note = HandicapNote(o.market, sideA, o.line, o.a.event->sportKey);
    const Side& side = sideA ? o.a : o.b;
    // Under commission, side.quoted is the exchange's listed price and side.price what it pays
    // net; both are shown.
    if (side.commission > 0) {
        // The feed's odds are what the bettor is paid; the exchange shows its own price.
        const Vocabulary& w = Words();
        note += w.exchangePrice + OddsText(side.quoted) + w.lessCommission + PointText(side.commission) +
                w.netAfter + OddsText(side.price);
    }
    return note;
}

std::string ProfitText(double percent) {
    char buf[64];
    // Fixed with four decimals: 1.74449 gives "1.7445". A value too long for the 64-byte buffer
    // (above about 1e59) fails and shows "0.0000".
    const auto r = std::to_chars(buf, buf + sizeof buf, percent, std::chars_format::fixed, 4);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("0.0000");
}

std::string OddsText(double price) {
    char buf[64];
    // Fixed format without a precision gives the shortest text that reads back as the same value:
    // 2.1 gives "2.1" and 1.955 stays "1.955".
    const auto r = std::to_chars(buf, buf + sizeof buf, price, std::chars_format::fixed);
    if (r.ec != std::errc{}) return "0.00";
    std::string t(buf, r.ptr);
    const std::size_t dot = t.find('.');
    if (dot == std::string::npos) return t + ".00";
    // Padding to two decimals: "2" becomes "2.00" and "2.1" becomes "2.10"; three or more decimals
    // are kept.
    if (t.size() - dot - 1 < 2) t.append(2 - (t.size() - dot - 1), '0');
    return t;
}

std::string RecordText(const Opportunity& o, const RecordExtras& x, int tz) {
    std::string r;
    r.reserve(512);
    // The time field never comes first: the program finds it by the "=" in front of its key.
    Field(r, keys::Profit, ProfitText(o.profit));
    Field(r, keys::TimeMarker.substr(1), MatchTimeText(o.a.event->commence, tz));
    Field(r, keys::League1, League(*o.a.event));
    Field(r, keys::League2, League(*o.b.event));
    Field(r, keys::Odds1, OddsText(o.a.price));
    Field(r, keys::Odds2, OddsText(o.b.price));
    Field(r, keys::Handicap1, HandicapText(o.market, true, o.line));
    Field(r, keys::Handicap2, HandicapText(o.market, false, o.line));
    Field(r, keys::Teams1, Teams(*o.a.event, " - "));
    Field(r, keys::Teams2, Teams(*o.b.event, " v "));
    Field(r, keys::Bookmaker1, x.bookA);
    Field(r, keys::Bookmaker2, x.bookB);
    Field(r, keys::Sport, SportName(o.a.event->sportKey));
    Field(r, keys::SportDetail, SubCategory(o.market));
    Field(r, keys::FirstLink, x.linkA);
    Field(r, keys::SecondLink, x.linkB);
    Field(r, keys::HandicapNote1, SideNote(o, true));
    Field(r, keys::HandicapNote2, SideNote(o, false));
    Field(r, keys::DwellTime, DwellText(x.dwell));
    return r;
}

// The empty feed is a single Teams1 field holding the notice, followed by the separator.
std::string FeedText(const std::vector<std::string>& bestFirst) {
    std::string feed;
    if (bestFirst.empty()) {
        Field(feed, keys::Teams1, Words().noOpportunities);
        return feed.append(RecordSeparator);
    }
    std::size_t size = 0;
    // The exact size is summed first, so the appends never reallocate.
    for (const std::string& r : bestFirst) size += r.size() + RecordSeparator.size();
    feed.reserve(size);
    // The reverse order puts bestFirst[0] last: {best, second} gives second, separator, best,
    // separator.
    for (auto r = bestFirst.rbegin(); r != bestFirst.rend(); ++r) feed.append(*r).append(RecordSeparator);
    return feed;
}

std::string LinkMapText(const std::vector<LinkEntry>& entries) {
    std::string map;
    // Each entry is one CRLF-ended line, name[address]; no entries give an empty map.
    for (const LinkEntry& e : entries) map.append(e.name).append("[").append(e.address).append("]\r\n");
    return map;
}

std::string StatusPage(const std::vector<SourceStatus>& sources, int events, int lines, int opportunities,
                       double milliseconds, const std::vector<StatusRow>& rows, const Notices& notices) {
    std::string h =
        "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>corvanta-scanner</title>"
        "<style>body{font-family:sans-serif}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:2px 6px}</style></head><body>\n"
        "<h1>corvanta-scanner</h1>\n";
    // Notices are UTF-8, so each is converted to GBK, sanitised and escaped for the GBK page.
    for (const std::string& n : notices) h += "<p class=\"notice\">" + HtmlEscape(SanitizeValue(Utf8ToGbk(n))) + "</p>\n";
    h += "<h2>Sources</h2>\n<table><tr><th>source</th><th>snapshot age (s)</th>"
        "<th>newest price age (s)</th><th>events</th></tr>\n";
    char buf[160];
    for (const SourceStatus& s : sources) {
        // A negative age means no price and shows "-"; ages are rounded to whole seconds.
        char newest[32] = "-";
        if (s.newestPriceAgeSeconds >= 0) std::snprintf(newest, sizeof newest, "%.0f", s.newestPriceAgeSeconds);
        std::snprintf(buf, sizeof buf, "</td><td>%.0f</td><td>%s</td><td>%zu</td></tr>\n", s.ageSeconds, newest,
                      s.events);
        h += "<tr><td>" + HtmlEscape(SanitizeValue(Utf8ToGbk(s.name))) + buf;
    }
    std::snprintf(buf, sizeof buf,
                  "</table>\n<h2>Last scan</h2>\n<p>%d events, %d lines, %d opportunities, %.1f ms</p>\n",
                  events, lines, opportunities, milliseconds);
    h += buf;
    h += "<h2>Opportunities</h2>\n<table><tr><th>profit %</th><th>start</th><th>match</th><th>sport</th>"
         "<th>A</th><th>B</th><th>bookmakers</th><th>odds</th><th>standing</th></tr>\n";
    for (const StatusRow& r : rows) {
        // Profit and odds cells are inserted unescaped; every other cell is escaped.
        h += "<tr><td>" + r.profit + "</td><td>" + HtmlEscape(r.time) + "</td><td>" + HtmlEscape(r.teams) +
             "</td><td>" + HtmlEscape(r.sport) + "</td><td>" + HtmlEscape(r.handicapA) + "</td><td>" +
             HtmlEscape(r.handicapB) + "</td><td>" + HtmlEscape(r.bookA) + " / " + HtmlEscape(r.bookB) +
             "</td><td>" + r.oddsA + " / " + r.oddsB + "</td><td>" + HtmlEscape(r.dwell) + "</td></tr>\n";
    }
    h += "</table>\n</body></html>\n";
    return h;
}

std::string PublicPage(Millis scanTime, int opportunities, int tz) {
    // Shifting the epoch seconds by the offset and reading them with gmtime_r gives the wall time
    // at that offset without using the process time zone: tz 480 prints +08:00 and tz -330 prints
    // -05:30. Integer division drops the milliseconds.
    const std::time_t local = static_cast<std::time_t>(scanTime / 1000 + tz * 60);
    std::tm tm{};
    gmtime_r(&local, &tm);
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>corvanta-scanner</title></head><body>\n"
                  "<h1>corvanta-scanner</h1>\n<p>Last scan: %04d-%02d-%02d %02d:%02d:%02d %c%02d:%02d</p>\n"
                  "<p>Opportunities: %d</p>\n</body></html>\n",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tz < 0 ? '-' : '+',
                  std::abs(tz) / 60, std::abs(tz) % 60, opportunities);
    return buf;
}

}  // namespace scanner
