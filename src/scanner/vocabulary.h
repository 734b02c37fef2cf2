// The scanner's own words: bookmaker names and home pages, sports, handicap wording, notes.
#pragma once

#include <string>
#include <string_view>

#include "scanner/snapshot.h"

namespace scanner {

// Fixed words, GBK.
struct Vocabulary {
    std::string day, hour, minute, second;             // 号 时 分 秒
    std::string homeWin, awayWin;                      // 主胜 客胜
    std::string home, away, over, under;               // 主 客 大 小
    std::string h2h, spreads, totals;                  // 独赢 让球 大小球
    std::string noOpportunities;                       // shown when the feed is empty
    std::string notes;                                 // the handicap explanations, '|' between lines
    // A side under commission: "，交易所赔率 2.10，扣佣金 5% 后 2.045" after its handicap note.
    std::string exchangePrice, lessCommission, netAfter;  // ，交易所赔率  ，扣佣金  % 后
};
const Vocabulary& Words();

// The name shown for a bookmaker (GBK). The six bookmakers of the program's filter are known by
// their provider keys and named with their filter token exactly; any other is named by its
// title, sanitised.
std::string BookmakerName(std::string_view key, std::string_view title);

// A bookmaker's home page, for events that give no link of their own.
std::string HomePage(std::string_view key);

// The sport of a provider sport key ("soccer_epl") in Chinese, GBK; the key's group ("lacrosse")
// where there is no translation.
std::string SportName(std::string_view sportKey);

// 盘口1 / 盘口2 (GBK): 主胜, "主 -0.25", "大 2.5", ...
std::string HandicapText(Market market, bool sideA, double line);

// 盘口说明1 / 盘口说明2 (GBK): 主队让0.25球, 客队受让0.25球, 总进球大于2.5, ...
std::string HandicapNote(Market market, bool sideA, double line, std::string_view sportKey);

// A point as the feed writes it: the shortest decimal form, no exponent ("0.25", "2.5", "3").
std::string PointText(double point);

}  // namespace scanner
