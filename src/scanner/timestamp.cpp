/*
 * Turns provider timestamps into milliseconds since the Unix epoch, and milliseconds back into the
 * feed's GBK day-and-clock and dwell texts. ParseTimestamp checks a fixed layout field by field
 * with Digits, then counts whole days with DaysFromCivil. MatchTimeText goes the other way through
 * CivilFromSeconds, which yields only the day of the month, hour and minute the feed shows. Both
 * day counts work in 400-year eras of 146097 days, so they also hold before 1970.
 */
#include "scanner/timestamp.h"

#include <cstdio>

#include "scanner/vocabulary.h"

namespace scanner {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts 29 February last, so the leap day needs no special case.
    // Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    unsigned day, hour, minute;
};

Civil CivilFromSeconds(std::int64_t s) {
    std::int64_t days = s / 86400;
    std::int64_t rest = s % 86400;
    // Division truncates toward zero, so a negative time is moved down a day to keep rest in
    // 0..86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    return {doy - (153 * mp + 2) / 5 + 1, static_cast<unsigned>(rest / 3600),
            static_cast<unsigned>(rest % 3600 / 60)};
}

bool Digits(std::string_view t, std::size_t at, std::size_t n, unsigned& out) {
    if (at + n > t.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        out = out * 10 + static_cast<unsigned>(t[i] - '0');
    }
    return true;
}

}  // namespace

std::optional<Millis> ParseTimestamp(std::string_view t) {
    unsigned y, mo, d, h, mi, s;
    if (!Digits(t, 0, 4, y) || t.size() < 19 || t[4] != '-' || !Digits(t, 5, 2, mo) || t[7] != '-' ||
        !Digits(t, 8, 2, d) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') ||
        !Digits(t, 11, 2, h) || t[13] != ':' || !Digits(t, 14, 2, mi) || t[16] != ':' ||
        !Digits(t, 17, 2, s))
        return std::nullopt;
    // A second of 60 is accepted, and days are checked against 31, not against the month's length.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t i = 19;
    Millis fraction = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        Millis scale = 100;
        const std::size_t start = i;
        // Each digit adds at a tenth of the previous scale, and scale reaches 0 after the third,
        // so ".5" gives 500 and ".123456" gives 123.
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            fraction += (t[i] - '0') * scale;
            scale /= 10;
        }
        if (i == start) return std::nullopt;
    }
    std::int64_t offsetMinutes = 0;
    if (i < t.size() && (t[i] == 'Z' || t[i] == 'z')) {
        ++i;
    } else if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        unsigned oh, om;
        if (!Digits(t, i + 1, 2, oh) || i + 3 >= t.size() || t[i + 3] != ':' || !Digits(t, i + 4, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // Local time minus the offset is UTC: "20:45+02:00" gives 120 minutes, subtracted in the
        // sum below.
        offsetMinutes = (t[i] == '+' ? 1 : -1) * static_cast<std::int64_t>(oh * 60 + om);
        i += 6;
    } else {
        return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    const std::int64_t seconds = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offsetMinutes * 60;
    return seconds * 1000 + fraction;
}

Millis ToMillis(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string MatchTimeText(Millis start, int tzOffsetMinutes) {
    // Floors like CivilFromSeconds does, so -1500 ms is second -2, not -1.
    std::int64_t seconds = start / 1000 - (start % 1000 < 0 ? 1 : 0);
    const Civil c = CivilFromSeconds(seconds + std::int64_t{tzOffsetMinutes} * 60);
    char day[8], clock[8];
    std::snprintf(day, sizeof day, "%02u", c.day);
    std::snprintf(clock, sizeof clock, "%02u:%02u", c.hour, c.minute);
    return std::string(day) + Words().day + clock;
}

std::string DwellText(Millis dwell) {
    // At most two units are shown: 125 s gives 2 minutes 5 seconds, 3725 s gives 1 hour 2 minutes
    // with the seconds dropped, and a negative dwell shows as 0 seconds.
    const std::int64_t s = dwell < 0 ? 0 : dwell / 1000;
    const Vocabulary& w = Words();
    if (s < 60) return std::to_string(s) + w.second;
    if (s < 3600) return std::to_string(s / 60) + w.minute + std::to_string(s % 60) + w.second;
    return std::to_string(s / 3600) + w.hour + std::to_string(s % 3600 / 60) + w.minute;
}

}  // namespace scanner
