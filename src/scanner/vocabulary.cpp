/*
 * Supplies the feed's fixed Chinese wording, converted to GBK once, and builds per-opportunity
 * texts from it. Two statics, built on first use, hold the words: Words() for the public
 * Vocabulary, and Notes() for the note phrases and sport names, which UnitOf hands out by
 * reference. Bookmaker names and home pages come from the Known table by exact provider key, with
 * a fallback built from the title or key. Sport names come from the Sports table by the key's
 * group.
 */
#include "scanner/vocabulary.h"

#include <array>
#include <charconv>
#include <cmath>

#include "feed/record.h"
#include "scanner/gbk.h"

namespace scanner {
namespace {

// Sources are UTF-8 and some compilers store narrow literals as GBK, others as UTF-8: the words
// are written as UTF-8 literals and converted once.
std::string G(const char8_t* utf8) { return Utf8ToGbk(reinterpret_cast<const char*>(utf8)); }

struct KnownBookmaker {
    std::string_view key;
    std::string_view name;  // its filter token
    std::string_view homePage;
};
// Nine keys for six filter tokens: alternate provider keys such as dafasports and nb88 share a
// token and a home page.
constexpr std::array<KnownBookmaker, 9> Known = {{
    {"bet365", BookmakerTokens[0], "https://www.bet365.com"},
    {"dafabet", BookmakerTokens[1], "https://www.dafabet.com"},
    {"dafasports", BookmakerTokens[1], "https://www.dafabet.com"},
    {"188bet", BookmakerTokens[2], "https://www.188bet.com"},
    {"newbb", BookmakerTokens[3], "http://www.nb88.com"},
    {"nb88", BookmakerTokens[3], "http://www.nb88.com"},
    {"sbobet", BookmakerTokens[4], "https://www.sbobet.com"},
    {"pinnacle", BookmakerTokens[5], "https://www.pinnacle.com"},
    {"pinnaclesports", BookmakerTokens[5], "https://www.pinnacle.com"},
}};

const KnownBookmaker* FindKnown(std::string_view key) {
    for (const KnownBookmaker& k : Known)
        if (k.key == key) return &k;
    return nullptr;
}

struct SportWord {
    std::string_view group;
    const char8_t* name;
};
// rugbyleague and rugbyunion share one word. A group absent here is passed to InputValue in
// SportName instead.
constexpr std::array<SportWord, 16> Sports = {{
    {"soccer", u8"足球"},        {"basketball", u8"篮球"},    {"tennis", u8"网球"},
    {"icehockey", u8"冰球"},     {"americanfootball", u8"美式足球"}, {"baseball", u8"棒球"},
    {"cricket", u8"板球"},       {"rugbyleague", u8"橄榄球"}, {"rugbyunion", u8"橄榄球"},
    {"aussierules", u8"澳式足球"}, {"mma", u8"综合格斗"},     {"boxing", u8"拳击"},
    {"golf", u8"高尔夫"},        {"volleyball", u8"排球"},    {"handball", u8"手球"},
    {"esports", u8"电子竞技"},
}};

// The text before the first underscore, or the whole key when there is none: "soccer_epl" gives
// "soccer".
std::string_view Group(std::string_view sportKey) { return sportKey.substr(0, sportKey.find('_')); }

// The words of the handicap notes, converted once: a scan writes them for every opportunity.
struct NoteWords {
    std::string homeTeam = G(u8"主队"), awayTeam = G(u8"客队");
    std::string wins = G(u8"获胜"), level = G(u8"平手"), gives = G(u8"让"), takes = G(u8"受让");
    std::string more = G(u8"大于"), less = G(u8"小于");
    // Goals for the sports that count goals, games in tennis, points elsewhere.
    std::string goal = G(u8"球"), game = G(u8"局"), point = G(u8"分");
    std::string goals = G(u8"总进球"), games = G(u8"总局数"), points = G(u8"总分");
    // Index-aligned with Sports, so SportName picks a word by the matched position.
    std::array<std::string, Sports.size()> sports;
    NoteWords() {
        for (std::size_t i = 0; i < Sports.size(); ++i) sports[i] = G(Sports[i].name);
    }
};

const NoteWords& Notes() {
    // Built once and kept for the program's life, so the references held by Unit stay valid.
    static const NoteWords w;
    return w;
}

struct Unit {
    const std::string& handicap;  // 让0.25球
    const std::string& total;     // 总进球
};
Unit UnitOf(std::string_view sportKey) {
    const NoteWords& w = Notes();
    const std::string_view g = Group(sportKey);
    // Handicaps count goals in these groups, games in tennis, and points in every other group,
    // unknown ones included.
    if (g == "soccer" || g == "icehockey" || g == "handball") return {w.goal, w.goals};
    if (g == "tennis") return {w.game, w.games};
    return {w.point, w.points};
}

}  // namespace

const Vocabulary& Words() {
    // Aggregate initialisation: the words must stay in the order of Vocabulary's fields, or each
    // lands in the wrong member.
    static const Vocabulary w{
        G(u8"号"), G(u8"时"), G(u8"分"), G(u8"秒"),
        G(u8"主胜"), G(u8"客胜"),
        G(u8"主"), G(u8"客"), G(u8"大"), G(u8"小"),
        G(u8"独赢"), G(u8"让球"), G(u8"大小球"),
        G(u8"暂无套利机会"),
        G(u8"独赢：只押两种结果中的一方获胜，主胜押主队，客胜押客队，没有平局选项。"
          u8"|让球：主 -0.25 表示主队让0.25球，客 +0.25 表示客队受让0.25球；比分加上让球数后判定输赢。"
          u8"|四分之一盘（如0.25、0.75）：本金分成两半，分别按相邻的两个半球盘结算，可能赢半或输半。"
          u8"|大小球：大 2.5 表示总进球大于2.5，小 2.5 表示总进球小于2.5；篮球等按总分计算。"
          u8"|利润：按两边赔率分配本金后，无论哪一方胜出都能得到的收益百分比。"
          u8"|停留时间：这个机会从被发现起持续存在的时间，越短越要尽快下注。"),
        G(u8"，交易所赔率 "), G(u8"，扣佣金 "), G(u8"% 后 "),
    };
    return w;
}

std::string BookmakerName(std::string_view key, std::string_view title) {
    if (const KnownBookmaker* k = FindKnown(key)) return std::string(k->name);
    // An empty title falls back to the key, and so does a title that InputValue turns into an
    // empty string.
    std::string name = InputValue(title.empty() ? key : title);
    return name.empty() ? InputValue(key) : name;
}

std::string HomePage(std::string_view key) {
    if (const KnownBookmaker* k = FindKnown(key)) return std::string(k->homePage);
    std::string host;
    for (char c : key)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') host += c;
    return "https://www." + (host.empty() ? std::string("example") : host) + ".com";
}

std::string SportName(std::string_view sportKey) {
    const std::string_view g = Group(sportKey);
    for (std::size_t i = 0; i < Sports.size(); ++i)
        if (Sports[i].group == g) return Notes().sports[i];
    return InputValue(g);
}

std::string PointText(double point) {
    // Also catches -0.0, which compares equal to 0, so "-0" is never written.
    if (point == 0) return "0";
    char buf[64];
    // Fixed format with no precision gives the shortest text that reads back as the same double. A
    // value whose fixed form does not fit the 64-character buffer gives "?".
    const auto r = std::to_chars(buf, buf + sizeof buf, point, std::chars_format::fixed);
    return r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("?");
}

std::string HandicapText(Market market, bool sideA, double line) {
    const Vocabulary& w = Words();
    switch (market) {
        case Market::H2h: return sideA ? w.homeWin : w.awayWin;
        case Market::Spreads: {
            // Side B's point is the negation of line: line -0.25 gives "主 -0.25" for side A and "客
            // +0.25" for side B. A plus is added only to positive points, and zero shows as 0.
            const double p = sideA ? line : -line;
            return (sideA ? w.home : w.away) + " " + (p > 0 ? "+" : "") + PointText(p);
        }
        // A total is one number for both sides: side A is over, side B under.
        case Market::Totals: return (sideA ? w.over : w.under) + " " + PointText(line);
    }
    return {};
}

std::string HandicapNote(Market market, bool sideA, double line, std::string_view sportKey) {
    const NoteWords& w = Notes();
    const Unit unit = UnitOf(sportKey);
    const std::string& team = sideA ? w.homeTeam : w.awayTeam;
    switch (market) {
        case Market::H2h: return team + w.wins;
        case Market::Spreads: {
            const double p = sideA ? line : -line;
            if (p == 0) return team + w.level;
            return team + (p < 0 ? w.gives : w.takes) + PointText(std::fabs(p)) + unit.handicap;
        }
        case Market::Totals: return unit.total + (sideA ? w.more : w.less) + PointText(line);
    }
    return {};
}

}  // namespace scanner
