/*
 * Turns the command line into an Options value, checking each option's value against its allowed
 * range before storing it. Arguments are read as a name followed by its value; the first unknown
 * name, missing value or bad value stops parsing with a message in `error` and no result. Help and
 * version end parsing at once. After the loop a snapshot source is required, and the scan's price
 * age limit is copied to the provider settings.
 */
#include "options.h"

#include "timestamp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace scanner {

// Every option described here, apart from --help and --version, also has a name in kNames below; a
// new option needs an entry in both places and its own branch in ParseOptions.
const char kUsage[] =
    "usage: corvanta-scanner (--odds DIR | --fetch URL... | --api BASE) [options]\n"
    "  --odds DIR            every *.json file in DIR is one source's latest snapshot\n"
    "  --fetch URL           poll URL for a snapshot (repeatable); {KEY} is replaced by\n"
    "                        the environment variable CORVANTA_ODDS_KEY\n"
    "  --fetch-interval S    seconds between polls of each URL (default 10)\n"
    "  --api BASE            poll the odds provider's v4 API at BASE (http:// or https://)\n"
    "                        with the key in CORVANTA_ODDS_KEY\n"
    "  --sports LIST         sport keys or groups to poll (default every active one)\n"
    "  --regions LIST        regions asked for (default eu,uk)\n"
    "  --markets LIST        markets asked for (default h2h,spreads,totals)\n"
    "  --bookmakers LIST     bookmakers asked for, in place of the regions\n"
    "  --credits-per-hour N  most credits any hour spends (default: what remains, spread\n"
    "                        evenly until the quota resets)\n"
    "  --quota-resets DATE   day the quota renews, monthly, YYYY-MM-DD (default the first\n"
    "                        of next month, UTC)\n"
    "  --min-interval S      least seconds between two polls of one sport (default 10)\n"
    "  --max-body MB         largest answer taken from --fetch or --api, unpacked (default 64)\n"
    "  --interval S          seconds between scans (default 2); a changed snapshot scans at once\n"
    "  --min-profit P        smallest profit in percent that is published (default 0.5)\n"
    "  --per-line N          most opportunities published per line (default 3)\n"
    "  --max-age S           seconds a price stays usable after its last update (default 30)\n"
    "  --tz +HH:MM           time zone of the start times in the feed (default +08:00)\n"
    "  --commission KEY=PERCENT  commission on net winnings at bookmaker KEY (repeatable;\n"
    "                        exchange keys count 5 unless given)\n"
    "  --time-tolerance MIN  two sources' starts this close can be one match (default 15)\n"
    "  --name-threshold X    how alike (0 to 1) two spellings of a team must be when neither\n"
    "                        normalisation nor an alias makes them equal (default 0.9)\n"
    "  --aliases FILE        team aliases, one `alias = canonical` or `name != name` a line;\n"
    "                        read again when it changes\n"
    "  --state-dir DIR       keep dwell times and link names in DIR across restarts\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port N              port to listen on (default 8080; 0 picks a free one)\n"
    "  --help                print this and exit\n"
    "  --version             print the version and exit\n";

