// Texts the scanner writes: GBK conversion, sanitising, and the notations of the feed's values.
#include <gtest/gtest.h>

#include <string>

#include "feed/record.h"
#include "scanner/gbk.h"
#include "scanner/render.h"
#include "scanner/timestamp.h"
#include "scanner/vocabulary.h"

using namespace scanner;

// Narrow literals in these tests are GBK (the compiler's execution character set); inputs are
// written as UTF-8 bytes.
TEST(Gbk, ConvertsFromUtf8AndMarksWhatItCannotHold) {
    // A well-formed character that GBK lacks becomes one '?', however many bytes it had, while
    // invalid or cut-off bytes become one '?' each, as the truncated and overlong cases show.
    struct Case {
        const char* name;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {"ascii", "Arsenal FC", "Arsenal FC"},
        {"chinese", "\xE7\xBA\xA2\xE9\x98\x9F", "红队"},
        {"mixed", "Beijing \xE5\x9B\xBD\xE5\xAE\x89", "Beijing 国安"},
        {"emoji has no GBK form", "A\xF0\x9F\x98\x80" "B", "A?B"},
        {"lone continuation byte", "A\x80" "B", "A?B"},
        {"truncated sequence at the end: one mark a byte", "AB\xE7\xBA", "AB??"},
        {"overlong encoding", "\xC0\xAF" "x", "??x"},
        {"latin letter GBK lacks", "Mu\xC3\xB1oz", "Mu?oz"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.name;
}

// Besides each exact output, every result is checked to hold no NUL, no '=', no record separator
// and no key name, so a value cannot end a field or start a new one.
TEST(Gbk, ValuesCannotEndAFieldHoldAKeyOrSplitARecord) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"equals sign", "a=b", "a＝b"},
        {"a key inside", "见赔率1:说明", "见赔率1：说明"},
        {"the time key", "停留时间:5", "停留时间：5"},
        {"record separator", "a \\*b", "a ＼*b"},
        {"zero and control bytes", std::string("a\0b\tc\x1F" "d\x7F", 9), "a b c d"},
        {"brackets", "[x]", "［x］"},
        {"blanks trimmed", "  x y \n", "x y"},
        {"GBK untouched", "红队 v 蓝队", "红队 v 蓝队"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string v = SanitizeValue(c.in);
        EXPECT_EQ(v, c.out);
        EXPECT_EQ(v.find('\0'), std::string::npos);
        EXPECT_EQ(v.find('='), std::string::npos);
        EXPECT_EQ(v.find(RecordSeparator), std::string::npos);
        for (std::string_view key : {keys::Profit, keys::Odds1, keys::DwellTime, keys::TimeMarker.substr(1)})
            EXPECT_EQ(v.find(key), std::string::npos);
    }
}

TEST(Gbk, InputTextsNeverCarryABookmakersToken) {
    // "Pinnacle United" must not put its matches under the Pinnacle button.
    EXPECT_EQ(InputValue("Pinnacle United"), "pinnacle United");
    EXPECT_EQ(InputValue("Bet365 Sbobet Cup"), "bet365 sbobet Cup");
    // A blank is inserted after "188" as well, so the token no longer appears in one piece.
    EXPECT_EQ(InputValue("188\xE8\xB5\x8C\xE6\xB3\xA8 FC"), "188 赌注 FC");
    EXPECT_EQ(InputValue("Newbbx"), "newbbx");
    // For every token, glued to neighbouring characters, the output must not contain it.
    for (std::string_view token : BookmakerTokens)
        EXPECT_EQ(InputValue("x" + std::string(token) + ":").find(token), std::string::npos) << token;
}

TEST(Gbk, LinkAddressesAreAsciiWithoutBrackets) {
    // Brackets, non-ASCII bytes, blanks and line ends are percent-encoded, while '?', '&' and '='
    // stay as written.
    EXPECT_EQ(LinkAddress("https://example.com/a?b=1&c=[2]"), "https://example.com/a?b=1&c=%5B2%5D");
    EXPECT_EQ(LinkAddress("https://ex.com/\xE7\xBA\xA2 x\n"), "https://ex.com/%E7%BA%A2%20x%0A");
}

