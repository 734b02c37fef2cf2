#include "scanner/commission.h"

#include <array>
#include <cmath>

namespace scanner {

double CommissionPercent(std::string_view key, const CommissionTable& given) {
    if (const auto it = given.find(key); it != given.end()) return it->second;
    constexpr std::array<std::string_view, 5> exchanges = {"betfair_ex_eu", "betfair_ex_uk", "betfair_ex_au",
                                                           "matchbook", "smarkets"};
    for (std::string_view e : exchanges)
        if (key == e) return 5;
    return key.find("_ex_") != std::string_view::npos ? 5 : 0;
}

double NetOdds(double price, double percent) {
    if (percent <= 0) return price;
    const double net = 1 + (price - 1) * (1 - percent / 100);
    // The tolerance only absorbs the binary error of the sum: 2.10 less 5 % is 2.045, which
    // doubles compute as 2.04499999..., and must not round down to 2.044.
    return std::floor(net * 1000 + 1e-6) / 1000;
}

}  // namespace scanner
