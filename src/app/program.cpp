#include "app/program.h"

#include <commctrl.h>
#include <ole2.h>

#include "app/main_window.h"
#include "win/window.h"

namespace {

// OLE drag and drop needs OLE on the window thread for as long as a drop target is registered.
class OleSession {
public:
    OleSession() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;
    ~OleSession() {
        if (ok_) OleUninitialize();
    }

private:
    bool ok_;
};

// Releases the detail state when it goes out of scope, unless dismissed (the start-up failure
// path leaves it to the end of the process).
class ReleaseAtExit {
public:
    explicit ReleaseAtExit(DetailState& state) : state_(state) {}
    ReleaseAtExit(const ReleaseAtExit&) = delete;
    ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;
    ~ReleaseAtExit() {
        if (armed_) state_.Release();
    }
    void Dismiss() { armed_ = false; }

private:
    DetailState& state_;
    bool armed_ = true;
};

}  // namespace

int RunProgram(HINSTANCE instance, int showCommand, const Services& services, DetailState& state) {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&icc);

    const OleSession ole;  // outlives every window below
    ReleaseAtExit release(state);

    MainWindow window(services, state);
    if (!window.Create(instance, showCommand)) {
        // The quit rule is not on yet: a half-made window destroyed here posts no WM_QUIT, which
        // the box below would take as its cue to close before the user has read it.
        release.Dismiss();
        MessageBoxW(nullptr, L"无法创建主窗口，程序不能运行。", L"Corvanta", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return 1;
    }
    win::Window::QuitWhenLastWindowCloses(true);
    win::RunMessageLoop();
    // The state is released by the guard when this returns, after the loop has ended.
    return 0;
}
