/*
 * Top-level window that holds the feed list, the detail panel and the profit calculator, and
 * routes every message to them. Create builds the frame with its help menu; OnControlsCreated then
 * hands the list control to list_ and the window handle to refresh_; the created steps then start
 * the refresh timer and set up the columns. Timer ticks go to refresh_, which announces new rows
 * with WM_FEED_ROWS_READY, and the rows are applied on the window's thread. A list notification
 * can refill the detail panel. That refill fetches the link map through FetchWhileWaiting, which
 * blocks input while the fetch runs.
 */
#include "app/main_window.h"

#include <commctrl.h>

#include <utility>

#include "calc/calculator.h"
#include "detail/bookmaker_navigation.h"
#include "detail/detail_panel.h"
#include "help/help_menu.h"
#include "net/fetch_text.h"
#include "win/dpi.h"
#include "win/gbk.h"
#include "win/handles.h"
#include "win/modal_wait.h"
#include "win/window_text.h"

using namespace main_window;

namespace {

// The window starts topmost; ShowNoticeFrom drops topmost around each notice. controls is left
// empty here and filled by Create from Controls().
constexpr win::TopLevelFrame Frame{
    .className = L"CorvantaMainWindow",
    .title = Title,
    .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
    .exStyle = WS_EX_TOPMOST | WS_EX_APPWINDOW,
    .outerWidth = OuterWidth,
    .outerHeight = OuterHeight,
    .controls = {},
};

// If appending the popup fails, both menus are destroyed. Once the append succeeds the popup
// belongs to the bar, so only the bar is released to the caller. On failure the caller gets
// nullptr.
HMENU BuildMenu() {
    win::UniqueMenu bar(CreateMenu());
    HMENU popup = CreatePopupMenu();
    if (!bar || !popup) {
        if (popup) DestroyMenu(popup);
        return nullptr;
    }
    for (const MenuItem& item : HelpMenuItems())
        AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.id), WideFromGbk(item.caption).c_str());
    if (!AppendMenuW(bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                     WideFromGbk(HelpMenuCaption).c_str())) {
        DestroyMenu(popup);
        return nullptr;
    }
    return bar.release();
}

}  // namespace

// refresh_ reads services_ after the move, which needs services_ declared before refresh_ in the
// class.
MainWindow::MainWindow(Services services, DetailState& state)
    : TopLevelWindow(services.dpi), services_(std::move(services)), state_(state),
      refresh_(services_.endpoints, services_.refreshProbe) {}

bool MainWindow::Create(HINSTANCE instance, int showCommand) {
    win::TopLevelFrame frame = Frame;
    frame.controls = Controls();
    // On failure nothing else runs: no timer and no columns.
    if (!CreateTopLevel(instance, frame, BuildMenu())) return false;
    RunWindowCreatedSteps();
    Show(showCommand);
    return true;
}

void MainWindow::RunWindowCreatedSteps() {
    // Each step runs whether or not the one before it succeeded.
    ArmBrowserDrop(Handle(), state_);
    // Each tick arrives as WM_TIMER and reaches refresh_.OnTick only under this id.
    SetTimer(Handle(), RefreshTimerId, RefreshPeriodMs, nullptr);
    list_.ApplyRowHeight();
    list_.AddColumns();
}

Text MainWindow::ControlText(ControlId id) const {
    const HWND h = Control(id);
    return h ? win::GetText(h) : Text{};
}

void MainWindow::SetControlText(ControlId id, const Text& text) {
    if (const HWND h = Control(id)) win::SetText(h, text);
}

