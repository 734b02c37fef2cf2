/*
 * Creates and drives the single guide window. ShowGuideWindow reuses the open one, or builds a new
 * one from Frame plus the layout's controls and keeps it in g_guide. Its handler shows a hand
 * cursor over link controls. When a link label is pressed, it opens that link's address through
 * the shell launcher.
 */
#include "help/guide_window.h"

#include <memory>

#include "win/messages.h"

using namespace guide_window;

namespace {

constexpr win::TopLevelFrame Frame{
    .className = L"CorvantaGuideWindow",
    .title = Title,
    .style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
    .exStyle = WS_EX_APPWINDOW,
    .outerWidth = OuterWidth,
    .outerHeight = OuterHeight,
    .controls = {},
    // The longest notes are nine lines in boxes 112 pixels high: half a point smaller than the main
    // window's keeps every line inside.
    .font = {win::StandardFont.face, 75},
};

// Outlives ShowGuideWindow's call; OpenGuideWindow counts it as open only while it still has a
// window handle.
std::unique_ptr<GuideWindow> g_guide;

}  // namespace

bool GuideWindow::Create(HINSTANCE instance) {
    win::TopLevelFrame frame = Frame;
    // Frame is constant and has no controls, so the layout's controls go into a copy.
    frame.controls = Controls();
    if (!CreateTopLevel(instance, frame, nullptr)) return false;
    Show(SW_SHOWNORMAL);
    return true;
}

bool GuideWindow::IsLink(HWND control) const {
    if (!control) return false;
    const int id = GetDlgCtrlID(control);
    // An id with an address counts as a link only when this window's control for that id is the
    // very control asked about.
    return LinkAddress(id) && controls_.Get(id) == control;
}

LRESULT GuideWindow::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && IsLink(reinterpret_cast<HWND>(wParam))) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return Default(message, wParam, lParam);
    case win::WM_LABEL_PRESSED:
        if (const char* address = LinkAddress(static_cast<int>(wParam))) shell_.OpenAddress(address);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

GuideWindow* OpenGuideWindow() { return g_guide && g_guide->Handle() ? g_guide.get() : nullptr; }

GuideWindow* ShowGuideWindow(HINSTANCE instance, const win::ShellLauncher& shell,
                             const win::DpiFunctions& dpi) {
    if (GuideWindow* open = OpenGuideWindow()) {
        if (IsIconic(open->Handle())) ShowWindow(open->Handle(), SW_RESTORE);
        else SetForegroundWindow(open->Handle());
        return open;
    }
    auto guide = std::make_unique<GuideWindow>(shell, dpi);
    if (!guide->Create(instance)) return nullptr;
    g_guide = std::move(guide);
    return g_guide.get();
}
