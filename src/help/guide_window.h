// GuideWindow: static notes on the supported bookmakers, each with a link that opens in the
// default browser. A top-level window of its own, without owner, so it outlives MainWindow.
#pragma once

#include <windows.h>

#include <utility>

#include "help/guide_window_layout.h"
#include "win/dpi.h"
#include "win/shell_launcher.h"
#include "win/top_level_window.h"

class GuideWindow : public win::TopLevelWindow {
public:
    GuideWindow(win::ShellLauncher shell, win::DpiFunctions dpi)
        : TopLevelWindow(dpi), shell_(std::move(shell)) {}

    bool Create(HINSTANCE instance);

    HWND Control(guide_window::ControlId id) const { return controls_.Get(id); }

protected:
    LRESULT HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool IsLink(HWND control) const;

    win::ShellLauncher shell_;
};

// The one GuideWindow: created and shown when there is none; otherwise restored when minimised,
// else made the active window. Its links open through shell; dpi sizes a new one. Returns it, or
// nullptr when it could not be created.
GuideWindow* ShowGuideWindow(HINSTANCE instance, const win::ShellLauncher& shell,
                             const win::DpiFunctions& dpi);
// The open GuideWindow, or nullptr.
GuideWindow* OpenGuideWindow();
