// The detail panel: what a click on a row of the opportunity list shows and resolves.
#pragma once

#include <functional>
#include <optional>

#include "detail/detail_state.h"
#include "detail/detail_view.h"
#include "text/text.h"

// Below this, an odds value raises the low-odds warning; the tolerance keeps 1.7 itself quiet.
inline constexpr double LowOddsThreshold = 1.7;
inline constexpr double LowOddsTolerance = 0.0000001;
bool IsLowOdds(double odds);

// Fills the panel from the selected row's record (the empty record when no row is selected),
// warns about low odds, resolves both bookmaker links in the link map fetchLinkMap gives (called
// once per fill: the server moves bookmaker pages around) and hands both odds to the calculator,
// which runCalculator then runs. Returns once the fetch has ended and the warning is closed.
// When fetchLinkMap gives nothing (the window is going while it waits), the fill stops there.
void FillDetailPanel(DetailView& view, DetailState& state,
                     const std::function<std::optional<Text>()>& fetchLinkMap,
                     const std::function<void()>& runCalculator);

// The stored handicap note of a side in a notice box.
void ShowHandicapNote(DetailView& view, const DetailState& state, Side side);
