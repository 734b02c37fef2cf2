// The help menu's items, chosen on a real MainWindow.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "help/guide_window.h"
#include "scripted_server.h"
#include "support/gui_hang_watch.h"
#include "support/gui_message_box.h"
#include "support/recording_shell.h"
#include "win/gbk.h"
#include "win/window.h"

namespace {

using testing_support::Http;
using testing_support::ScriptedServer;

// Drains only the messages already queued for this thread and returns once the queue is empty,
// without waiting, so anything a handler posted has run before the next check.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win::TranslateAndDispatch(msg);
}

// What the windows asked the shell to open.
testing_support::RecordingShell g_shell;
std::size_t Opens() { return g_shell.Calls().size(); }
// Returns the file of the most recent recorded shell call, or an empty string when nothing has
// been recorded yet.
std::wstring LastOpened() { return g_shell.Calls().empty() ? L"" : g_shell.Calls().back().file; }

class HelpMenuTest : public testing::Test {
protected:
    // g_shell is global, so its calls from the previous test are cleared first; tests that need a
    // live server call Open again with their own URL.
    void SetUp() override {
        g_shell.Clear();
        Open("http://127.0.0.1:8123");
    }
    void TearDown() override {
        // The guide window is reached through OpenGuideWindow rather than window_, so it is
        // destroyed here explicitly; the pump lets its destruction messages run before the next
        // test counts live top-level windows.
        if (GuideWindow* guide = OpenGuideWindow()) DestroyWindow(guide->Handle());
        Pump();
    }

