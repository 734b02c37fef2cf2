// The two navigation buttons: the bookmaker's page opened in the browser the user dropped on
// the window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "detail/detail_state.h"
#include "detail/detail_view.h"
#include "text/text.h"
#include "win/shell_launcher.h"

// Window-created step: window takes files dropped from the shell, and each drop goes to
// StoreBrowserPath on state (which must outlive the window). False when the window could not be
// made a drop target.
bool ArmBrowserDrop(HWND window, DetailState& state);

// The handler of a drop: BrowserPath becomes the dropped files' text.
void StoreBrowserPath(DetailState& state, const std::vector<std::wstring>& paths);
// BrowserPath as GBK text.
Text BrowserPathText(const DetailState& state);

// A navigation button: with no browser dropped, a notice explaining what to do; otherwise the dropped
// file started minimised, with the side's resolved address as its one argument when that is safe.
void OpenBookmakerPage(DetailView& view, const DetailState& state, Side side,
                       const win::ShellLauncher& shell);

// The parameters the shell gets when it starts the dropped file browserPath: like
// BrowserParameters, and a shortcut is judged by its target, so one that leads to a batch file
// (or cannot be resolved) gets no address either.
std::wstring LaunchParameters(const std::wstring& browserPath, const Text& address);

inline constexpr const char* NoBrowserNotice = "请鼠标拖动，常用浏览器图标到本软件上";
inline constexpr const char* NoBrowserNoticeTitle = "说明";
