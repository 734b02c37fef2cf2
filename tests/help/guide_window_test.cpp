// GuideWindow: its layout, its links, its keys, and a process that outlives MainWindow.
#include "help/guide_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/main_window.h"
#include "support/gui_input.h"
#include "support/recording_shell.h"
#include "win/gbk.h"
#include "win/window.h"
#include "win/window_text.h"

namespace {

using namespace guide_window;

// Drains every queued message, checks done, then sleeps 5 ms, until the deadline. With a null done
// it pumps for the whole timeout. It returns nothing, so callers check the condition again
// themselves. done is a plain function pointer, so only captureless lambdas fit.
void PumpUntil(bool (*done)(), int timeoutMs = 5000) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    MSG msg;
    do {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win::TranslateAndDispatch(msg);
        if (done && done()) return;
        Sleep(5);
    } while (GetTickCount64() < deadline);
}
// Handles whatever is queued for 50 ms.
void Pump() { PumpUntil(nullptr, 50); }

// What the windows asked the shell to open.
testing_support::RecordingShell g_shell;
// The count of shell opens recorded since the last Clear.
std::size_t Opens() { return g_shell.Calls().size(); }
// Empty when nothing was opened yet.
std::wstring LastOpened() { return g_shell.Calls().empty() ? L"" : g_shell.Calls().back().file; }


// Screen coordinates, as GetWindowRect gives, which is what SendMouseAt is given.
POINT CentreOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class GuideWindowTest : public testing::Test {
protected:
    void SetUp() override {
        g_shell.Clear();
        // Clears the recorded opens first, so each test counts only its own.
        guide_ = ShowGuideWindow(GetModuleHandleW(nullptr), g_shell.Launcher(), {});
        ASSERT_NE(guide_, nullptr);
        Pump();
    }
    void TearDown() override {
        // OpenGuideWindow may return null when the test already closed the guide, and then nothing
        // is destroyed.
        if (GuideWindow* open = OpenGuideWindow()) DestroyWindow(open->Handle());
        Pump();
    }
    GuideWindow* guide_ = nullptr;
};

TEST_F(GuideWindowTest, WindowProperties) {
    const HWND h = guide_->Handle();
    wchar_t title[64] = {};
    GetWindowTextW(h, title, 64);
    EXPECT_STREQ(title, L"以下站点本金安全有保证");
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 569);
    EXPECT_EQ(r.bottom - r.top, 696);
    // The window is centred on the screen using integer division. On a 1024-pixel-wide screen, the
    // left edge is (1024 - 569) / 2 = 227.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 569) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 696) / 2);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(h, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
}

// A parent of 0 means the guide window itself. Other labels are children of a group box, and their
// places are relative to it.
TEST_F(GuideWindowTest, EveryControlAtItsPlaceWithItsText) {
    struct Expected {
        int id;
        int parent;
        int x, y, w, h;
    };
    const Expected expected[] = {
        {Group1, 0, 16, 16, 528, 144},   {Label1, Group1, 8, 22, 512, 112}, {Label3, Group1, 370, 117, 142, 16},
        {Group2, 0, 16, 184, 528, 144},  {Label2, Group2, 8, 22, 512, 112}, {Label4, 0, 384, 296, 142, 16},
        {Group3, 0, 15, 353, 528, 87},   {Label6, Group3, 8, 22, 512, 49},  {Label5, 0, 322, 376, 218, 16},
        {Label7, 0, 365, 403, 171, 16},  {Group4, 0, 14, 460, 528, 87},     {Label10, Group4, 8, 22, 512, 49},
        {Label9, 0, 326, 523, 207, 16},  {Group5, 0, 15, 560, 528, 87},     {Label12, Group5, 8, 22, 512, 49},
        {Label8, 0, 389, 618, 139, 16},
    };
    // The control table must hold exactly these sixteen controls and no others.
    EXPECT_EQ(guide_->ControlTable().Rows().size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const HWND control = guide_->Control(static_cast<ControlId>(e.id));
        ASSERT_NE(control, nullptr);
        const HWND parent = e.parent ? guide_->Control(static_cast<ControlId>(e.parent)) : guide_->Handle();
        EXPECT_EQ(GetParent(control), parent);
        RECT r{};
        GetWindowRect(control, &r);
        // Converts both corners of the screen rectangle into the parent's client coordinates.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, e.x);
        EXPECT_EQ(r.top, e.y);
        EXPECT_EQ(r.right - r.left, e.w);
        EXPECT_EQ(r.bottom - r.top, e.h);
        EXPECT_TRUE(IsWindowVisible(control));
        EXPECT_TRUE(IsWindowEnabled(control));
    }
    EXPECT_EQ(win::GetText(guide_->Control(Group4)), "NEWBB平台介绍");
    EXPECT_EQ(win::GetText(guide_->Control(Label1)),
              "资金安全 ★★★★★\r\n\r\nBET365是英国老牌公司,比赛全，盘口全，全球最大足球公司，至今没有听说过资金出现问题。"
              "\r\n\r\n优点：盘口多，比赛全，资金安全，利润机会多。\r\n\r\n缺点：出款时间48小时，新号容易被封账号。"
              "封号也出款.老账号没问题。\r\n\r\n注意：不可以满额投注，如最高4132，投入4000即可。");
    EXPECT_EQ(win::GetText(guide_->Control(Label10)),
              "资金安全 ★★★★\r\n\r\nNEWBB平台一般直营网都还可以，网站多，有奔驰，赌王，E世博等，需要自行分辨");
    EXPECT_EQ(win::GetText(guide_->Control(Label12)), "资金安全 ★★★★★\r\n\r\n老牌信用和现金网，资金安全");
    // Description labels wrap at word boundaries, from the top.
    for (const ControlId id : {Label1, Label2, Label6, Label10, Label12}) {
        // SS_LEFT without SS_CENTERIMAGE gives word wrapping with the text starting at the top.
        const LONG_PTR style = GetWindowLongPtrW(guide_->Control(id), GWL_STYLE);
        EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT) << id;
        EXPECT_FALSE(style & SS_CENTERIMAGE) << id;
    }
}

