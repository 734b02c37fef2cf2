// What a bettor is really paid: an exchange keeps a commission on net winnings.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace scanner {

// Percent per bookmaker key, as the operator gives it (--commission KEY=PERCENT).
using CommissionTable = std::map<std::string, double, std::less<>>;

// Percent of net winnings a bookmaker keeps: the operator's figure for its key, else 5 for the
// exchanges' keys (where a figure too high only hides a marginal opportunity, and one too low
// publishes a loss), else 0.
double CommissionPercent(std::string_view key, const CommissionTable& given);

// A price `o` under commission `c` pays 1 + (o - 1)(1 - c), rounded down to three decimals:
// the bettor is never promised more than they get. Without commission the price is as quoted.
double NetOdds(double price, double percent);

}  // namespace scanner
