// Times the scan of two sources that list the same 5,000 matches each spelt their own way: other
// league keys, club words, short forms, accents the other leaves off, a few starts moved, a few
// matches listed the other way round and a few names that only similarity joins.
//   two_source_bench
// Prints key=value figures: the first scan (every spelling new to the scanner) and the median
// of the scans after it, each the whole of Scanner::Scan (joining, pairing and the texts).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <simdjson.h>

#include "scanner/pipeline.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMatches = 5000;
constexpr int kScans = 15;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The scanning thread's own CPU time: on a machine shared with other work, the wall clock also
// counts the time the thread waited for a core.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char* const kSyllables[] = {"kor", "ven", "dal", "mir", "tos", "bel", "gra", "nu", "sel", "ar",
                                  "wick", "ton", "lan", "ri", "mo", "sta", "fen", "hol", "by", "quin"};
// The same place with a letter its other spelling writes without its mark: o, u, e, a.
const char* const kMarked[][2] = {{"\xC3\xB6", "o"}, {"\xC3\xBC", "u"}, {"\xC3\xA9", "e"}, {"\xC3\xA1", "a"}};
const char* const kNicknames[] = {"Rangers", "Athletic", "Albion", "Dynamo", "Sporting", "Olympic", "Wanderers",
                                  "Academicals", "Harriers", "Vikings"};

struct League {
    const char* keyA;
    const char* keyB;
};
const League kLeagues[] = {
    {"soccer_epl", "soccer_england_premier_league"}, {"soccer_spain_la_liga", "soccer_laliga"},
    {"soccer_italy_serie_a", "soccer_serie_a"},      {"soccer_germany_bundesliga", "soccer_bundesliga"},
    {"basketball_nba", "basketball_nba_preseason"},  {"icehockey_nhl", "icehockey_nhl_preseason"},
};

// Team `n`'s place, unique: three syllables of its number.
std::string Place(int n) {
    std::string p;
    for (int k = 0; k < 3; ++k, n /= 20) p += kSyllables[n % 20];
    p[0] = static_cast<char>(p[0] - 'a' + 'A');
    return p;
}

struct Names {
    std::string a, b;
};

// Team `n` as each source writes it.
Names Team(int n) {
    const std::string place = Place(n);
    const std::string nick = kNicknames[n % 10];
    switch (n % 10) {
        case 0: return {place + " United", place + " Utd"};
        case 1: return {place + " " + nick, "FC " + place + " " + nick};
        case 2: {  // an accent one source leaves off
            const auto& m = kMarked[n % 4];
            std::string marked = place, plain = place;
            marked.replace(1, 1, m[0]);
            plain.replace(1, 1, m[1]);
            return {marked + " " + nick, plain + " " + nick};
        }
        case 3: return {"St " + place + " " + nick, "Saint " + place + " " + nick};
        case 4: return {place + " & " + nick, place + " and " + nick};
        case 5: {  // a spelling only similarity joins: c for k
            std::string other = place + "k";
            return {place + "c " + nick, other + " " + nick};
        }
        default: return {place + " " + nick, place + " " + nick};
    }
}

std::string Iso(long long ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

void Price(std::string& j, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    j += buf;
}

// One source's snapshot: every match, four bookmakers of its own, three markets each.
std::string Snapshot(bool b, long long now) {
    std::string j = "[";
    const std::string updated = Iso(now - 5000);
    for (int i = 0; i < kMatches; ++i) {
        const League& league = kLeagues[i % std::size(kLeagues)];
        Names home = Team(2 * i), away = Team(2 * i + 1);
        long long start = (now / 900000 + 2 + i % 144) * 900000;
        if (b && i % 25 == 7) start += 5 * 60 * 1000;  // a start a source has moved
        std::string h = b ? home.b : home.a, a = b ? away.b : away.a;
        const bool crosswise = b && i % 40 == 11;
        if (crosswise) std::swap(h, a);
        if (i) j += ',';
        j += "{\"id\":\"e" + std::to_string(i) + "\",\"sport_key\":\"" + (b ? league.keyB : league.keyA) +
             "\",\"sport_title\":\"League\",\"commence_time\":\"" + Iso(start) + "\",\"home_team\":\"" + h +
             "\",\"away_team\":\"" + a + "\",\"bookmakers\":[";
        for (int book = 0; book < 4; ++book) {
            const std::string key = std::string(b ? "b" : "a") + std::to_string(book);
            // Prices with a bookmaker's margin, and now and then one too generous: an arbitrage.
            const double p = (i % 97 == 0 && book == 0 && !b) ? 2.3 : 1.85 + 0.02 * ((i + book) % 5);
            const double q = (i % 89 == 0 && book == 1 && b) ? 2.3 : 1.85 + 0.02 * ((i * 3 + book) % 5);
            if (book) j += ',';
            j += "{\"key\":\"" + key + "\",\"title\":\"" + key + "\",\"last_update\":\"" + updated + "\",\"markets\":[";
            j += "{\"key\":\"h2h\",\"outcomes\":[{\"name\":\"" + h + "\",\"price\":";
            Price(j, crosswise ? q : p);
            j += "},{\"name\":\"" + a + "\",\"price\":";
            Price(j, crosswise ? p : q);
            j += "}]},{\"key\":\"spreads\",\"outcomes\":[{\"name\":\"" + h + "\",\"price\":";
            Price(j, p);
            j += std::string(",\"point\":") + (crosswise ? "0.5" : "-0.5") + "},{\"name\":\"" + a + "\",\"price\":";
            Price(j, q);
            j += std::string(",\"point\":") + (crosswise ? "-0.5" : "0.5") + "}]},";
            j += "{\"key\":\"totals\",\"outcomes\":[{\"name\":\"Over\",\"price\":";
            Price(j, p);
            j += ",\"point\":2.5},{\"name\":\"Under\",\"price\":";
            Price(j, q);
            j += ",\"point\":2.5}]}]}";
        }
        j += "]}";
    }
    return j + "]";
}

}  // namespace

int main() {
    const long long nowMs = 1797076810000LL;  // 2026-12-12T12:00:10Z
    const scanner::TimePoint now{std::chrono::milliseconds(nowMs)};
    int logLines = 0;
    scanner::Scanner s(scanner::ScanOptions{}, [&](std::string_view) { ++logLines; });
    for (bool b : {false, true}) {
        const simdjson::padded_string json(Snapshot(b, nowMs));
        auto snap = scanner::ParseSnapshot(json, b ? "source-b" : "source-a", [](std::string_view l) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
        });
        if (!snap) return 1;
        s.SetSource(b ? "source-b" : "source-a", std::move(snap), now);
    }
    auto start = Clock::now();
    scanner::ScanResult first = s.Scan(now);
    const double firstMs = Ms(Clock::now() - start);
    std::vector<double> times, cpu;
    scanner::ScanResult r;
    for (int k = 0; k < kScans; ++k) {
        start = Clock::now();
        const double cpuStart = CpuMs();
        r = s.Scan(now + std::chrono::milliseconds(k + 1));
        cpu.push_back(CpuMs() - cpuStart);
        times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("two_source events=%d matches=%d lines=%d opportunities=%d similar_logged=%d first_scan_ms=%.1f "
                "scan_ms=%.1f scan_cpu_ms=%.1f\n",
                2 * kMatches, r.stats.events, r.stats.lines, r.stats.opportunities, logLines, firstMs,
                times[times.size() / 2], cpu[cpu.size() / 2]);
    return first.stats.events == r.stats.events ? 0 : 1;
}