// id is the label. prefix is how its text must start. opens is the exact address handed to the
// shell.
struct Link {
    ControlId id;
    const char* prefix;
    const wchar_t* opens;
};
const Link kLinks[] = {
    {Label3, "http", L"https://www.bet365.com"},
    {Label4, "http", L"https://www.dafabet.com/go/?ref=corvanta"},
    {Label5, "金宝博：http", L"https://www.188bet.com/zh-cn/"},
    {Label7, "万博：www.", L"http://www.manbetx.com/sports/"},
    {Label9, "NEWBB平台例：http", L"http://www.nb88.com:8080/sports/"},
    {Label8, "http", L"https://www.sbobet.com/zh-cn/betting.aspx"},
};

TEST_F(GuideWindowTest, LinksAreBlueUnderlinedTwelvePixelLabelsWithAHandCursor) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.id);
        const HWND label = guide_->Control(link.id);
        // rfind from position 0 returning 0 is a starts-with test.
        EXPECT_EQ(win::GetText(label).rfind(link.prefix, 0), 0u) << win::GetText(label);
        const LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
        // Link labels stay on one line, centred vertically.
        EXPECT_EQ(style & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
        EXPECT_TRUE(style & SS_CENTERIMAGE);

        // A marker colour is set first. The parent's WM_CTLCOLORSTATIC answer must replace it with
        // pure blue.
        SetTextColor(dc, RGB(1, 2, 3));
        SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));

        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof font, &font);
        // A negative lfHeight gives the character height, here 12 pixels.
        EXPECT_EQ(font.lfHeight, -12);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        EXPECT_TRUE(font.lfUnderline);

        gui::SendMouseAt(MOUSEEVENTF_MOVE, CentreOf(label));
        // PumpUntil takes a plain function pointer, so the lambda reaches the cursor through a
        // static instead of a capture.
        static HCURSOR hand;
        hand = LoadCursorW(nullptr, IDC_HAND);
        PumpUntil([] { return GetCursor() == hand; });
        EXPECT_EQ(GetCursor(), hand);
    }
    // Off the links the cursor is the window's own arrow again.
    gui::SendMouseAt(MOUSEEVENTF_MOVE, CentreOf(guide_->Control(Label2)));
    static HCURSOR arrow;
    arrow = LoadCursorW(nullptr, IDC_ARROW);
    PumpUntil([] { return GetCursor() == arrow; });
    EXPECT_EQ(GetCursor(), arrow);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// Each link must open on the button press, exactly once. Releasing the button must open nothing
// more.
TEST_F(GuideWindowTest, EachLinkOpensItsAddressOnThePress) {
    for (const Link& link : kLinks) {
        SCOPED_TRACE(link.id);
        g_shell.Clear();
        const POINT at = CentreOf(guide_->Control(link.id));
        gui::SendMouseAt(MOUSEEVENTF_MOVE, at);
        gui::SendMouseAt(MOUSEEVENTF_LEFTDOWN, at);
        PumpUntil([] { return Opens() > 0; });
        // Opened before the button goes up.
        EXPECT_EQ(Opens(), 1u);
        EXPECT_EQ(LastOpened(), link.opens);
        gui::SendMouseAt(MOUSEEVENTF_LEFTUP, at);
        Pump();
        EXPECT_EQ(Opens(), 1u);
    }
    // The referral address is not the one written on the label.
    EXPECT_NE(WideFromGbk(win::GetText(guide_->Control(Label4))), kLinks[1].opens);
}