void MainWindow::SetAlwaysOnTop(bool on) {
    SetWindowPos(Handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::ShowNotice(const Text& text, const Text& title) {
    ShowNoticeFrom([&text] { return std::optional<Text>(text); }, title);
}

// makeText runs after topmost is dropped, so a wait inside it happens with the window not topmost.
// An empty result returns without restoring topmost.
void MainWindow::ShowNoticeFrom(const std::function<std::optional<Text>()>& makeText, const Text& title) {
    SetAlwaysOnTop(false);
    const std::optional<Text> text = makeText();
    if (!text) return;
    // No owner and task-modal: every window of the program is disabled while it is shown.
    MessageBoxW(nullptr, WideFromGbk(*text).c_str(), WideFromGbk(title).c_str(), MB_OK | MB_TASKMODAL);
    SetAlwaysOnTop(true);
}

void MainWindow::GrowBy(int designPixels) {
    RECT outer{};
    GetWindowRect(Handle(), &outer);
    // The outer height changes by designPixels scaled to the current DPI. The list grows and the
    // calculator group moves down by the same design amount; a negative value reverses both.
    SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left,
                 outer.bottom - outer.top + win::Scale(designPixels, controls_.Dpi()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT list = controls_.DesignRect(List1);
    list.bottom += designPixels;
    controls_.Move(List1, list);
    RECT calculator = controls_.DesignRect(Group6);
    OffsetRect(&calculator, 0, designPixels);
    controls_.Move(Group6, calculator);
}

LRESULT MainWindow::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        // The detail panel is refilled only when list_.OnNotify returns true.
        if (list_.OnNotify(*reinterpret_cast<const NMHDR*>(lParam))) FillDetail();
        return 0;
    case WM_MEASUREITEM:
        return OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_TIMER:
        if (wParam == RefreshTimerId) refresh_.OnTick();
        return 0;
    // This is the message refresh_ was given in OnControlsCreated. The ready rows are put into the
    // list here, on the window's thread.
    case WM_FEED_ROWS_READY:
        refresh_.ApplyReadyRows(list_);
        return 0;
    case WM_DESTROY:
        // A worker still fetching must not post to a window that is going.
        refresh_.WindowGone();
        return Default(message, wParam, lParam);
    case WM_ENDSESSION:
        // The session is ending: leave the message loop now, even from within a wait.
        if (wParam) PostQuitMessage(0);
        return 0;
    case win::WM_LABEL_PRESSED:
        // Label9 shows side A's handicap note and Label10 side B's; other labels do nothing.
        if (wParam == Label9) ShowHandicapNote(detailView_, state_, Side::A);
        else if (wParam == Label10) ShowHandicapNote(detailView_, state_, Side::B);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

bool MainWindow::OnControlsCreated() {
    list_.Attach(Control(List1), controls_.Dpi());
    refresh_.Attach(Handle(), WM_FEED_ROWS_READY);
    return true;
}

void MainWindow::OnCommand(int id, int code, HWND from) {
    // A command without a control handle comes from the menu.
    if (!from) {
        OnMenu(id);
        return;
    }
    if (controls_.OnCommand(id, code)) {
        // controls_ sees control commands first; the radio range check relies on Radio1 to Radio7
        // having consecutive ids.
        if (id >= Radio1 && id <= Radio7) OnFilterClicked();
        return;
    }
    // Only button clicks remain after that.
    if (code != BN_CLICKED) return;
    switch (id) {
    case Button5: GrowBy(ResizeStep); break;
    case Button6: GrowBy(-ResizeStep); break;
    case Button4: Compute(); break;
    case Button1: Flip(); break;
    case Button2: OpenBookmakerPage(detailView_, state_, Side::A, services_.shell); break;
    case Button3: OpenBookmakerPage(detailView_, state_, Side::B, services_.shell); break;
    }
}

void MainWindow::OnMenu(int id) {
    switch (id) {
    case MenuGuide:
        ShowSiteGuide(helpView_, reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(Handle(), GWLP_HINSTANCE)),
                      services_.shell, services_.dpi);
        break;
    case MenuHandicapNotes:
        // The fetch is passed as a callable, so ShowHandicapNotes decides when it runs.
        ShowHandicapNotes(helpView_, [this] { return FetchWhileWaiting(services_.endpoints.HandicapNotes()); });
        break;
    case MenuVideo: break;  // the video tutorial entry does nothing
    case MenuUpdate: OpenUpdatePage(services_.endpoints, services_.shell); break;
    }
}

void MainWindow::FillDetail() {
    FillDetailPanel(
        detailView_, state_, [this] { return FetchWhileWaiting(services_.endpoints.LinkMap()); },
        [this] { Compute(); });
}

std::optional<Text> MainWindow::FetchWhileWaiting(std::string url) {
    // The worker gets its own copies: it may outlive the window when the wait is abandoned.
    return win::RunWithoutInput<Text>(
        Handle(), [url = std::move(url), limits = services_.endpoints.limits] { return FetchText(url, limits); });
}

void MainWindow::Compute() { ComputeProfit(calculatorBoxes_); }
void MainWindow::Flip() { FlipOdds(calculatorBoxes_); }

// The next refresh filters by the button checked now; the rows shown stay until then.
void MainWindow::OnFilterClicked() {
    // The index is 0-based from Radio1, e.g. Radio3 gives filter 2. If several buttons were
    // checked, the last one would win.
    for (int id = Radio1; id <= Radio7; ++id)
        if (SendMessageW(Control(static_cast<ControlId>(id)), BM_GETCHECK, 0, 0) == BST_CHECKED)
            refresh_.SetFilter(id - Radio1);
}

LRESULT MainWindow::OnMeasureItem(MEASUREITEMSTRUCT& item) {
    // Only the List1 list view gets the measured row height; any other item returns FALSE.
    if (item.CtlType == ODT_LISTVIEW && item.CtlID == static_cast<UINT>(List1)) {
        item.itemHeight = static_cast<UINT>(list_.MeasuredRowHeight());
        return TRUE;
    }
    return FALSE;
}

// Only list_ is told of the new DPI here.
void MainWindow::OnDpiChanged(int dpi) { list_.SetDpi(dpi); }
