// What a scanner keeps across a restart, as text: when each standing opportunity was first seen,
// and the link names it still holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scanner/link_names.h"

namespace scanner {

struct SavedState {
    Millis saved = 0;
    std::vector<std::pair<std::string, Millis>> dwell;     // opportunity key, first seen
    std::vector<std::pair<std::string, HeldName>> names;  // link key, its name
};

std::string StateText(const SavedState& state);

// The state back from StateText's text; nothing, with the reason, when the text is not whole
// (cut short, changed, or not a state at all).
std::optional<SavedState> ParseStateText(std::string_view text, std::string& why);

}  // namespace scanner
