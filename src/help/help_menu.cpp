/*
 * Carries out the help menu's actions by handing work to the main window's view, the guide window
 * and the shell launcher.
 */
#include "help/help_menu.h"

#include "help/guide_window.h"

namespace {
constexpr const char* HandicapNotesTitle = "盘口说明";
}

void ShowSiteGuide(HelpView& view, HINSTANCE instance, const win::ShellLauncher& shell,
                   const win::DpiFunctions& dpi) {
    // Dropped before the guide opens, so the new window can come in front of the main one.
    view.SetAlwaysOnTop(false);
    ShowGuideWindow(instance, shell, dpi);
}

void ShowHandicapNotes(HelpView& view, const std::function<std::optional<Text>()>& fetchNotes) {
    // The window is already out of the always-on-top layer while the fetch runs.
    view.ShowNoticeFrom(
        [&fetchNotes]() -> std::optional<Text> {
            std::optional<Text> notes = fetchNotes();
            // No notes means the window is going; nullopt tells the view to show no box.
            if (!notes) return std::nullopt;
            return ReplaceSubtext(*notes, "|", "\r\n");
        },
        HandicapNotesTitle);
}

void OpenUpdatePage(const Endpoints& endpoints, const win::ShellLauncher& shell) {
    shell.OpenAddress(endpoints.Home());
}