namespace {

std::optional<double> ParseNumber(const char* text) {
    // strtod sets errno only on failure, so it is cleared first; the whole text must be consumed,
    // so "1.5x" and "" fail, as do values out of double's range and the infinities and NaN that
    // strtod can read.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long> ParseWhole(const char* text, long lo, long hi) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Base ten, both bounds inclusive: with lo 1 and hi 1000, "1000" passes, while "0", "1001" and
    // "12 " fail, the last because of its trailing blank.
    if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<std::chrono::milliseconds> ParseSeconds(const char* text, double smallest) {
    const auto v = ParseNumber(text);
    // The upper limit is one year of seconds (31,536,000); the value is rounded to whole
    // milliseconds, so "0.1234" gives 123 ms and "2" gives 2000 ms.
    if (!v || *v < smallest || *v > 86400.0 * 365) return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(std::llround(*v * 1000)));
}

// "a,b,c": items of letters, digits and "_-." only (and spaces where asked, for groups such as
// "Ice Hockey"), none empty.
std::optional<std::vector<std::string>> ParseList(std::string_view text, bool spaces = false) {
    std::vector<std::string> items;
    for (;;) {
        // substr with npos takes the rest of the text as the last item; an empty item fails, so an
        // empty list, "a,,b" and a trailing comma as in "a," are all rejected.
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (item.empty()) return std::nullopt;
        for (const char c : item) {
            // The cast to unsigned char keeps isalnum defined for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' &&
                !(spaces && c == ' ')) {
                return std::nullopt;
            }
        }
        items.emplace_back(item);
        if (comma == std::string_view::npos) return items;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

std::optional<int> ParseTzOffset(std::string_view text) {
    if (text == "Z" || text == "UTC") return 0;
    // Apart from Z and UTC, only two shapes pass: six characters as in "+08:00" or five as in
    // "+0800"; the colon decides where the minutes start.
    if (text.size() != 6 && text.size() != 5) return std::nullopt;
    if (text[0] != '+' && text[0] != '-') return std::nullopt;
    const bool colon = text.size() == 6;
    if (colon && text[3] != ':') return std::nullopt;
    const std::string_view hh = text.substr(1, 2), mm = text.substr(colon ? 4 : 3, 2);
    for (char c : std::string(hh) + std::string(mm)) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    const int h = (hh[0] - '0') * 10 + (hh[1] - '0');
    const int m = (mm[0] - '0') * 10 + (mm[1] - '0');
    // Hours up to 14 and minutes up to 59 pass; "-05:30" gives 5 * 60 + 30 = 330, negated to -330
    // minutes.
    if (h > 14 || m > 59) return std::nullopt;
    const int minutes = h * 60 + m;
    return text[0] == '-' ? -minutes : minutes;
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Help and version return at once with whatever was read so far, so a bad option after
        // them goes unreported while one before them has already failed.
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        if (name == "--version") {
            o.version = true;
            return o;
        }
        static constexpr std::string_view kNames[] = {
            "--odds", "--fetch", "--fetch-interval", "--interval", "--min-profit",
            "--per-line", "--max-age", "--tz", "--bind", "--port",
            "--api", "--sports", "--regions", "--markets", "--bookmakers", "--credits-per-hour",
            "--quota-resets", "--min-interval", "--max-body", "--commission",
            "--time-tolerance", "--name-threshold", "--aliases", "--state-dir"};
        // Names are checked before values, so a misspelt option is reported as unknown rather than
        // swallowing the next argument.
        if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(name);
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so "--odds --port" sets
        // the directory to "--port". A repeated option keeps its last value, except --fetch, which
        // adds a URL each time, and --commission, which adds or replaces one key.
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--odds") {
            o.oddsDir = value;
        } else if (name == "--fetch") {
            o.fetchUrls.emplace_back(value);
        } else if (name == "--fetch-interval") {
            const auto v = ParseSeconds(value, 0.1);
            ok = v.has_value();
            if (ok) o.fetchInterval = *v;
        } else if (name == "--interval") {
            const auto v = ParseSeconds(value, 0.1);
            ok = v.has_value();
            if (ok) o.interval = *v;
        } else if (name == "--min-profit") {
            const auto v = ParseNumber(value);
            ok = v && *v >= 0 && *v < 1000;
            if (ok) o.scan.minProfitPercent = *v;
        } else if (name == "--per-line") {
            const auto v = ParseWhole(value, 1, 1000);
            ok = v.has_value();
            if (ok) o.scan.perLine = static_cast<int>(*v);
        } else if (name == "--max-age") {
            // Whole seconds only, zero allowed, up to a hundred years.
            const auto v = ParseWhole(value, 0, 86400L * 365 * 100);
            ok = v.has_value();
            if (ok) o.scan.maxAge = std::chrono::seconds(*v);
        } else if (name == "--tz") {
            const auto v = ParseTzOffset(value);
            ok = v.has_value();
            if (ok) o.scan.tzOffsetMinutes = *v;
        } else if (name == "--state-dir") {
            o.stateDir = value;
            ok = !o.stateDir.empty();
        } else if (name == "--commission") {
            const std::string_view text = value;
            // Without '=' no number is parsed and the option fails; eq of 0 means an empty key and
            // also fails. "k=2.5" stores 2.5 under "k", and the percent must be at least 0 and
            // below 100.
            const std::size_t eq = text.find('=');
            const auto v = eq == std::string_view::npos ? std::nullopt : ParseNumber(value + eq + 1);
            ok = eq != 0 && v && *v >= 0 && *v < 100;
            if (ok) o.scan.commission[std::string(text.substr(0, eq))] = *v;
        } else if (name == "--time-tolerance") {
            const auto v = ParseWhole(value, 0, 24 * 60);
            ok = v.has_value();
            if (ok) o.scan.timeTolerance = std::chrono::minutes(*v);
        } else if (name == "--name-threshold") {
            const auto v = ParseNumber(value);
            ok = v && *v > 0 && *v <= 1;
            if (ok) o.scan.nameThreshold = *v;
        } else if (name == "--aliases") {
            o.aliasesFile = value;
        } else if (name == "--bind") {
            o.server.bind = value;
        } else if (name == "--port") {
            const auto v = ParseWhole(value, 0, 65535);
            ok = v.has_value();
            if (ok) o.server.port = static_cast<std::uint16_t>(*v);
        } else if (name == "--api") {
            std::string base = value;
            while (base.ends_with('/')) base.pop_back();
            ok = (base.starts_with("http://") || base.starts_with("https://")) &&
                 base.find_first_of("?# ") == std::string::npos &&
                 base.size() > base.find("://") + 3;
            if (ok) o.apiBase = base;
        } else if (name == "--sports") {
            const auto v = ParseList(value, true);
            ok = v.has_value();
            if (ok) o.provider.sports = *v;
        } else if (name == "--regions" || name == "--markets" || name == "--bookmakers") {
            // The list is only checked; the text itself is stored unchanged as one comma-separated
            // string.
            ok = ParseList(value).has_value();
            std::string& target = name == "--regions"   ? o.provider.regions
                                  : name == "--markets" ? o.provider.markets
                                                        : o.provider.bookmakers;
            if (ok) target = value;
        } else if (name == "--credits-per-hour") {
            const auto v = ParseNumber(value);
            ok = v && *v > 0 && *v < 1e12;
            if (ok) o.provider.creditsPerHour = *v;
        } else if (name == "--quota-resets") {
            const std::string_view date = value;
            // Only a ten-character date is tried, completed to midnight UTC before parsing, so a
            // value carrying its own time is rejected.
            const auto v = date.size() == 10 ? ParseTimestamp(std::string(date) + "T00:00:00Z")
                                             : std::nullopt;
            // Beyond the clock's range (the year 2262) a date could only overflow it.
            ok = v.has_value() && *v < ToMillis(TimePoint::max());
            if (ok) o.provider.quotaResets = TimePoint(std::chrono::milliseconds(*v));
        } else if (name == "--min-interval") {
            const auto v = ParseSeconds(value, 1);
            ok = v.has_value();
            if (ok) o.provider.minInterval = *v;
        } else if (name == "--max-body") {
            const auto v = ParseWhole(value, 1, 4096);
            ok = v.has_value();
            // Megabytes to bytes by a shift of 20: 64 gives 67,108,864.
            if (ok) o.maxBody = static_cast<std::size_t>(*v) << 20;
        }
        if (!ok) {
            error = "bad value for " + std::string(name) + ": " + value;
            return std::nullopt;
        }
    }
    // At least one of the three sources is required; giving more than one is not rejected here.
    if (o.oddsDir.empty() && o.fetchUrls.empty() && o.apiBase.empty()) {
        error = "give --odds DIR, at least one --fetch URL, or --api BASE";
        return std::nullopt;
    }
    // Copied after the loop so the provider's limit follows --max-age wherever it appears on the
    // line.
    o.provider.maxAge = o.scan.maxAge;
    return o;
}

}  // namespace scanner
