// The shell launcher: exactly what the shell is asked for each kind of launch.
#include "win/shell_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_shell.h"
#include "win/handles.h"

namespace {

using testing_support::ShellCall;

// Each test gets a new recorder and a launcher built from it, so Calls() holds only that test's
// requests.
class ShellLauncherTest : public testing::Test {
protected:
    testing_support::RecordingShell recorded;
    const win::ShellLauncher shell = recorded.Launcher();
};

TEST_F(ShellLauncherTest, OpensTheExactAddressInANormalWindow) {
    // Checks that no window with this title exists yet, because the launcher takes such a window
    // as the owner.
    ASSERT_EQ(FindWindowW(nullptr, L"Microsoft Internet Explorer"), nullptr);
    shell.OpenAddress("http://127.0.0.1/足球/?q=让球&x=%20|^");
    // The expected address is the UTF-8 input in UTF-16 with every character kept: no
    // percent-encoding is added, and %20, | and ^ stay. The recorder writes "(null)" for a null
    // argument, unlike the empty folder in the program test.
    const ShellCall expected{nullptr, L"open", L"http://127.0.0.1/\u8db3\u7403/?q=\u8ba9\u7403&x=%20|^",
                             L"(null)", L"(null)", SW_SHOWNORMAL};
    EXPECT_EQ(recorded.Calls(), std::vector<ShellCall>{expected});
}

TEST_F(ShellLauncherTest, InternetExplorerWindowIsTheOwnerWhileItExists) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CorvantaOpenUrlTestFrame";
    ASSERT_NE(RegisterClassW(&wc), 0);
    win::UniqueWindow frame(CreateWindowExW(0, wc.lpszClassName, L"Microsoft Internet Explorer",
                                            WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                            wc.hInstance, nullptr));
    ASSERT_NE(frame, nullptr);

    shell.OpenAddress("http://127.0.0.1/");
    const HWND owner = frame.get();
    // Launching again after the frame is destroyed shows the owner is looked up on each call, not
    // remembered.
    frame.reset();
    shell.OpenAddress("http://127.0.0.1/");
    ASSERT_EQ(recorded.Calls().size(), 2u);
    EXPECT_EQ(recorded.Calls()[0].owner, owner);
    EXPECT_EQ(recorded.Calls()[0].file, L"http://127.0.0.1/");
    EXPECT_EQ(recorded.Calls()[1].owner, nullptr);
}

TEST_F(ShellLauncherTest, StartsAProgramMinimisedWithItsDefaultActionAndNoFolder) {
    // Expects a null verb, so the shell's default action, an empty folder and a minimised window;
    // the arguments pass through with their quotes.
    shell.StartProgram(L"C:\\b\\浏览器.exe", L"\"http://a.example/\"");
    const ShellCall expected{nullptr, L"(null)", L"C:\\b\\\u6d4f\u89c8\u5668.exe",
                             L"\"http://a.example/\"", L"", SW_SHOWMINIMIZED};
    EXPECT_EQ(recorded.Calls(), std::vector<ShellCall>{expected});
}

}  // namespace
