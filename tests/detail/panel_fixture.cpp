/*
 * These helpers give the tests a real window and real mouse input. Create registers the list-view
 * and standard control classes, builds the window and stops its refresh timer, and the point
 * helpers turn item or client rectangles into screen coordinates for SendInput.
 */
#include "panel_fixture.h"

#include <commctrl.h>

namespace panel_testing {

bool PanelWindow::Create() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    if (!window.Create(GetModuleHandleW(nullptr))) return false;
    KillTimer(window.Handle(), MainWindow::RefreshTimerId);
    return true;
}

void RightClickAt(POINT screen) {
    // The mouse events carry no coordinates, so the cursor is placed first; down and up then land
    // at that point.
    SetCursorPos(screen.x, screen.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    SendInput(2, input, sizeof(INPUT));
}

POINT RowPoint(HWND list, int row, int xOffset) {
    RECT r{};
    // For LVM_GETITEMRECT, left chooses which part of the item is wanted: here the label. For
    // example, a label spanning 10 to 110 across and 20 to 38 down gives (60 + xOffset, 29) in
    // client coordinates.
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2 + xOffset, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
}

POINT CentreOf(HWND control) {
    RECT r{};
    GetClientRect(control, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(control, &p);
    return p;
}

}  // namespace panel_testing
