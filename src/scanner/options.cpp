#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace scanner {

const char kUsage[] =
    "usage: corvanta-scanner (--odds DIR | --fetch URL...) [options]\n"
    "  --odds DIR            every *.json file in DIR is one source's latest snapshot\n"
    "  --fetch URL           poll URL for a snapshot (repeatable); {KEY} is replaced by\n"
    "                        the environment variable CORVANTA_ODDS_KEY\n"
    "  --fetch-interval S    seconds between polls of each URL (default 10)\n"
    "  --interval S          seconds between scans (default 2); a changed snapshot scans at once\n"
    "  --min-profit P        smallest profit in percent that is published (default 0.5)\n"
    "  --per-line N          most opportunities published per line (default 3)\n"
    "  --max-age S           seconds a price stays usable after its last update (default 30)\n"
    "  --tz +HH:MM           time zone of the start times in the feed (default +08:00)\n"
    "  --commission KEY=PERCENT  commission on net winnings at bookmaker KEY (repeatable;\n"
    "                        exchange keys count 5 unless given)\n"
    "  --state-dir DIR       keep dwell times and link names in DIR across restarts\n"
    "  --bind ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port N              port to listen on (default 8080; 0 picks a free one)\n";

namespace {

std::optional<double> ParseNumber(const char* text) {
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
    if (end == text || *end != '\0' || errno != 0 || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<std::chrono::milliseconds> ParseSeconds(const char* text, double smallest) {
    const auto v = ParseNumber(text);
    if (!v || *v < smallest || *v > 86400.0 * 365) return std::nullopt;
    return std::chrono::milliseconds(static_cast<long long>(std::llround(*v * 1000)));
}

}  // namespace

std::optional<int> ParseTzOffset(std::string_view text) {
    if (text == "Z" || text == "UTC") return 0;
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
    if (h > 14 || m > 59) return std::nullopt;
    const int minutes = h * 60 + m;
    return text[0] == '-' ? -minutes : minutes;
}

std::optional<Options> ParseOptions(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            return o;
        }
        static constexpr std::string_view kNames[] = {
            "--odds", "--fetch", "--fetch-interval", "--interval", "--min-profit",
            "--per-line", "--max-age", "--tz", "--bind", "--port", "--commission", "--state-dir"};
        if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
            error = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(name);
            return std::nullopt;
        }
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
            const std::size_t eq = text.find('=');
            const auto v = eq == std::string_view::npos ? std::nullopt : ParseNumber(value + eq + 1);
            ok = eq != 0 && v && *v >= 0 && *v < 100;
            if (ok) o.scan.commission[std::string(text.substr(0, eq))] = *v;
        } else if (name == "--bind") {
            o.server.bind = value;
        } else if (name == "--port") {
            const auto v = ParseWhole(value, 0, 65535);
            ok = v.has_value();
            if (ok) o.server.port = static_cast<std::uint16_t>(*v);
        }
        if (!ok) {
            error = "bad value for " + std::string(name) + ": " + value;
            return std::nullopt;
        }
    }
    if (o.oddsDir.empty() && o.fetchUrls.empty()) {
        error = "give --odds DIR or at least one --fetch URL";
        return std::nullopt;
    }
    return o;
}

}  // namespace scanner
