/*
 * Gives the calculator, detail panel and help features their views onto MainWindow: each role is
 * turned into one of the window's numbered controls, and every read or write goes to that
 * control's text through the window. Roles of different features can meet on one control: the
 * detail panel's OddsA and the calculator's ListedOddsA are both Label6, and CalcOddsA and the
 * calculator's OddsA are both Edit1, so what the panel writes there is exactly what the calculator
 * reads. Notices and the always-on-top switch are passed straight to the window.
 */
#include "app/window_views.h"

#include "app/main_window.h"

using namespace main_window;

namespace {

// The switch covers every CalcBox, so a role added to the enum without a case here falls through
// to NoControl.
ControlId ControlOf(CalcBox box) {
    switch (box) {
    case CalcBox::OddsA: return Edit1;
    case CalcBox::StakeA: return Edit5;
    case CalcBox::OddsB: return Edit4;
    case CalcBox::RebateA: return Edit8;
    case CalcBox::RebateB: return Edit7;
    case CalcBox::StakeB: return Edit6;
    case CalcBox::ResultA: return Label12;
    case CalcBox::ResultB: return Label11;
    case CalcBox::ListedOddsA: return Label6;
    case CalcBox::ListedOddsB: return Label7;
    }
    return NoControl;  // not reached: every box is listed above
}

ControlId ControlOf(DetailField field) {
    switch (field) {
    case DetailField::Profit: return Label1;
    case DetailField::MatchTime: return Label2;
    case DetailField::LeagueA: return Label3;
    case DetailField::LeagueB: return Label4;
    case DetailField::OddsA: return Label6;
    case DetailField::OddsB: return Label7;
    case DetailField::HandicapA: return Label9;
    case DetailField::HandicapB: return Label10;
    case DetailField::TeamsA: return Edit2;
    case DetailField::TeamsB: return Edit3;
    case DetailField::BookmakerA: return Button2;
    case DetailField::BookmakerB: return Button3;
    case DetailField::Sport: return Group3;
    case DetailField::CalcOddsA: return Edit1;
    case DetailField::CalcOddsB: return Edit4;
    }
    return NoControl;  // not reached: every field is listed above
}

}  // namespace

Text WindowCalculatorBoxes::Read(CalcBox box) { return window_.ControlText(ControlOf(box)); }

void WindowCalculatorBoxes::Write(CalcBox box, std::string_view text) {
    window_.SetControlText(ControlOf(box), Text(text));
}

// The record is the text in RecordColumn of the list's selected row.
Text WindowDetailView::SelectedRecord() {
    // Row -1 reads as the empty record.
    return window_.List().GetCell(window_.List().SelectedIndex(), RecordColumn);
}

Text WindowDetailView::Read(DetailField field) { return window_.ControlText(ControlOf(field)); }

void WindowDetailView::Write(DetailField field, std::string_view text) {
    window_.SetControlText(ControlOf(field), Text(text));
}

void WindowDetailView::ShowNotice(const Text& text, const Text& title) { window_.ShowNotice(text, title); }

void WindowHelpView::SetAlwaysOnTop(bool on) { window_.SetAlwaysOnTop(on); }

void WindowHelpView::ShowNoticeFrom(const std::function<std::optional<Text>()>& makeText,
                                    const Text& title) {
    window_.ShowNoticeFrom(makeText, title);
}
