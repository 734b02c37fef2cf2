// The shell launcher: exactly what the shell is asked for each kind of launch.
#include "win/shell_launcher.h"

#include <gtest/gtest.h>

#include <string>

#include "win/handles.h"

namespace {

struct ShellCall {
    int count = 0;
    HWND owner = nullptr;
    std::wstring verb;
    std::wstring file;
    bool hasParameters = false;
    bool hasDirectory = false;
    int show = -1;
};
ShellCall g_call;

void RecordShellOpen(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                     const wchar_t* directory, int show) {
    ++g_call.count;
    g_call.owner = owner;
    g_call.verb = verb ? verb : L"(none)";
    g_call.file = file ? file : L"(none)";
    g_call.hasParameters = parameters != nullptr;
    g_call.hasDirectory = directory != nullptr;
    g_call.show = show;
}

class ShellLauncherTest : public testing::Test {
protected:
    void SetUp() override { g_call = {}; }
    const win::ShellLauncher shell{RecordShellOpen};
};

TEST_F(ShellLauncherTest, OpensTheExactAddressInANormalWindow) {
    ASSERT_EQ(FindWindowW(nullptr, L"Microsoft Internet Explorer"), nullptr);
    shell.OpenAddress("http://127.0.0.1/足球/?q=让球&x=%20|^");
    EXPECT_EQ(g_call.count, 1);
    EXPECT_EQ(g_call.verb, L"open");
    EXPECT_EQ(g_call.file, L"http://127.0.0.1/\u8db3\u7403/?q=\u8ba9\u7403&x=%20|^");
    EXPECT_FALSE(g_call.hasParameters);
    EXPECT_FALSE(g_call.hasDirectory);
    EXPECT_EQ(g_call.show, SW_SHOWNORMAL);
    EXPECT_EQ(g_call.owner, nullptr);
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
    EXPECT_EQ(g_call.owner, frame.get());
    EXPECT_EQ(g_call.file, L"http://127.0.0.1/");

    frame.reset();
    shell.OpenAddress("http://127.0.0.1/");
    EXPECT_EQ(g_call.count, 2);
    EXPECT_EQ(g_call.owner, nullptr);
}

TEST_F(ShellLauncherTest, StartsAProgramMinimisedWithItsDefaultAction) {
    shell.StartProgram(L"C:\\b\\浏览器.exe", L"\"http://a.example/\"");
    EXPECT_EQ(g_call.count, 1);
    EXPECT_EQ(g_call.verb, L"(none)");
    EXPECT_EQ(g_call.file, L"C:\\b\\\u6d4f\u89c8\u5668.exe");
    EXPECT_TRUE(g_call.hasParameters);
    EXPECT_TRUE(g_call.hasDirectory);
    EXPECT_EQ(g_call.show, SW_SHOWMINIMIZED);
    EXPECT_EQ(g_call.owner, nullptr);
}

}  // namespace
