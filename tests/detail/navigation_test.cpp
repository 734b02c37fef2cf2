// Files dropped on MainWindow through its real OLE drop target, and the navigation buttons
// starting the dropped program through the shell.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "detail/bookmaker_navigation.h"
#include "fake_browser_log.h"
#include "shell_drag.h"
#include "support/gui_message_box.h"
#include "support/recording_shell.h"
#include "win/gbk.h"
#include "win/window.h"

namespace {

using main_window::ControlId;
using testing_support::FakeBrowser;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) win::TranslateAndDispatch(msg);
}

POINT ClientToScreenPoint(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    return p;
}

class NavigationTest : public testing::Test {
protected:
    // OLE is started once for the whole suite because the drop target, the drag helpers and the
    // shortcut writer's CoCreateInstance all need it on this thread.
    static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    static void TearDownTestSuite() { OleUninitialize(); }

    void SetUp() override {
        ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr)));
        // The refresh timer is stopped right after creation, so no scheduled refresh runs between
        // a test's steps.
        KillTimer(window_.Handle(), MainWindow::RefreshTimerId);
        Pump();
    }

    void Click(ControlId button) {
        // BM_CLICK is sent, not posted, so the button's handler has run when SendMessageW returns;
        // Pump then handles whatever that handler posted.
        SendMessageW(window_.Control(button), BM_CLICK, 0, 0);
        Pump();
    }

    // The arguments the stand-in browser was started with, its own path left out.
    static std::vector<std::string> ArgumentsOfStart(const FakeBrowser& browser) {
        std::vector<std::string> fields = browser.WaitForStart();
        // Fewer than two fields means no start was logged; the sentinel then fails against every
        // expected list, including an empty one, while exactly two fields give an empty list:
        // started, but with no arguments.
        if (fields.size() < 2) return {"(no start)"};
        return {fields.begin() + 2, fields.end()};
    }

    // A point of the window's client area with no control, where a press does nothing.
    POINT EmptySpot() const { return ClientToScreenPoint(window_.Handle(), 540, 120); }

    // Members are built in declaration order, so state_ exists before window_ is constructed with
    // it.
    DetailState state_;
    MainWindow window_{Services{}, state_};  // the real shell
};

