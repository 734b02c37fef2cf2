// The actions of the help menu's items.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

#include "help/help_view.h"
#include "net/endpoints.h"
#include "text/text.h"
#include "win/dpi.h"
#include "win/shell_launcher.h"

// 支持网站: GuideWindow opened or brought forward; the main window leaves the always-on-top layer
// so the guide can stand in front of it, and stays out of it until the next notice.
void ShowSiteGuide(HelpView& view, HINSTANCE instance, const win::ShellLauncher& shell,
                   const win::DpiFunctions& dpi);
// 盘口说明: the server's handicap notes, as fetchNotes gives them, one line per bar-separated
// piece, in a notice box; no box when fetchNotes gives nothing (the window is going).
void ShowHandicapNotes(HelpView& view, const std::function<std::optional<Text>()>& fetchNotes);
// 软件更新: the server's home page in the default browser.
void OpenUpdatePage(const Endpoints& endpoints, const win::ShellLauncher& shell);