TEST_F(GuideWindowTest, EscClosesOnlyTheGuide) {
    DetailState state;
    // Empty Services and a killed refresh timer keep the main window from fetching during the
    // test.
    MainWindow main(Services{}, state);
    ASSERT_TRUE(main.Create(GetModuleHandleW(nullptr)));
    KillTimer(main.Handle(), MainWindow::RefreshTimerId);
    // Called again so the guide is brought back in front of the new main window. The next assert
    // checks that it is guide_ that ends up in the foreground.
    ShowGuideWindow(GetModuleHandleW(nullptr), g_shell.Launcher(), {});  // in front again
    Pump();
    ASSERT_EQ(GetForegroundWindow(), guide_->Handle());
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // The key goes as real input to whichever window has the foreground.
    SendInput(2, keys, sizeof keys[0]);
    PumpUntil([] { return OpenGuideWindow() == nullptr; });
    EXPECT_EQ(OpenGuideWindow(), nullptr);
    EXPECT_TRUE(IsWindow(main.Handle()));
    // Only the main window is still alive.
    EXPECT_EQ(win::Window::LiveTopLevelWindows(), 1);
}

// At 144 DPI the window is taller than the 768-pixel test screen (the system cuts it to the
// screen's height and its frame): it opens with its caption at the top of the work area, still
// centred across, so it can be grabbed and moved.
TEST(GuideWindowAt144Dpi, OpensWithItsCaptionOnTheWorkArea) {
    // Both the per-window and the system DPI report 144, which is 1.5 times the 96 design DPI.
    const win::DpiFunctions at144{[](HWND) -> UINT { return 144; }, []() -> UINT { return 144; }};
    GuideWindow* guide = ShowGuideWindow(GetModuleHandleW(nullptr), g_shell.Launcher(), at144);
    ASSERT_NE(guide, nullptr);
    Pump();
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // At 1.5 times, 696 becomes 1044, so the test needs a work area shorter than that to see the
    // window cut.
    ASSERT_LT(work.bottom - work.top, 1044) << "the screen is tall enough for the window to fit";
    RECT r{};
    GetWindowRect(guide->Handle(), &r);
    // 569 × 1.5 = 853.5, which gives 854 pixels.
    EXPECT_EQ(r.right - r.left, 854);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 854) / 2);
    // The caption answers a press as the place to drag the window by.
    const POINT caption{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    // The point lies halfway down the caption bar, below the top frame.
    EXPECT_EQ(SendMessageW(guide->Handle(), WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    DestroyWindow(guide->Handle());
    Pump();
}

// The guide host runs the program's own start-up and opens GuideWindow from the menu.
TEST(GuideWindowProcess, OutlivesMainWindowThenEndsWithStatusZero) {
    // A path beginning with '/' gets "Z:" in front, and every '/' becomes '\' before it is handed
    // to CreateProcessW.
    std::string exe = GUIDE_HOST_EXE;
    if (!exe.empty() && exe.front() == '/') exe = "Z:" + exe;
    for (char& c : exe) {
        if (c == '/') c = '\\';
    }
    // Quoted so that a path with spaces stays one argument.
    std::wstring commandLine = L"\"" + WideFromGbk(exe) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the writable buffer from data().
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    // Polls for up to 20 s, 20 ms per round, for a top-level window of className owned by the
    // child process. It returns null if none appears in time.
    const auto find = [&](const wchar_t* className) {
        const ULONGLONG deadline = GetTickCount64() + 20000;
        while (GetTickCount64() < deadline) {
            for (HWND h = FindWindowExW(nullptr, nullptr, className, nullptr); h;
                 h = FindWindowExW(nullptr, h, className, nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(h, &pid);
                if (pid == process.dwProcessId) return h;
            }
            Sleep(20);
        }
        return HWND{};
    };
    const HWND main = find(L"CorvantaMainWindow");
    const HWND guide = find(L"CorvantaGuideWindow");
    EXPECT_NE(main, nullptr);
    EXPECT_NE(guide, nullptr);

    if (main) PostMessageW(main, WM_CLOSE, 0, 0);
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (main && IsWindow(main) && GetTickCount64() < deadline) Sleep(20);
    EXPECT_FALSE(IsWindow(main));
    // With MainWindow gone the process keeps running for the guide.
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindow(guide));

    if (guide) PostMessageW(guide, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0;
    // A process that did not end is killed with status 99, so none is left running.
    if (!ended) TerminateProcess(process.hProcess, 99);
    EXPECT_TRUE(ended);
    // Preset to 99, so a failed GetExitCodeProcess still fails the check.
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