    // A fresh main window that talks to the server at base and opens through the recording shell.
    void Open(const std::string& base, FetchLimits limits = {}) {
        // Resetting before constructing destroys the old window first, so at most one MainWindow
        // exists at a time and top-level window counts stay predictable.
        window_.reset();
        window_ = std::make_unique<MainWindow>(
            Services{Endpoints{base, limits}, g_shell.Launcher(), nullptr}, state_);
        ASSERT_TRUE(window_->Create(GetModuleHandleW(nullptr)));
        // Stops the periodic refresh so nothing fires while a test runs; the handicap-notes cases
        // rely on the server seeing exactly one request.
        KillTimer(window_->Handle(), MainWindow::RefreshTimerId);
        Pump();
    }
    void Choose(main_window::MenuId item) {
        // SendMessageW runs the command handler synchronously; the pump then handles whatever the
        // handler posted.
        SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(item, 0), 0);
        Pump();
    }
    bool Topmost() const { return (GetWindowLongPtrW(window_->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    DetailState state_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(HelpMenuTest, HandicapNotesShowTheServersTextWithBarsAsLineBreaks) {
    struct Case {
        const char* name;
        const char* served;  // nullptr: the server is down
        std::wstring shown;
    };
    // Every bar becomes CRLF, so "x|y||z" gives x, y, an empty line and z; a server that is down
    // gives an empty box.
    const Case cases[] = {
        {"bars", "x|y||z", L"x\r\ny\r\n\r\nz"},
        {"Chinese", "让球|大小球", L"让球\r\n大小球"},
        // 0x81 0x7C is one character whose second byte is a bar; only the bar after it is a line break.
        {"bar as a second byte", "\x81|a|b", WideFromGbk("\x81|a") + L"\r\nb"},
        {"server down", nullptr, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ScriptedServer> server;
        if (c.served) {
            // A fresh server per case, scripted to answer one request with 200, and the window is
            // reopened so it fetches from that server.
            server = std::make_unique<ScriptedServer>(std::vector{Http(200, c.served)});
            ASSERT_TRUE(server->Listening());
            Open(server->Url(""));
        } else {
            // A port that nobody listens on any more.
            const std::string gone = ScriptedServer({Http(200, "unused")}).Url("");
            Open(gone);
        }
        ASSERT_TRUE(Topmost());
        bool topmostWhileShown = true, enabledWhileShown = true;
        // The second lambda runs while the box is up, recording that the window dropped its
        // topmost style and was disabled during the box; the checks below also require topmost to
        // be back once the box has closed.
        const auto seen = gui::WatchMessageBox([&] { Choose(main_window::MenuHandicapNotes); }, [&] {
            topmostWhileShown = Topmost();
            enabledWhileShown = IsWindowEnabled(window_->Handle());
        });
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->title, L"盘口说明");
        EXPECT_EQ(seen->text, c.shown);
        EXPECT_FALSE(seen->owned);
        EXPECT_FALSE(topmostWhileShown);
        EXPECT_FALSE(enabledWhileShown);
        EXPECT_TRUE(Topmost());
        if (server) {
            ASSERT_EQ(server->Requests().size(), 1u);
            // rfind at position 0 is a prefix test: the request must begin with exactly this
            // request line.
            EXPECT_EQ(server->Requests()[0].rfind("GET /user.asp?a=8 HTTP/1.0\r\n", 0), 0u) << server->Requests()[0];
        }
    }
}

TEST_F(HelpMenuTest, HandicapNotesFromAServerThatTricklesNeverHangTheWindow) {
    using namespace std::chrono;
    // A byte every 200 ms: the fetch gives up at its deadline, and the box is empty as for a
    // server that is down.
    ScriptedServer server({testing_support::TrickleBody("HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\n",
                                                        std::string(40, 'x'), 200)});
    FetchLimits limits;
    // A 40-byte body at one byte every 200 ms would take about 8 s; the 1500 ms total deadline
    // ends the fetch first, and the time check allows 2 s of slack over it.
    limits.total = milliseconds(1500);
    Open(server.Url(""), limits);
    // The checks below require that none of the watch's queries went unanswered and that more than
    // five were asked, so the window kept responding throughout the wait.
    gui::HangWatch watch(window_->Handle());
    const auto start = steady_clock::now();
    const auto seen = gui::WatchMessageBox([&] { Choose(main_window::MenuHandicapNotes); });
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
    EXPECT_EQ(watch.Unanswered(), 0) << "slowest answer " << watch.Slowest().count() << " ms";
    EXPECT_GT(watch.Asked(), 5);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, L"盘口说明");
    EXPECT_EQ(seen->text, L"");
    EXPECT_LT(took, limits.total + seconds(2));
    EXPECT_TRUE(Topmost());
}

TEST_F(HelpMenuTest, UpdateOpensTheServersHomePageAndLeavesTheStackingAlone) {
    // The home page is the base URL with a trailing slash, opened through the shell exactly once,
    // and the window stays topmost.
    Choose(main_window::MenuUpdate);
    EXPECT_EQ(Opens(), 1u);
    EXPECT_EQ(LastOpened(), L"http://127.0.0.1:8123/");
    EXPECT_TRUE(Topmost());
}

TEST_F(HelpMenuTest, SiteGuideOpensOneWindowAndLeavesMainWindowOffTop) {
    Choose(main_window::MenuGuide);
    // The guide becomes the foreground window with no owner, and the main window gives up its
    // topmost style.
    GuideWindow* guide = OpenGuideWindow();
    ASSERT_NE(guide, nullptr);
    const HWND first = guide->Handle();
    EXPECT_FALSE(Topmost());
    EXPECT_EQ(GetForegroundWindow(), first);
    EXPECT_EQ(GetWindow(first, GW_OWNER), nullptr);

    // Chosen again: the same window, brought forward; restored when it was minimised.
    SetForegroundWindow(window_->Handle());
    Choose(main_window::MenuGuide);
    ASSERT_EQ(OpenGuideWindow(), guide);
    EXPECT_EQ(guide->Handle(), first);
    EXPECT_EQ(GetForegroundWindow(), first);
    ShowWindow(first, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(first));
    Choose(main_window::MenuGuide);
    EXPECT_FALSE(IsIconic(first));
    EXPECT_TRUE(IsWindowVisible(first));
    // Only the main window and one guide are alive, so repeated choices created no second guide.
    EXPECT_EQ(win::Window::LiveTopLevelWindows(), 2);
    EXPECT_FALSE(Topmost());

    // After it is closed, the next choice makes a fresh one.
    SendMessageW(first, WM_CLOSE, 0, 0);
    Pump();
    // Closing the guide clears what OpenGuideWindow returns, which is why the next choice creates
    // a new window.
    EXPECT_EQ(OpenGuideWindow(), nullptr);
    Choose(main_window::MenuGuide);
    ASSERT_NE(OpenGuideWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(OpenGuideWindow()->Handle()));
}

TEST_F(HelpMenuTest, VideoTutorialDoesNothing) {
    // No shell call, no guide window, the stacking unchanged and only the main window alive.
    Choose(main_window::MenuVideo);
    EXPECT_EQ(Opens(), 0u);
    EXPECT_EQ(OpenGuideWindow(), nullptr);
    EXPECT_TRUE(Topmost());
    EXPECT_EQ(win::Window::LiveTopLevelWindows(), 1);
}

}  // namespace