TEST_F(NavigationTest, DroppedFilesBecomeTheBrowserPath) {
    const std::wstring a = L"C:\\Program Files\\浏览器\\browser.exe";
    const std::wstring b = L"C:\\other\\second.exe";
    struct Case {
        const char* where;
        POINT at;
        std::vector<std::wstring> files;
        Text expected;  // as GBK text
    };
    // Three drop targets. With two files the expected text is each GBK path followed by CRLF; with
    // a single file it is the bare path with no line end.
    const Case cases[] = {
        {"window", ClientToScreenPoint(window_.Handle(), 300, 300), {a}, GbkFromWide(a)},
        {"button inside a group box", testing_support::CentreOf(window_.Control(main_window::Button2)), {a, b},
         GbkFromWide(a) + "\r\n" + GbkFromWide(b) + "\r\n"},
        {"list", testing_support::CentreOf(window_.Control(main_window::List1)), {b}, GbkFromWide(b)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Reset before every case, so a path left over from the previous drop cannot make a case
        // pass.
        state_.BrowserPath = L"before";
        // Each drag starts on the empty spot and ends on the case's target; DROPEFFECT_COPY is the
        // drop target accepting it.
        EXPECT_EQ(testing_support::DragFilesTo(EmptySpot(), c.at, c.files), DROPEFFECT_COPY);
        Pump();
        EXPECT_EQ(BrowserPathText(state_), c.expected);
    }
}

TEST_F(NavigationTest, DropOfSomethingElseIsRefusedAndChangesNothing) {
    state_.BrowserPath = L"C:\\kept.exe";
    const POINT list = testing_support::CentreOf(window_.Control(main_window::List1));
    EXPECT_EQ(testing_support::DragTextTo(EmptySpot(), list, L"C:\\evil.exe"), DROPEFFECT_NONE);
    Pump();
    EXPECT_EQ(state_.BrowserPath, L"C:\\kept.exe");
    // The same drag with a file is taken, so the refusal above was the target's.
    EXPECT_EQ(testing_support::DragFilesTo(EmptySpot(), list, {L"C:\\b.exe"}), DROPEFFECT_COPY);
    EXPECT_EQ(state_.BrowserPath, L"C:\\b.exe");
}

TEST_F(NavigationTest, EachButtonStartsTheDroppedBrowserWithItsSidesAddress) {
    // A folder name GBK cannot hold: the shell must still get the exact path.
    FakeBrowser browser(L"corvanta nav 한글");
    ASSERT_TRUE(browser.copied());
    ASSERT_EQ(testing_support::DragFilesTo(EmptySpot(), EmptySpot(), {browser.exe()}),
              DROPEFFECT_COPY);
    // The first address goes with Button2 and the second with Button3, each expected to arrive
    // unchanged as the browser's only argument, query and percent escapes included.
    state_.FirstLinkUrl = "http://a.example/zh-cn/sports?id=17&x=1";
    state_.SecondLinkUrl = "https://b.example:8443/%E8%B6%B3/";

    Click(main_window::Button2);
    EXPECT_EQ(ArgumentsOfStart(browser), std::vector<std::string>{"http://a.example/zh-cn/sports?id=17&x=1"});
    // Cleared between the two buttons, so the next wait reads Button3's start and not the one
    // Button2 left.
    browser.ClearLog();
    Click(main_window::Button3);
    EXPECT_EQ(ArgumentsOfStart(browser), std::vector<std::string>{"https://b.example:8443/%E8%B6%B3/"});
}

TEST_F(NavigationTest, TheShellStartsTheFileMinimisedWithNoVerbAndNoFolder) {
    testing_support::RecordingShell shell;
    DetailState state;
    // A recording launcher stands in for the shell for this window only, which has its own
    // DetailState.
    MainWindow recorded(Services{{}, shell.Launcher(), nullptr}, state);
    ASSERT_TRUE(recorded.Create(GetModuleHandleW(nullptr)));
    StoreBrowserPath(state, {L"C:\\b\\browser.exe"});
    SendMessageW(recorded.Control(main_window::Button3), BM_CLICK, 0, 0);  // no address resolved yet
    Pump();
    // With no address resolved, the one recorded call has the stored path, empty text in both
    // string fields after it, the verb recorded as the text "(null)", and SW_SHOWMINIMIZED.
    const testing_support::ShellCall expected{nullptr, L"(null)", L"C:\\b\\browser.exe", L"", L"",
                                              SW_SHOWMINIMIZED};
    EXPECT_EQ(shell.Calls(), std::vector<testing_support::ShellCall>{expected});
}

TEST_F(NavigationTest, NoHostileAddressReachesTheBrowsersCommandLine) {
    FakeBrowser browser(L"corvanta nav hostile");
    ASSERT_TRUE(browser.copied());
    StoreBrowserPath(state_, {browser.exe()});
    // Blanks and quotes inside reach the browser percent-encoded, inside its one argument;
    // everything else here never reaches it at all.
    const struct {
        const char* address;
        std::vector<std::string> arguments;
    } hostile[] = {
        {"http://a.example/\" --gpu-launcher=calc.exe \"",
         {"http://a.example/%22%20--gpu-launcher=calc.exe%20%22"}},
        {"http://a.example/ --utility-cmd-prefix=calc.exe", {"http://a.example/%20--utility-cmd-prefix=calc.exe"}},
        {"--renderer-cmd-prefix=calc.exe", {}},
        {"http://a.example/\\\" x", {}},
        {"javascript:alert(1)", {}},
        {"file:///C:/Windows/system32/calc.exe", {}},
        {"\\\\server\\share\\x.exe", {}},
        {"http://a.example/\r\nx", {}},
        {"  http://  ", {}},
    };
    // Only the first address changes per case. An expected empty list means the browser still
    // started but received no argument; a launch that did not happen at all would read as "(no
    // start)".
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.address);
        browser.ClearLog();
        state_.FirstLinkUrl = c.address;
        Click(main_window::Button2);
        EXPECT_EQ(ArgumentsOfStart(browser), c.arguments);
    }
}

