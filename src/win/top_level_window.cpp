/*
 * Creates the program's top-level windows. CreateTopLevel registers the class with the program
 * icon, scales the design size to the system DPI, places the window with
 * OpeningPlaceOnPrimaryScreen and creates it with the menu. WM_CREATE then builds the controls
 * from the saved table at the window's own DPI and calls OnControlsCreated. WM_DPICHANGED resizes
 * the window and moves the controls to the new DPI, and every other message goes to
 * HandleOwnMessage.
 */
#include "win/top_level_window.h"

#include "res/resource_ids.h"
#include "win/dpi.h"
#include "win/handles.h"
#include "win/placement.h"

namespace win {
namespace {

HICON ProgramIcon(HINSTANCE instance, int metricX, int metricY) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_CORVANTA), IMAGE_ICON,
                                         GetSystemMetrics(metricX), GetSystemMetrics(metricY), LR_SHARED));
}

}  // namespace

// Destroys the window while controls_ and the table's fonts still exist; the base destructor then
// finds hwnd_ null and does nothing.
TopLevelWindow::~TopLevelWindow() { DestroyDetached(); }

bool TopLevelWindow::CreateTopLevel(HINSTANCE instance, const TopLevelFrame& frame, HMENU menu) {
    // Taking ownership first means the menu is destroyed on every early return, a failed class
    // registration included.
    UniqueMenu ownedMenu(menu);
    WNDCLASSEXW wc{};
    wc.hInstance = instance;
    wc.lpszClassName = frame.className;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
    wc.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
    if (!RegisterWindowClass(wc)) return false;

    // Saved before creation because WM_CREATE, sent from inside CreateWindowOf, reads them.
    table_ = frame.controls;
    font_ = frame.font;
    // A null window gives the system DPI, since the window does not exist yet. For example, a
    // design height of 438 at 144 DPI becomes MulDiv(438, 144, 96) = 657.
    const int dpi = DpiOf(dpi_, nullptr);
    const int width = Scale(frame.outerWidth, dpi);
    const int height = Scale(frame.outerHeight, dpi);
    const POINT at = OpeningPlaceOnPrimaryScreen({width, height});
    if (!CreateWindowOf(frame.className, frame.exStyle, frame.title, frame.style, at.x, at.y, width, height,
                        nullptr, ownedMenu.get(), instance))
        return false;
    ownedMenu.release();  // the window owns it now
    return true;
}

void TopLevelWindow::Show(int showCommand) {
    ShowWindow(Handle(), showCommand);
    UpdateWindow(Handle());
}

LRESULT TopLevelWindow::HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT TopLevelWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Returning -1 from WM_CREATE makes creation fail, so CreateWindowOf returns false.
        if (!controls_.Create(Handle(), table_, DpiOf(dpi_, Handle()), font_)) return -1;
        return OnControlsCreated() ? 0 : -1;
    case WM_CTLCOLORSTATIC:
        if (HBRUSH brush = controls_.ColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
            return reinterpret_cast<LRESULT>(brush);
        return Default(message, wParam, lParam);
    case WM_DPICHANGED: {
        // lParam points at the system's suggested rect for the new DPI; the window takes it before
        // the controls are rescaled.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                     suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        const int dpi = LOWORD(wParam);
        controls_.SetDpi(dpi);
        OnDpiChanged(dpi);
        return 0;
    }
    default:
        return HandleOwnMessage(message, wParam, lParam);
    }
}

}  // namespace win
