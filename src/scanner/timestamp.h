// Times as odds providers write them, and as the feed shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scanner/snapshot.h"

namespace scanner {

// "2026-12-12T20:45:00Z", with optional fractions and a "+hh:mm" offset in place of the Z.
std::optional<Millis> ParseTimestamp(std::string_view text);

Millis ToMillis(TimePoint t);

// The match start in the given offset as "DD号HH:MM" (GBK).
std::string MatchTimeText(Millis start, int tzOffsetMinutes);

// "N秒" under a minute, then "M分N秒", then "H时M分" (GBK).
std::string DwellText(Millis dwell);

}  // namespace scanner
