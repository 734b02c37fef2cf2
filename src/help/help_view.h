// What the help menu's actions need of the main window: its notices and its place in the
// always-on-top layer.
#pragma once

#include <functional>
#include <optional>

#include "text/text.h"

struct HelpView {
    // Keeps the window above every window that is not itself always on top, or lets it go.
    virtual void SetAlwaysOnTop(bool on) = 0;
    // A notice box whose text is worked out only once the window is out of the always-on-top
    // layer (a fetch); returns once the user has closed it. No box when makeText gives nothing
    // (the window is going while it waits).
    virtual void ShowNoticeFrom(const std::function<std::optional<Text>()>& makeText,
                                const Text& title) = 0;

protected:
    ~HelpView() = default;
};
