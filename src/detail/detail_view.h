// What the detail panel needs of the window, and nothing more: its fields by role, a notice box
// and the record of the selected row. The window side implements it; tests hand in a fake.
#pragma once

#include <string_view>

#include "text/text.h"

enum class DetailField {
    Profit,
    MatchTime,
    LeagueA,
    LeagueB,
    OddsA,  // side A's odds as listed; the calculator compares against them
    OddsB,
    HandicapA,
    HandicapB,
    TeamsA,
    TeamsB,
    BookmakerA,  // the navigation button's caption
    BookmakerB,
    Sport,       // a group box's caption
    CalcOddsA,   // the calculator's own odds box
    CalcOddsB,
};

struct DetailView {
    // The hidden record of the selected row; the empty text when no row is selected.
    virtual Text SelectedRecord() = 0;
    // The field's current text, as the user sees it.
    virtual Text Read(DetailField field) = 0;
    virtual void Write(DetailField field, std::string_view text) = 0;
    // A notice box; returns once the user has closed it.
    virtual void ShowNotice(const Text& text, const Text& title) = 0;

protected:
    ~DetailView() = default;
};
