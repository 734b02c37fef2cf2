/*
 * Fills the detail panel from the list's selected row and keeps in DetailState what the navigation
 * and note buttons need later. The steps run in a fixed order: the record is stored, the labels
 * written, the low-odds check made on the labels, the link map fetched, both addresses resolved,
 * and the calculator's odds boxes set from the labels before the calculator runs. When the fetch
 * gives nothing, the steps after it are skipped, so the second link, the handicap notes and the
 * calculator keep what the previous selection left.
 */
#include "detail/detail_panel.h"

#include <utility>

#include "feed/record.h"

namespace {

// The text says 0.7 although the threshold is 1.7; both are what users have always seen.
constexpr char LowOddsText[] = "当前某赔率低于0.7，现金网不建议跟进，信用网随意";
constexpr char LowOddsTitle[] = "提醒";
constexpr char HandicapNoteTitle[] = "盘口说明";

}  // namespace

// Odds at the threshold, or under it by no more than LowOddsTolerance, are not low, so a value
// that rounds just under the threshold raises no warning.
bool IsLowOdds(double odds) { return odds - LowOddsThreshold < -LowOddsTolerance; }

void FillDetailPanel(DetailView& view, DetailState& state,
                     const std::function<std::optional<Text>()>& fetchLinkMap,
                     const std::function<void()>& runCalculator) {
    using F = DetailField;
    state.SelectedRecord = view.SelectedRecord();
    const Text& record = state.SelectedRecord;
    const auto value = [&record](std::string_view key) { return FieldValue(record, key); };

    // Only the first four characters of the profit are kept before the percent sign; with LeftText
    // taking them from the left, "2.3456" shows as "2.34%".
    view.Write(F::Profit, ConcatText({LeftText(value(keys::Profit), 4), "%"}));
    view.Write(F::MatchTime, MatchTime(record));
    view.Write(F::LeagueA, value(keys::League1));
    view.Write(F::LeagueB, value(keys::League2));
    view.Write(F::OddsA, value(keys::Odds1));
    view.Write(F::OddsB, value(keys::Odds2));

    // The labels are read back, as the calculator reads them: one warning at most.
    if (IsLowOdds(ToNumber(view.Read(F::OddsA))) || IsLowOdds(ToNumber(view.Read(F::OddsB))))
        view.ShowNotice(LowOddsText, LowOddsTitle);

    view.Write(F::HandicapA, value(keys::Handicap1));
    view.Write(F::HandicapB, value(keys::Handicap2));
    view.Write(F::TeamsA, value(keys::Teams1));
    view.Write(F::TeamsB, value(keys::Teams2));
    view.Write(F::BookmakerA, value(keys::Bookmaker1));
    view.Write(F::BookmakerB, value(keys::Bookmaker2));
    view.Write(F::Sport, ConcatText({value(keys::Sport), "   ", value(keys::SportDetail)}));

    // The first link's name is stored before the fetch, so it is replaced even when the fetch ends
    // the fill early, while FirstLinkUrl still holds the previous address.
    state.FirstLinkName = value(keys::FirstLink);
    std::optional<Text> linkMap = fetchLinkMap();
    if (!linkMap) return;  // the window is going: nothing is left to fill
    state.LinkMapText = std::move(*linkMap);
    state.FirstLinkUrl = LinkAddress(state.LinkMapText, state.FirstLinkName);
    state.SecondLinkName = value(keys::SecondLink);
    state.SecondLinkUrl = LinkAddress(state.LinkMapText, state.SecondLinkName);

    state.HandicapNote1 = value(keys::HandicapNote1);
    state.HandicapNote2 = value(keys::HandicapNote2);

    // The calculator's odds boxes are copied from the odds labels rather than from the record, so
    // they start from the same text the user sees, and runCalculator then computes from it.
    view.Write(F::CalcOddsA, view.Read(F::OddsA));
    view.Write(F::CalcOddsB, view.Read(F::OddsB));
    runCalculator();
}

// Side A shows the first handicap note and side B the second, as the last completed fill stored
// them.
void ShowHandicapNote(DetailView& view, const DetailState& state, Side side) {
    view.ShowNotice(side == Side::A ? state.HandicapNote1 : state.HandicapNote2, HandicapNoteTitle);
}
