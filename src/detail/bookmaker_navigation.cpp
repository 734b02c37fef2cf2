#include "detail/bookmaker_navigation.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>

#include "detail/browser_launch.h"
#include "text/bytes.h"
#include "win/file_drop.h"
#include "win/gbk.h"

namespace {

// Windows ignores trailing dots and blanks in a file name.
bool IsShortcut(std::wstring path) {
    while (!path.empty() && (path.back() == L'.' || path.back() == L' ')) path.pop_back();
    if (path.size() < 4) return false;
    std::wstring extension = path.substr(path.size() - 4);
    for (wchar_t& c : extension) c = bytes::FoldAscii(c);
    return extension == L".lnk";
}

template <typename T>
struct ComReleaser {
    void operator()(T* p) const {
        if (p) p->Release();
    }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComReleaser<T>>;

// The file a shortcut starts, or the empty string when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& shortcut) {
    IShellLinkW* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
        return {};
    const ComPtr<IShellLinkW> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return {};
    const ComPtr<IPersistFile> file(rawFile);
    if (FAILED(file->Load(shortcut.c_str(), STGM_READ))) return {};
    wchar_t target[MAX_PATH + 1] = {};
    if (link->GetPath(target, MAX_PATH, nullptr, 0) != S_OK) return {};
    return target;
}

// The file whose kind decides whether the address may be passed; empty when it is unknown.
std::wstring LaunchedFile(const std::wstring& path) {
    if (!IsShortcut(path)) return path;
    std::wstring target = ShortcutTarget(path);
    // A shortcut to a shortcut is not followed further.
    if (target.empty() || IsShortcut(target)) return {};
    return target;
}

}  // namespace

bool ArmBrowserDrop(HWND window, DetailState& state) {
    return win::AcceptFileDrops(window, [&state](const std::vector<std::wstring>& paths) {
        StoreBrowserPath(state, paths);
    });
}

void StoreBrowserPath(DetailState& state, const std::vector<std::wstring>& paths) {
    state.BrowserPath = DroppedFilesText(paths);
}

Text BrowserPathText(const DetailState& state) { return GbkFromWide(state.BrowserPath); }

std::wstring LaunchParameters(const std::wstring& browserPath, const Text& address) {
    const std::wstring launched = LaunchedFile(browserPath);
    if (launched.empty()) return {};
    return WideFromGbk(BrowserParameters(GbkFromWide(launched), address));
}

void OpenBookmakerPage(DetailView& view, const DetailState& state, Side side,
                       const win::ShellLauncher& shell) {
    if (state.BrowserPath.empty()) {
        view.ShowNotice(NoBrowserNotice, NoBrowserNoticeTitle);
        return;
    }
    const Text& address = side == Side::A ? state.FirstLinkUrl : state.SecondLinkUrl;
    // Whatever the shell answers is not shown.
    shell.StartProgram(state.BrowserPath, LaunchParameters(state.BrowserPath, address));
}
