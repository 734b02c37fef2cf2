// The Windows half of the scanner's end-to-end tests: the real program, pointed at a running
// scanner. Prints each mismatch; exit status 0 when everything matched.
//   e2e_window BASE
//     the scanner reads the fixed snapshots: after one refresh the rows and, after a real click
//     on the top row, the detail panel must show exactly the opportunities they hold.
//   e2e_window BASE --bet-slip ADDRESS
//     the scanner reads the odds simulator's API, whose first match holds a standing
//     opportunity at Bet365: once rows come, a real click on the top row and then on side A's
//     button must start the browser (the tests' stand-in) with side A's bet-slip ADDRESS.
// BASE is the scanner's base address, e.g. http://127.0.0.1:8080
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/program.h"
#include "detail/bookmaker_navigation.h"
#include "fake_browser_log.h"
#include "support/gui_input.h"
#include "win/gbk.h"

using namespace main_window;

namespace {

int failures = 0;
DetailState g_state;  // what the program keeps of the clicked row

std::string Utf8(const Text& gbk) {
    const std::wstring wide = WideFromGbk(gbk);
    std::string out(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

void Expect(const std::string& what, const Text& seen, const Text& expected) {
    if (seen == expected) return;
    ++failures;
    std::printf("MISMATCH %s: saw \"%s\", expected \"%s\"\n", what.c_str(), Utf8(seen).c_str(), Utf8(expected).c_str());
}

template <class Condition>
bool WaitFor(Condition done, DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(20);
    }
    return true;
}

HWND FindOwnMainWindow() {
    HWND found = nullptr;
    EnumWindows([](HWND h, LPARAM p) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        wchar_t title[32] = {};
        GetWindowTextW(h, title, 32);
        if (owner == GetCurrentProcessId() && std::wstring(title) == Title && IsWindowVisible(h)) {
            *reinterpret_cast<HWND*>(p) = h;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND ControlOf(HWND main, int id) {
    struct Search { int id; HWND found; } search{id, nullptr};
    EnumChildWindows(main, [](HWND h, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetDlgCtrlID(h) == s->id) {
            s->found = h;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Text TextOf(HWND h) {
    wchar_t buf[1024] = {};
    GetWindowTextW(h, buf, 1024);
    return GbkFromWide(buf);
}

Text Cell(HWND list, int row, int column) {
    wchar_t buf[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return GbkFromWide(buf);
}

// What the fixed snapshots must give, best profit on top. The dwell time moves: not compared.
struct Row {
    const char* cells[6];  // profit, odds 1, odds 2, handicap 1, handicap 2, teams
};
const Row kRows[] = {
    {{"6.0465", "2.40", "1.90", "主胜", "客胜", "Oakham Wolves - Foxley Wolves"}},
    {{"3.7349", "2.10", "2.05", "主 -0.25", "客 +0.25", "Arsenal - Chelsea"}},
    {{"2.2561", "1.95", "2.15", "大 215.5", "小 215.5", "Ashdale Hawks - Redcliff Hawks"}},
};

void Drive(HWND main) {
    HWND list = ControlOf(main, List1);
    // A refresh now rather than at the first timer tick.
    PostMessageW(main, WM_TIMER, MainWindow::RefreshTimerId, 0);
    const int want = static_cast<int>(std::size(kRows));
    if (!WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == want; }, 20000)) {
        ++failures;
        std::printf("MISMATCH rows: %d, expected %d\n", static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), want);
        return;
    }
    for (int r = 0; r < want; ++r) {
        for (int c = 0; c < 6; ++c) {
            Expect("row " + std::to_string(r) + " cell " + std::to_string(c), Cell(list, r, c), kRows[r].cells[c]);
        }
        const Text dwell = Cell(list, r, 6);
        if (dwell.size() < 3 || dwell.substr(dwell.size() - 2) != "秒") Expect("row " + std::to_string(r) + " dwell", dwell, "N秒");
    }

    // A real click on the top row fills the detail panel, fetches the link map and runs the
    // calculator, whose odds boxes are written last.
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
    POINT point{rect.left + 60, (rect.top + rect.bottom) / 2};
    ClientToScreen(list, &point);
    gui::BringToFront(main);
    gui::ClickAt(point);
    HWND oddsB = ControlOf(main, Edit4);
    if (!WaitFor([&] { return TextOf(oddsB) == "1.90"; }, 20000)) {
        Expect("calculator's odds B after the click", TextOf(oddsB), "1.90");
        return;
    }
    const std::pair<int, const char*> panel[] = {
        {Label1, "6.04%"}, {Label2, "01号19:30"}, {Label3, "NHL"}, {Label4, "NHL"},
        {Label6, "2.40"}, {Label7, "1.90"}, {Label9, "主胜"}, {Label10, "客胜"},
        {Edit2, "Oakham Wolves - Foxley Wolves"}, {Edit3, "Oakham Wolves v Foxley Wolves"},
        {Button2, "188赌注"}, {Button3, "Newbb"}, {Group3, "冰球   独赢"}, {Edit1, "2.40"},
    };
    for (const auto& [id, text] : panel) Expect("control " + std::to_string(id), TextOf(ControlOf(main, id)), text);
    Expect("first link", g_state.FirstLinkUrl, "https://www.188bet.example/e2e-hockey");
    Expect("second link", g_state.SecondLinkUrl, "http://www.nb88.com");
    Expect("handicap note 1", g_state.HandicapNote1, "主队获胜");
    Expect("handicap note 2", g_state.HandicapNote2, "客队获胜");
}

void ClickRow(HWND main, HWND list, int row) {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    POINT point{rect.left + 60, (rect.top + rect.bottom) / 2};
    ClientToScreen(list, &point);
    gui::BringToFront(main);
    gui::ClickAt(point);
}

void DriveBetSlip(HWND main, const std::string& expectedSlip, const testing_support::FakeBrowser& browser) {
    HWND list = ControlOf(main, List1);
    // The scanner has a row once it has polled the standing match's sport, which its budget
    // spaces out: refresh every two seconds until the top row is an opportunity, not the record
    // that says there is none.
    ULONGLONG nextRefresh = 0;
    const bool filled = WaitFor([&] {
        if (GetTickCount64() >= nextRefresh) {
            PostMessageW(main, WM_TIMER, MainWindow::RefreshTimerId, 0);
            nextRefresh = GetTickCount64() + 2000;
        }
        return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0 && !Cell(list, 0, 0).empty();
    }, 60000);
    if (!filled) {
        Expect("top row's profit", Cell(list, 0, 0), "(a profit)");
        Expect("top row's teams", Cell(list, 0, 5), "(an opportunity)");
        return;
    }
    // Handicap rows name the side: side A is the home side of the handicap line.
    const Text handicapA = Cell(list, 0, 3);
    if (handicapA.rfind("主 ", 0) != 0) Expect("top row's handicap 1", handicapA, "主 ...");
    if (Cell(list, 0, 5).find(" - ") == Text::npos) Expect("top row's teams", Cell(list, 0, 5), "HOME - AWAY");

    ClickRow(main, list, 0);
    HWND buttonA = ControlOf(main, Button2);
    if (!WaitFor([&] { return TextOf(buttonA) == "Bet365" && !TextOf(ControlOf(main, Edit4)).empty(); }, 20000)) {
        Expect("side A's bookmaker after the click", TextOf(buttonA), "Bet365");
        return;
    }
    Expect("side A's link as the panel resolved it", g_state.FirstLinkUrl, expectedSlip);
    gui::ClickControl(buttonA);
    const std::vector<std::string> start = browser.WaitForStart();
    const std::string started = start.size() == 3 ? start[2] : "(" + std::to_string(start.size()) + " fields)";
    if (started != expectedSlip) {
        ++failures;
        std::printf("MISMATCH the browser's argument: saw \"%s\", expected \"%s\"\n", started.c_str(),
                    expectedSlip.c_str());
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const Services services{Endpoints(GbkFromWide(argv[1])), {}, nullptr};
    const bool betSlip = argc == 4 && std::wstring(argv[2]) == L"--bet-slip";
    const std::string expectedSlip = betSlip ? testing_support::Utf8(argv[3]) : "";
    // The stand-in browser, as if dropped on the window before it opened.
    std::optional<testing_support::FakeBrowser> browser;
    if (betSlip) {
        browser.emplace(L"corvanta e2e browser");
        if (!browser->copied()) {
            std::printf("FAIL: the stand-in browser could not be copied\n");
            return 1;
        }
        StoreBrowserPath(g_state, {browser->exe()});
    }
    std::thread driver([&] {
        HWND main = nullptr;
        if (!WaitFor([&] { return (main = FindOwnMainWindow()) != nullptr; }, 30000)) {
            ++failures;
            std::printf("MISMATCH: no main window\n");
            return;
        }
        if (betSlip) DriveBetSlip(main, expectedSlip, *browser);
        else Drive(main);
        PostMessageW(main, WM_CLOSE, 0, 0);
    });
    const int status = RunProgram(GetModuleHandleW(nullptr), SW_SHOWNORMAL, services, g_state);
    driver.join();
    std::printf("%s: %d mismatches, program status %d\n", failures == 0 ? "PASS" : "FAIL", failures, status);
    std::fflush(stdout);
    return failures == 0 && status == 0 ? 0 : 1;
}