// A shortcut at linkPath to target, saved through the shell's own link object.
bool WriteShortcut(const std::wstring& linkPath, const std::wstring& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    // Success depends only on Save; the link object is released on every path once it has been
    // created.
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    bool saved = false;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        saved = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

TEST_F(NavigationTest, BatchFilesAndShortcutsToThemNeverGetTheAddress) {
    FakeBrowser browser(L"corvanta nav batch");
    ASSERT_TRUE(browser.copied());
    // Each of these would hand its parameters on to the stand-in browser.
    const std::string run = "@\"" + GbkFromWide(browser.exe()) + "\" %*\r\n";
    const std::wstring bat = browser.WriteFile(L"open.bat", run);
    // The upper-case OPEN.CMD is expected to be held back like open.bat, so the extension check
    // must ignore letter case.
    const std::wstring cmd = browser.WriteFile(L"OPEN.CMD", run);
    const std::wstring batLink = browser.folder() + L"\\open bat.lnk";
    const std::wstring exeLink = browser.folder() + L"\\browser.lnk";
    ASSERT_TRUE(WriteShortcut(batLink, bat));
    ASSERT_TRUE(WriteShortcut(exeLink, browser.exe()));
    state_.FirstLinkUrl = "http://a.example/page";

    for (const std::wstring& dropped : {bat, cmd}) {
        SCOPED_TRACE(testing_support::Utf8(dropped));
        browser.ClearLog();
        StoreBrowserPath(state_, {dropped});
        Click(main_window::Button2);
        EXPECT_EQ(ArgumentsOfStart(browser), std::vector<std::string>{});
    }
    // The shortcut to the batch file is judged by its target; one to a program is not held back.
    EXPECT_EQ(LaunchParameters(batLink, "http://a.example/page"), L"");
    EXPECT_EQ(LaunchParameters(browser.folder() + L"\\missing.lnk", "http://a.example/page"), L"");
    EXPECT_EQ(LaunchParameters(exeLink, "http://a.example/page"), L"\"http://a.example/page\"");
    browser.ClearLog();
    StoreBrowserPath(state_, {exeLink});
    Click(main_window::Button2);
    EXPECT_EQ(ArgumentsOfStart(browser), std::vector<std::string>{"http://a.example/page"});
    DeleteFileW(exeLink.c_str());
    DeleteFileW(batLink.c_str());
}

TEST_F(NavigationTest, WithoutABrowserEachButtonExplainsWhatToDo) {
    for (const ControlId button : {main_window::Button2, main_window::Button3}) {
        bool topmostWhileShown = true, enabledWhileShown = true;
        // The second function runs while the box is open and records whether the main window is
        // still topmost and still enabled at that moment.
        const auto seen = gui::WatchMessageBox([&] { Click(button); }, [&] {
            topmostWhileShown = (GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            enabledWhileShown = IsWindowEnabled(window_.Handle());
        });
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->title, L"说明");
        EXPECT_EQ(seen->text, L"请鼠标拖动，常用浏览器图标到本软件上");
        EXPECT_FALSE(seen->owned);
        EXPECT_FALSE(topmostWhileShown);
        EXPECT_FALSE(enabledWhileShown);
        // Once the box has closed, the window is topmost again.
        EXPECT_TRUE(GetWindowLongPtrW(window_.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
}

}  // namespace
