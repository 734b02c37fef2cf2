#include "win/modal_wait.h"

#include "win/window.h"

namespace win {
namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

bool AimsAtProgramWindow(const MSG& msg) {
    return msg.hwnd && Window::IsProgramWindow(GetAncestor(msg.hwnd, GA_ROOT));
}

// The posted messages handled during a wait: everything below WM_TIMER (painting, WM_QUIT, the
// system's own), everything between WM_TIMER and the program's private range, and registered
// messages. WM_TIMER and the program's WM_APP messages stay queued, so a refresh neither starts
// nor hands over rows until the wait is over.
struct Range {
    UINT first, last;
};
constexpr Range Handled[] = {
    {0, WM_TIMER - 1},
    {WM_TIMER + 1, WM_APP - 1},
    {0xC000, 0xFFFF},
};

}  // namespace

WaitEnd WaitWithoutInput(HWND owner, HANDLE done) {
    for (;;) {
        // Without MWMO_INPUTAVAILABLE only messages new since the last look wake the wait, so the
        // timers and private messages left queued do not turn this into a busy loop.
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, 0);
        if (woke == WAIT_OBJECT_0) return WaitEnd::Done;
        if (woke != WAIT_OBJECT_0 + 1) return WaitEnd::Abandoned;
        MSG msg;
        for (const Range& range : Handled) {
            // Sent messages are handled inside PeekMessageW itself.
            while (PeekMessageW(&msg, nullptr, range.first, range.last, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return WaitEnd::Abandoned;
                }
                if (IsInput(msg.message) && AimsAtProgramWindow(msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (!IsWindow(owner)) return WaitEnd::Abandoned;
    }
}

}  // namespace win
