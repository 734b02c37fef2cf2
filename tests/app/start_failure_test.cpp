// Start-up when the main window cannot be created: the user is told, the program ends with a
// non-zero status, and the detail state is left to the process end rather than released.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/program.h"
#include "support/gui_message_box.h"

namespace {

// Which window creation to refuse: the main window itself, or the first of its controls.
bool refuseChild = false;
bool refused = false;

bool IsMainWindow(HWND window) {
    wchar_t name[64] = {};
    return window && GetClassNameW(window, name, 64) && std::wstring(name) == L"CorvantaMainWindow";
}

LRESULT CALLBACK RefuseOneWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && !refused) {
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        // Not any child window: OLE makes one of its own at start-up.
        const bool target = refuseChild ? IsMainWindow(create->lpcs->hwndParent) : !create->lpcs->hwndParent;
        if (target) {
            refused = true;
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST(StartFailure, ReportsInABoxThatStaysUntilDismissedAndEndsWithNonZeroStatus) {
    for (const bool child : {false, true}) {
        SCOPED_TRACE(child ? "a control fails" : "the main window fails");
        refuseChild = child;
        refused = false;
        DetailState state;
        state.BrowserPath = L"kept";
        const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseOneWindow, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(hook);
        int status = 0;
        std::atomic<bool> returned{false};
        bool stayedUp = false;
        const auto box = gui::WatchMessageBox(
            [&] {
                status = RunProgram(GetModuleHandleW(nullptr), SW_SHOWNORMAL, Services{}, state);
                returned = true;
            },
            // The watcher dismisses the box only after this: a box that closes by itself is
            // gone, and the program has ended, before half a second is out.
            [&] {
                Sleep(500);
                stayedUp = !returned;
            });
        UnhookWindowsHookEx(hook);

        EXPECT_TRUE(refused);
        EXPECT_NE(status, 0);
        ASSERT_TRUE(box) << "no message box told the user";
        EXPECT_TRUE(stayedUp) << "the box closed before the user could read it";
        EXPECT_EQ(box->title, L"Corvanta");
        EXPECT_FALSE(box->text.empty());
        EXPECT_EQ(box->buttons, 1);
        EXPECT_FALSE(box->owned);
        // The state is not released on this path.
        EXPECT_EQ(state.BrowserPath, L"kept");
    }
}
