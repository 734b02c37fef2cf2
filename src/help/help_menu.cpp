#include "help/help_menu.h"

#include "help/guide_window.h"

namespace {
constexpr const char* HandicapNotesTitle = "盘口说明";
}

void ShowSiteGuide(HelpView& view, HINSTANCE instance, const win::ShellLauncher& shell,
                   const win::DpiFunctions& dpi) {
    view.SetAlwaysOnTop(false);
    ShowGuideWindow(instance, shell, dpi);
}

void ShowHandicapNotes(HelpView& view, const std::function<Text()>& fetchNotes) {
    // The fetch blocks; the window is already out of the always-on-top layer while it runs.
    view.ShowNoticeFrom([&fetchNotes] { return ReplaceSubtext(fetchNotes(), "|", "\r\n"); },
                        HandicapNotesTitle);
}

void OpenUpdatePage(const Endpoints& endpoints, const win::ShellLauncher& shell) {
    shell.OpenAddress(endpoints.Home());
}
