// What the help menu's actions need of the main window: its notices and its place in the
// always-on-top layer.
#pragma once

#include <functional>

#include "text/text.h"

struct HelpView {
    // Keeps the window above every window that is not itself always on top, or lets it go.
    virtual void SetAlwaysOnTop(bool on) = 0;
    // A notice box whose text is worked out only once the window is out of the always-on-top
    // layer (a fetch that holds the window thread); returns once the user has closed it.
    virtual void ShowNoticeFrom(const std::function<Text()>& makeText, const Text& title) = 0;

protected:
    ~HelpView() = default;
};
