// The base of the program's top-level windows: the class registered with the program's icon,
// the window centred on the screen at its design size (moved onto the work area when it does not
// fit there), its controls created from their table,
// the colours of its labels and the move to another DPI. A derived window handles only its own
// messages.
//
// The window is destroyed here, before the table's fonts and brushes go and after it has been
// detached from the derived object, so no handler of an object being destroyed ever runs.
#pragma once

#include <windows.h>

#include <span>

#include "win/controls.h"
#include "win/dpi.h"
#include "win/window.h"

namespace win {

struct TopLevelFrame {
    const wchar_t* className;
    const wchar_t* title;
    DWORD style;
    DWORD exStyle;
    int outerWidth;   // at 96 DPI, frame, caption and menu bar included
    int outerHeight;
    std::span<const ControlSpec> controls;
    DefaultFont font = StandardFont;
};

class TopLevelWindow : public Window {
public:
    explicit TopLevelWindow(DpiFunctions dpi) : dpi_(dpi) {}
    ~TopLevelWindow() override;

    const ControlSet& ControlTable() const { return controls_; }

protected:
    // Registers the class once and creates the window, hidden, with menu (which it owns from then
    // on, even on failure). False when the class, the window or a control could not be made.
    bool CreateTopLevel(HINSTANCE instance, const TopLevelFrame& frame, HMENU menu);
    // Shows the window and paints it at once.
    void Show(int showCommand);

    // The messages the derived window handles; what it does not handle goes to Default.
    virtual LRESULT HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_CREATE, once every control of the table exists: false fails the creation.
    virtual bool OnControlsCreated() { return true; }
    // After the window and its controls have moved to the new DPI.
    virtual void OnDpiChanged(int /*dpi*/) {}

    ControlSet controls_;
    const DpiFunctions dpi_;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

    std::span<const ControlSpec> table_;
    DefaultFont font_ = StandardFont;
};

}  // namespace win
