// MainWindow as the window system shows it: every control, the window's frame and place, the
// keys, the buttons, the menu and the notice box, driven with real input; what each button,
// label and menu item does is checked by what the user then sees (or the shell is asked).
#include "app/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "help/guide_window.h"
#include "scripted_server.h"
#include "shell_drag.h"
#include "support/gui_query.h"
#include "support/gui_input.h"
#include "support/gui_message_box.h"
#include "support/gui_pump.h"
#include "support/recording_shell.h"
#include "support/row_texts.h"
#include "win/dpi.h"
#include "win/gbk.h"

using namespace main_window;

namespace {

// What the window asked the shell: the verb ("(null)" for the default action), the file, the
// parameters.
testing_support::RecordingShell g_recorded;
// Each recorded call becomes verb|file|parameters, so a test can compare whole calls as strings.
std::vector<std::wstring> Asked() {
    std::vector<std::wstring> asked;
    for (const auto& call : g_recorded.Calls()) asked.push_back(call.verb + L"|" + call.file + L"|" + call.parameters);
    return asked;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }
// Formats as "left,top widthxheight" for failure messages.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}

bool IsTopmost(HWND h) { return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

class MainWindowTest : public ::testing::Test {
protected:
    // Runs once per suite. It loads the standard and list-view common controls and initialises
    // OLE, which AcceptFileDrops needs on this thread.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));  // the window takes file drops
    }
    static void TearDownTestSuite() { OleUninitialize(); }
    void SetUp() override {
        g_recorded.Clear();
        // Every request gets status 200 with the body x|y; the 盘口说明 item later shows that body as
        // two lines.
        ASSERT_TRUE(server.Listening());
        window = Open();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        // A guide window left open by a test is destroyed, and pending messages are pumped, so the
        // next test starts without it.
        if (GuideWindow* guide = OpenGuideWindow()) DestroyWindow(guide->Handle());
        gui::PumpPending();
    }

    // The DPI functions default to the system's; FollowsTheDpi passes functions that answer 144.
    std::unique_ptr<MainWindow> Open(win::DpiFunctions dpi = win::DpiFunctions::OfSystem()) {
        auto opened = std::make_unique<MainWindow>(
            Services{Endpoints{server.Url("")}, g_recorded.Launcher(), nullptr, dpi}, state);
        if (!opened->Create(GetModuleHandleW(nullptr))) return nullptr;
        gui::PumpPending();
        return opened;
    }

    HWND Main() { return window->Handle(); }
    HWND Ctl(ControlId id) { return window->Control(id); }
    std::vector<RECT> AllRects() {
        std::vector<RECT> rects;
        for (const auto& row : window->ControlTable().Rows()) rects.push_back(gui::RectInParent(Ctl(ControlId(row.id))));
        return rects;
    }
    // Every link map, handicap note and feed the window asks for.
    testing_support::ScriptedServer server{{testing_support::Http(200, "x|y")}};
    DetailState state;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, EveryControlSitsInItsParentWithItsText) {
    const auto rows = window->ControlTable().Rows();
    // The window's table has 48 rows, and every row-driven check below walks all of them.
    EXPECT_EQ(rows.size(), 48u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HWND h = Ctl(ControlId(row.id));
        ASSERT_TRUE(h);
        // A row with parent 0 belongs to the window; any other parent names the control, such as a
        // group box, that holds it.
        EXPECT_EQ(GetParent(h), row.parent ? Ctl(ControlId(row.parent)) : Main());
        const RECT expected{row.x, row.y, row.x + row.width, row.y + row.height};
        const RECT actual = gui::RectInParent(h);
        // The expected rect is the table's numbers unscaled, which holds when the system DPI is
        // 96.
        EXPECT_TRUE(SameRect(actual, expected)) << Show(actual) << " instead of " << Show(expected);
        EXPECT_EQ(window->ControlText(ControlId(row.id)), Text(row.text));
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_TRUE(IsWindowEnabled(h));
    }
    EXPECT_EQ(window->ControlText(Label4), "B站联赛名称");
}

TEST_F(MainWindowTest, OverlappingControlsStackSoTheActiveOneIsOnTop) {
    const struct {
        ControlId parent;  // NoControl: the window
        POINT at;          // in the parent's client area
        ControlId expected;
    } cases[] = {
        {Group6, {44, 30}, Edit8},   // the edit box over the end of 标签20
        {Group6, {44, 70}, Edit7},   // and over 标签19
        {NoControl, {480, 80}, Label7},   // labels over a group box's area
        {NoControl, {565, 38}, Label9},
        {NoControl, {565, 57}, Label8},
        {NoControl, {565, 79}, Label10},
        {NoControl, {157, 119}, Radio3},  // the radio buttons overlap each other
    };
    for (const auto& c : cases) {
        const HWND parent = c.parent ? Ctl(c.parent) : Main();
        // CWP_SKIPINVISIBLE returns the topmost visible child at the point, so the expected
        // control must lie above the others in the Z order.
        EXPECT_EQ(ChildWindowFromPointEx(parent, c.at, CWP_SKIPINVISIBLE), Ctl(c.expected))
            << window->ControlTable().Row(c.expected)->name;
    }
}

TEST_F(MainWindowTest, FontsAreTheGivenOnesAndTheDefaultGuiFontElsewhere) {
    // The window's default GUI font: 8-point SimSun.
    LOGFONTW gui{};
    // -11 is 8 points at 96 DPI: 8 × 96 / 72 = 10.67, rounded to 11, and negative to mean a
    // character height.
    gui.lfHeight = -11;
    gui.lfWeight = FW_NORMAL;
    gui.lfCharSet = GB2312_CHARSET;
    wcscpy(gui.lfFaceName, L"SimSun");
    struct FontCase {
        ControlId id;
        const wchar_t* face;  // null: the default face
        int height;           // 0: the default height
        int weight;
        int charset;
    };
    const FontCase given[] = {
        {Label1, L"Arial Black", -19, 900, ANSI_CHARSET},
        {Label2, L"新宋体", -12, 700, GB2312_CHARSET},
        {Label6, nullptr, 0, 700, GB2312_CHARSET},
        {Label7, nullptr, 0, 700, GB2312_CHARSET},
        {Label9, nullptr, 0, 700, GB2312_CHARSET},
        {Label10, nullptr, 0, 700, GB2312_CHARSET},
        {Edit8, nullptr, -12, 700, GB2312_CHARSET},
        {Edit1, nullptr, -12, 700, GB2312_CHARSET},
        {Edit5, nullptr, -12, 700, GB2312_CHARSET},
        {Edit7, nullptr, -12, 700, GB2312_CHARSET},
        {Edit4, nullptr, -12, 700, GB2312_CHARSET},
        {Edit6, nullptr, -12, 700, GB2312_CHARSET},
        {Label12, L"微软雅黑", -12, 700, GB2312_CHARSET},
        {Label11, L"微软雅黑", -12, 700, GB2312_CHARSET},
        {List1, L"宋体", -12, 400, GB2312_CHARSET},
    };
    for (const auto& row : window->ControlTable().Rows()) {
        SCOPED_TRACE(row.name);
        // A row not listed in given expects the GUI font in full. A listed row replaces that
        // expectation, yet its null face or zero height still falls back to the GUI font's.
        FontCase expected{ControlId(row.id), nullptr, 0, static_cast<int>(gui.lfWeight), gui.lfCharSet};
        for (const auto& g : given)
            if (g.id == row.id) expected = g;
        const LOGFONTW actual = gui::FontOf(Ctl(ControlId(row.id)));
        EXPECT_EQ(std::wstring(actual.lfFaceName), std::wstring(expected.face ? expected.face : gui.lfFaceName));
        EXPECT_EQ(actual.lfHeight, expected.height ? expected.height : gui.lfHeight);
        EXPECT_EQ(actual.lfWeight, expected.weight);
        EXPECT_EQ(actual.lfCharSet, expected.charset);
    }
}

TEST_F(MainWindowTest, LabelsAreColouredSingleLinesAlignedAsDesigned) {
    const COLORREF red = RGB(255, 0, 0), grey = RGB(128, 128, 128), blue = RGB(0, 0, 255), black = 0;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct ColorCase {
        ControlId id;
        COLORREF text;
        COLORREF back;
        bool centred;
    };
    const ColorCase cases[] = {
        {Label1, red, face, true},      {Label2, RGB(96, 96, 96), face, true},
        {Label3, grey, face, false},    {Label4, grey, face, false},
        {Label6, red, face, true},      {Label5, grey, face, true},
        {Label7, red, face, true},      {Label9, blue, face, true},
        {Label8, grey, face, true},     {Label10, blue, face, true},
        {Label20, black, face, false},  {Label18, black, face, false},
        {Label16, black, face, false},  {Label14, black, face, false},
        {Label12, red, face, false},    {Label19, black, face, false},
        {Label17, black, face, false},  {Label15, black, face, false},
        {Label13, black, face, false},  {Label11, red, face, false},
        {Edit6, black, RGB(255, 255, 255), false},  // read-only, yet black on white
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(window->ControlTable().Row(c.id)->name);
        // Asked of the real parent, so a label inside a group box tests the forwarding too.
        const gui::StaticColors colors = gui::AskStaticColors(Ctl(c.id));
        EXPECT_EQ(colors.text, c.text);
        EXPECT_EQ(colors.back, c.back);
        // Edit6 is an edit box, not a static, so the static style checks below do not apply to it.
        if (c.id == Edit6) continue;
        const auto style = GetWindowLongW(Ctl(c.id), GWL_STYLE);
        EXPECT_TRUE(style & SS_CENTERIMAGE);
        // Centred labels use SS_CENTER; the others use SS_LEFTNOWORDWRAP, a single line clipped
        // instead of wrapped.
        EXPECT_EQ(style & SS_TYPEMASK, c.centred ? SS_CENTER : SS_LEFTNOWORDWRAP);
    }
    int labels = 0;
    for (const auto& row : window->ControlTable().Rows()) labels += row.kind == win::ControlKind::Label;
    EXPECT_EQ(labels, 20);
}

TEST_F(MainWindowTest, FixedFrameCentredOnTheScreenAndTopmost) {
    wchar_t title[32] = {};
    GetWindowTextW(Main(), title, 32);
    EXPECT_STREQ(title, L"Corvanta");
    const auto style = GetWindowLongW(Main(), GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
    const auto ex = GetWindowLongW(Main(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(ex & WS_EX_APPWINDOW);  // a taskbar button
    EXPECT_FALSE(ex & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetWindow(Main(), GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(Main()));

    const RECT outer = gui::OuterRect(Main());
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(outer.right - outer.left, 625);
    EXPECT_EQ(outer.bottom - outer.top, 438);
    // The quotient is truncated. On a 1024×768 screen, (1024 − 625) / 2 = 199.5 gives 199 and (768
    // − 438) / 2 = 165, which the next check pins down.
    EXPECT_EQ(outer.left, (screenW - 625) / 2);
    EXPECT_EQ(outer.top, (screenH - 438) / 2);
    if (screenW == 1024 && screenH == 768) {
        EXPECT_EQ(outer.left, 199);
        EXPECT_EQ(outer.top, 165);
    }
}

TEST_F(MainWindowTest, WindowCreatedStepsRan) {
    // First step: the window takes a browser dropped from the shell.
    POINT spot{540, 120};  // no control here, so a press does nothing
    ClientToScreen(Main(), &spot);
    // The point is both the start and the end of the drag; DROPEFFECT_COPY shows that the target
    // chose to copy.
    EXPECT_EQ(testing_support::DragFilesTo(spot, spot, {L"C:\\b\\browser.exe"}), DROPEFFECT_COPY);
    EXPECT_EQ(state.BrowserPath, L"C:\\b\\browser.exe");
    // KillTimer succeeds only for a timer that exists, so it proves the timer was set and also
    // stops it for the rest of the test.
    EXPECT_TRUE(KillTimer(Main(), MainWindow::RefreshTimerId)) << "the refresh timer was not set";
    const HWND header = reinterpret_cast<HWND>(SendMessageW(Ctl(List1), LVM_GETHEADER, 0, 0));
    // The list's header holds its eight columns.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 8);
    EXPECT_EQ(window->List().RowCount(), 0);
}

TEST_F(MainWindowTest, EscClosesWhateverHasTheFocus) {
    const ControlId focused[] = {NoControl, Edit2, Edit3, Edit5, Edit6, Button4, List1, Radio1};
    for (ControlId id : focused) {
        // Each Esc destroys the window, so every case after the first opens a new one.
        if (!window) window = Open();
        ASSERT_TRUE(window);
        SCOPED_TRACE(id == NoControl ? "the window" : window->ControlTable().Row(id)->name);
        gui::BringToFront(Main());
        SetFocus(id == NoControl ? Main() : Ctl(id));
        const HWND handle = Main();
        gui::PressKey(VK_ESCAPE);
        // The window must be gone, not merely hidden: Esc posts WM_CLOSE to the root whichever
        // child has the focus.
        EXPECT_TRUE(gui::PumpUntil([&] { return !IsWindow(handle); }));
        window.reset();
    }
}

TEST_F(MainWindowTest, PlusGrowsWindowAndListAndMovesTheCalculatorMinusUndoesIt) {
    const RECT outerBefore = gui::OuterRect(Main());
    const std::vector<RECT> before = AllRects();
    const auto rows = window->ControlTable().Rows();

    gui::ClickControl(Ctl(Button5));
    ASSERT_TRUE(gui::PumpUntil([&] { return gui::OuterRect(Main()).bottom != outerBefore.bottom; }));
    RECT outer = gui::OuterRect(Main());
    // Button5 adds 60 pixels of height and leaves the width and the top-left corner unchanged.
    EXPECT_EQ(outer.bottom - outer.top, outerBefore.bottom - outerBefore.top + 60);
    EXPECT_EQ(outer.right - outer.left, outerBefore.right - outerBefore.left);
    EXPECT_EQ(outer.left, outerBefore.left);
    EXPECT_EQ(outer.top, outerBefore.top);
    const std::vector<RECT> grown = AllRects();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        RECT expected = before[i];
        // Only List1 grows and Group6 moves down by the same 60 pixels; every other control keeps
        // its rect.
        if (rows[i].id == List1) expected.bottom += 60;
        if (rows[i].id == Group6) OffsetRect(&expected, 0, 60);
        EXPECT_TRUE(SameRect(grown[i], expected)) << Show(grown[i]) << " instead of " << Show(expected);
    }

    gui::ClickControl(Ctl(Button6));
    ASSERT_TRUE(gui::PumpUntil([&] { return gui::OuterRect(Main()).bottom == outerBefore.bottom; }));
    // Button6 must restore the exact frame rect and, below, the rect of every control.
    EXPECT_TRUE(SameRect(gui::OuterRect(Main()), outerBefore));
    const std::vector<RECT> back = AllRects();
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(SameRect(back[i], before[i])) << rows[i].name << ": " << Show(back[i]);
}

TEST_F(MainWindowTest, NoticeBoxStepsOutOfTheTopmostLayerWhileShown) {
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        {"当前某赔率低于0.7，现金网不建议跟进，信用网随意", "提醒"},
        {"", "盘口说明"},  // an empty text gives an empty box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Both flags are read inside the callback while the box is up. They start true, so a
        // callback that never runs fails the checks.
        bool topmostWhileShown = true, enabledWhileShown = true;
        const auto box = gui::WatchMessageBox(
            [&] { window->ShowNotice(c.text, c.title); },
            [&] {
                topmostWhileShown = IsTopmost(Main());
                enabledWhileShown = IsWindowEnabled(Main());
            });
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, WideFromGbk(c.text));
        EXPECT_EQ(box->title, WideFromGbk(c.title));
        EXPECT_EQ(box->buttons, 1);
        EXPECT_FALSE(box->hasIcon);
        EXPECT_FALSE(topmostWhileShown);
        EXPECT_FALSE(enabledWhileShown) << "the box must be task-modal";
        // Once the box is closed, the window is topmost and enabled again.
        EXPECT_TRUE(IsTopmost(Main()));
        EXPECT_TRUE(IsWindowEnabled(Main()));
    }
}

TEST_F(MainWindowTest, HelpMenuHasItsFourItemsWiredInOrder) {
    const HMENU bar = GetMenu(Main());
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    wchar_t caption[64] = {};
    GetMenuStringW(bar, 0, caption, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(caption), WideFromGbk("说明帮助"));
    const HMENU help = GetSubMenu(bar, 0);
    ASSERT_TRUE(help);
    const char* const captions[] = {"支持网站", "盘口说明", "视频教程", "软件更新"};
    ASSERT_EQ(GetMenuItemCount(help), 4);
    gui::MessageBoxWatcher notices;
    const auto choose = [&](int i) {
        SCOPED_TRACE(captions[i]);
        GetMenuStringW(help, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(caption), WideFromGbk(captions[i]));  // no shortcut text either
        EXPECT_EQ(GetMenuState(help, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP), 0u);
        // Sent as WM_COMMAND with the item's ID, as choosing the item would, instead of opening
        // the menu with the mouse.
        SendMessageW(Main(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(help, i), 0), 0);
        gui::PumpPending();
    };

    // 支持网站: the guide opens, the main window leaves the top layer.
    choose(0);
    ASSERT_NE(OpenGuideWindow(), nullptr);
    EXPECT_FALSE(IsTopmost(Main()));
    DestroyWindow(OpenGuideWindow()->Handle());

    // 盘口说明: the server's notes in a box, after which the window is back on top.
    choose(1);
    // Exactly one box, which the item raised after fetching the notes from the server.
    const auto seen = notices.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, WideFromGbk("盘口说明"));
    // The body x|y is shown as x and y on two lines joined by CR LF.
    EXPECT_EQ(seen[0].text, L"x\r\ny");
    EXPECT_TRUE(IsTopmost(Main()));

    // 视频教程: nothing at all.
    const RECT outer = gui::OuterRect(Main());
    // The request count is taken before the choice, so the check can show that the item sends
    // none.
    const size_t requests = server.Requests().size();
    choose(2);
    EXPECT_TRUE(SameRect(gui::OuterRect(Main()), outer));
    EXPECT_TRUE(IsTopmost(Main()));
    EXPECT_EQ(OpenGuideWindow(), nullptr);
    EXPECT_EQ(notices.Seen().size(), 1u);
    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_TRUE(Asked().empty());

    // 软件更新: the server's home page through the shell.
    choose(3);
    // The verb is open, the file is the server's root address, and there are no parameters.
    EXPECT_EQ(Asked(), std::vector<std::wstring>{L"open|" + WideFromGbk(server.Url("/")) + L"|(null)"});
}

TEST_F(MainWindowTest, ButtonsAndHandicapLabelsDoWhatTheyShow) {
    gui::MessageBoxWatcher notices;
    const auto click = [&](ControlId id, const std::function<bool()>& done) {
        gui::ClickControl(Ctl(id));
        return gui::PumpUntil(done);
    };

    // 按钮4 computes from the boxes as they stand: no odds yet, so side B stakes nothing.
    ASSERT_TRUE(click(Button4, [&] { return window->ControlText(Label12) != "等待计算"; }));
    EXPECT_EQ(window->ControlText(Edit6), "0");
    EXPECT_EQ(window->ControlText(Label12), "-2000");

    // 按钮1 swaps odds that match the listed ones, then computes.
    window->SetControlText(Label6, "2.00");
    window->SetControlText(Label7, "1.90");
    window->SetControlText(Edit1, "2.00");
    window->SetControlText(Edit4, "1.90");
    // PumpUntil waits until the swap shows in Edit1; Edit4 and the computed Edit6 are checked
    // after it.
    ASSERT_TRUE(click(Button1, [&] { return window->ControlText(Edit1) == "1.90"; }));
    EXPECT_EQ(window->ControlText(Edit4), "2.00");
    EXPECT_EQ(window->ControlText(Edit6), "1900");

    // 按钮2 with no browser dropped: the notice that says how to drop one.
    ASSERT_TRUE(click(Button2, [&] { return notices.Seen().size() == 1; }));
    EXPECT_EQ(notices.Seen()[0].text, WideFromGbk("请鼠标拖动，常用浏览器图标到本软件上"));
    EXPECT_EQ(notices.Seen()[0].title, WideFromGbk("说明"));

    // With one: each button starts it on its own side's address.
    state.BrowserPath = L"C:\\b\\browser.exe";
    state.FirstLinkUrl = "http://a.example/1";
    state.SecondLinkUrl = "http://b.example/2";
    // Each click is one shell call, so the count reaching 1 and then 2 shows that each button
    // asked exactly once.
    ASSERT_TRUE(click(Button2, [&] { return Asked().size() == 1; }));
    ASSERT_TRUE(click(Button3, [&] { return Asked().size() == 2; }));
    // The default action on the browser file, with the side's address passed quoted as its only
    // parameter.
    EXPECT_EQ(Asked(), (std::vector<std::wstring>{L"(null)|C:\\b\\browser.exe|\"http://a.example/1\"",
                                                  L"(null)|C:\\b\\browser.exe|\"http://b.example/2\""}));

    // The handicap labels act on the press, before the button is released: one box per press.
    state.HandicapNote1 = "主队让0.25球";
    state.HandicapNote2 = "客队受让0.25球";
    const struct {
        ControlId id;
        const char* note;
    } labels[] = {{Label9, "主队让0.25球"}, {Label10, "客队受让0.25球"}};
    for (const auto& l : labels) {
        notices.Clear();
        // The button stays down until ReleaseMouse, so a box seen before the release shows that
        // the label acts on the press.
        gui::PressControl(Ctl(l.id));
        const bool pressed = gui::PumpUntil([&] { return !notices.Seen().empty(); });
        // Released even when no box came, so the held button does not disturb later input.
        gui::ReleaseMouse();
        gui::PumpPending();
        ASSERT_TRUE(pressed) << l.note;
        ASSERT_EQ(notices.Seen().size(), 1u) << "one press, one box";
        EXPECT_EQ(notices.Seen()[0].text, WideFromGbk(l.note));
        EXPECT_EQ(notices.Seen()[0].title, WideFromGbk("盘口说明"));
    }
}

TEST_F(MainWindowTest, RadioButtonsFormOneGroupStartingAtShowAll) {
    const ControlId radios[] = {Radio1, Radio2, Radio3, Radio4, Radio5, Radio6, Radio7};
    // Radio1 carries WS_GROUP, so it begins the group that the other radios belong to.
    EXPECT_TRUE(GetWindowLongW(Ctl(Radio1), GWL_STYLE) & WS_GROUP);
    auto checked = [&] {
        std::vector<ControlId> on;
        for (ControlId r : radios)
            if (SendMessageW(Ctl(r), BM_GETCHECK, 0, 0) == BST_CHECKED) on.push_back(r);
        return on;
    };
    EXPECT_EQ(checked(), std::vector<ControlId>{Radio1});
    // The run ends on Radio1, so a click back to the first radio must also clear the others.
    for (ControlId target : {Radio3, Radio7, Radio1}) {
        gui::ClickControl(Ctl(target));
        EXPECT_TRUE(gui::PumpUntil([&] { return checked() == std::vector<ControlId>{target}; }))
            << window->ControlTable().Row(target)->name;
    }
}

TEST_F(MainWindowTest, EditBoxesAreUnlimitedSingleLinesAndOnlyEdit6IsReadOnly) {
    for (const auto& row : window->ControlTable().Rows()) {
        if (row.kind != win::ControlKind::Edit) continue;
        SCOPED_TRACE(row.name);
        const auto style = GetWindowLongW(Ctl(ControlId(row.id)), GWL_STYLE);
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        EXPECT_FALSE(style & ES_MULTILINE);
        EXPECT_EQ((style & ES_READONLY) != 0, row.id == Edit6);
        // The reported limit must be at least 0x7FFFFFFE characters, far above an edit box's
        // default.
        EXPECT_GE(static_cast<unsigned long>(SendMessageW(Ctl(ControlId(row.id)), EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEul);
    }
    // Well past the 32K characters of an edit box's default limit, read back whole.
    Text longText;
    while (longText.size() < 80000) longText += "赔率1:1.95=";
    window->SetControlText(Edit5, longText);
    EXPECT_EQ(window->ControlText(Edit5), longText);
}

TEST_F(MainWindowTest, ListRowsAreTwentyPixelsAndAClickFillsThePanelFromTheNewSelection) {
    std::vector<FeedRow> rows;
    for (size_t i = 0; i < 3; ++i) {
        const std::string profit = std::to_string(i + 1) + "." + std::to_string(i + 1);
        CellTexts cells;
        cells[0] = profit;
        // The record column carries the profit and both odds. A click on the third row, whose
        // profit is 3.3, should show 3.3% in Label1 and the first odds, 2, in Edit1.
        cells[RecordColumn] = "利润:" + profit + "=赔率1:2=赔率2:2=";
        rows.push_back(RowOfTexts(cells));
    }
    window->List().ReplaceRows(std::move(rows));
    gui::PumpPending();
    RECT row{};
    // LVIR_BOUNDS goes into left before the call, because LVM_GETITEMRECT reads there which rect
    // to return.
    row.left = LVIR_BOUNDS;
    SendMessageW(Ctl(List1), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    EXPECT_EQ(row.bottom - row.top, 20);

    // x = 60 lands in the first column of the third row, vertically at its middle.
    gui::ClickClientPoint(Ctl(List1), {60, (row.top + row.bottom) / 2});
    ASSERT_TRUE(gui::PumpUntil([&] { return window->ControlText(Label1) == "3.3%"; }));
    EXPECT_EQ(window->ControlText(Edit1), "2");
    EXPECT_EQ(server.Requests().size(), 1u);  // the link map, once
}

TEST_F(MainWindowTest, FollowsTheDpi) {
    const int dpi = 144;
    // MulDiv rounds to the nearest integer; at 144 DPI, 438 becomes 657 and 20 becomes 30.
    auto scaled = [&](int v) { return MulDiv(v, dpi, 96); };
    auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        const RECT outer = gui::OuterRect(Main());
        EXPECT_EQ(outer.right - outer.left, scaled(625));
        EXPECT_EQ(outer.bottom - outer.top, scaled(438));
        for (const auto& row : window->ControlTable().Rows()) {
            // Each coordinate is scaled on its own, so right is scaled(x) + scaled(width) rather
            // than scaled(x + width), which can differ by a pixel after rounding.
            const RECT expected{scaled(row.x), scaled(row.y), scaled(row.x) + scaled(row.width),
                                scaled(row.y) + scaled(row.height)};
            const RECT actual = gui::RectInParent(Ctl(ControlId(row.id)));
            EXPECT_TRUE(SameRect(actual, expected)) << row.name << ": " << Show(actual);
        }
        EXPECT_EQ(gui::FontOf(Ctl(List1)).lfHeight, -scaled(12));
        EXPECT_EQ(gui::FontOf(Ctl(Label1)).lfHeight, -scaled(19));
        EXPECT_EQ(SendMessageW(Ctl(List1), LVM_GETCOLUMNWIDTH, 5, 0), scaled(200));
        // Two empty rows, only to measure the row height at this DPI.
        window->List().ReplaceRows(std::vector<FeedRow>(2));
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(Ctl(List1), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
        EXPECT_EQ(row.bottom - row.top, scaled(20));
    };

    // Moved to a monitor of another DPI.
    const RECT at96 = gui::OuterRect(Main());
    // The suggested rect keeps the top-left corner and takes the scaled size; it is sent directly
    // instead of moving the window to another monitor.
    RECT suggested{at96.left, at96.top, at96.left + scaled(625), at96.top + scaled(438)};
    // The new DPI goes in both words of wParam; the handler reads the low one.
    SendMessageW(Main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    gui::PumpPending();
    check("after WM_DPICHANGED");

    // Opened on it.
    window.reset();
    // Both functions answer 144, so the window is created at that DPI from the start.
    window = Open({[](HWND) -> UINT { return 144; }, []() -> UINT { return 144; }});
    ASSERT_TRUE(window);
    check("created at 144 DPI");
    // It still fits the screen, so it is still centred.
    const RECT outer = gui::OuterRect(Main());
    // Centred at the scaled size, which holds while the screen is large enough for the window to
    // fit its work area.
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - scaled(625)) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - scaled(438)) / 2);
}

}  // namespace
