// The program's main window: the detail panel, the bookmaker filter, the opportunity list and
// the calculator, under one help menu.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "app/main_window_layout.h"
#include "app/services.h"
#include "app/window_views.h"
#include "detail/detail_state.h"
#include "feed/list_view.h"
#include "feed/refresh.h"
#include "text/text.h"
#include "win/messages.h"
#include "win/top_level_window.h"

class MainWindow : public win::TopLevelWindow {
public:
    static constexpr UINT_PTR RefreshTimerId = 1;  // 时钟1
    static constexpr UINT RefreshPeriodMs = 6000;
    // Posted by a refresh worker when the complete new rows wait to be swapped in (no payload).
    static constexpr UINT WM_FEED_ROWS_READY = win::WM_FIRST_OWN_MESSAGE;

    // state holds what the detail panel keeps; it must outlive the window.
    MainWindow(Services services, DetailState& state);

    // Creates the window, its controls and menu, runs the window-created steps and shows it.
    bool Create(HINSTANCE instance, int showCommand = SW_SHOWNORMAL);

    HWND Control(main_window::ControlId id) const { return controls_.Get(id); }
    Text ControlText(main_window::ControlId id) const;
    void SetControlText(main_window::ControlId id, const Text& text);
    OpportunityList& List() { return list_; }
    FeedRefresh& Refresh() { return refresh_; }

    // Keeps the window above every window that is not itself always on top; changes nothing
    // else (no activation, no move).
    void SetAlwaysOnTop(bool on);
    // Every message box of the program goes through here: the window steps out of the
    // always-on-top layer so the task-modal box can stand in front of it.
    void ShowNotice(const Text& text, const Text& title);
    // The same, with a text that is only worked out once the window is out of that layer (a
    // fetch); no box, and the window left out of the layer, when makeText gives nothing.
    void ShowNoticeFrom(const std::function<std::optional<Text>()>& makeText, const Text& title);

    // "+" and "-": window and list taller by designPixels, the calculator moved down as much.
    void GrowBy(int designPixels);

private:
    LRESULT HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnControlsCreated() override;
    void OnDpiChanged(int dpi) override;
    void OnCommand(int id, int code, HWND from);
    void OnMenu(int id);
    LRESULT OnMeasureItem(MEASUREITEMSTRUCT& item);
    void RunWindowCreatedSteps();
    void OnFilterClicked();
    void FillDetail();
    // Fetches url off the window thread; the window paints and answers meanwhile but takes no
    // input. Nothing when the window went, or the program is to end, before the answer came.
    std::optional<Text> FetchWhileWaiting(std::string url);
    void Compute();
    void Flip();

    Services services_;
    DetailState& state_;
    WindowCalculatorBoxes calculatorBoxes_{*this};
    WindowDetailView detailView_{*this};
    WindowHelpView helpView_{*this};
    OpportunityList list_;
    FeedRefresh refresh_;  // after list_: no rows are handed to a list that has gone
};