TEST(FeedNotation, NumbersTimesAndDwell) {
    // Four decimals, rounded: 1.74447174 becomes 1.7445.
    EXPECT_EQ(ProfitText(1.74447174), "1.7445");
    EXPECT_EQ(ProfitText(0.5), "0.5000");
    EXPECT_EQ(ProfitText(12.3456789), "12.3457");

    struct Odds {
        double price;
        const char* text;
    } odds[] = {{2.1, "2.10"}, {2, "2.00"}, {1.955, "1.955"}, {2.05, "2.05"}, {101.5, "101.50"}};
    for (const Odds& o : odds) EXPECT_EQ(OddsText(o.price), o.text);

    const Millis start = *ParseTimestamp("2026-12-27T12:45:00Z");
    // The second argument is an offset in minutes. 12:45Z plus 480 gives 20:45 on the 27th, plus
    // 720 crosses midnight, and −780 goes back a day.
    EXPECT_EQ(MatchTimeText(start, 8 * 60), "27号20:45");
    EXPECT_EQ(MatchTimeText(start, 12 * 60), "28号00:45");
    EXPECT_EQ(MatchTimeText(start, -13 * 60), "26号23:45");
    // 59,999 ms past the start is truncated, so the time still reads 12:45.
    EXPECT_EQ(MatchTimeText(start + 59'999, 0), "27号12:45");

    struct Dwell {
        Millis ms;
        const char* text;
    } dwell[] = {{0, "0秒"},         {15'900, "15秒"},        {59'999, "59秒"},
                 {60'000, "1分0秒"}, {3'599'000, "59分59秒"}, {3'600'000, "1时0分"},
                 {90'061'000, "25时1分"}};
    // Seconds are truncated (15,900 ms reads 15 s). Under an hour shows minutes and seconds; from
    // an hour on, hours and minutes, with hours unbounded: 90,061,000 ms is 25 h 1 min 1 s, shown
    // as 25 h 1 min.
    for (const Dwell& d : dwell) EXPECT_EQ(DwellText(d.ms), d.text) << d.ms;
}

TEST(FeedNotation, HandicapsAndTheirNotes) {
    struct Case {
        Market market;
        double line;
        const char* sport;
        const char* a;
        const char* b;
        const char* noteA;
        const char* noteB;
    } cases[] = {
        {Market::H2h, 0, "tennis_atp", "主胜", "客胜", "主队获胜", "客队获胜"},
        {Market::Spreads, -0.25, "soccer_epl", "主 -0.25", "客 +0.25", "主队让0.25球", "客队受让0.25球"},
        {Market::Spreads, 1.5, "soccer_epl", "主 +1.5", "客 -1.5", "主队受让1.5球", "客队让1.5球"},
        {Market::Spreads, 0, "soccer_epl", "主 0", "客 0", "主队平手", "客队平手"},
        {Market::Spreads, -5.5, "basketball_nba", "主 -5.5", "客 +5.5", "主队让5.5分", "客队受让5.5分"},
        {Market::Totals, 2.5, "soccer_epl", "大 2.5", "小 2.5", "总进球大于2.5", "总进球小于2.5"},
        {Market::Totals, 220, "basketball_nba", "大 220", "小 220", "总分大于220", "总分小于220"},
    };
    // The first side shows the line and the second its negation, a line of 0 carries no sign, and
    // totals carry none. Notes use goals for soccer keys and points for basketball keys.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(HandicapText(c.market, true, c.line), c.a);
        EXPECT_EQ(HandicapText(c.market, false, c.line), c.b);
        EXPECT_EQ(HandicapNote(c.market, true, c.line, c.sport), c.noteA);
        EXPECT_EQ(HandicapNote(c.market, false, c.line, c.sport), c.noteB);
    }
}

TEST(FeedNotation, BookmakersAndSports) {
    struct Book {
        const char* key;
        const char* title;
        std::string name;
    } books[] = {
        {"bet365", "Bet 365", "Bet365"},       {"dafabet", "Dafabet", "DafaSports"},
        {"188bet", "188BET", "188赌注"},       {"newbb", "NewBB", "Newbb"},
        {"sbobet", "SBOBET", "Sbobet"},        {"pinnacle", "Pinnacle Sports", "Pinnacle"},
        {"williamhill", "William Hill", "William Hill"},
        {"pinnacle_asia", "Pinnacle Asia", "pinnacle Asia"},  // not the filter's Pinnacle
    };
    // Known keys get fixed names, and others fall back to the title with any bookmaker token
    // defused, as pinnacle_asia shows.
    for (const Book& b : books) EXPECT_EQ(BookmakerName(b.key, b.title), b.name) << b.key;
    EXPECT_EQ(SportName("soccer_epl"), "足球");
    EXPECT_EQ(SportName("basketball_nba"), "篮球");
    EXPECT_EQ(SportName("tennis_atp_wimbledon"), "网球");
    // A key with no mapping gets plain text instead of a Chinese sport name.
    EXPECT_EQ(SportName("lacrosse_pll"), "lacrosse");
}
