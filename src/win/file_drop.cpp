/*
 * Registers an OLE drop target on a window that accepts only shell file lists (CF_HDROP) and hands
 * the dropped paths to a callback. AcceptFileDrops creates the target, gives it to
 * RegisterDragDrop and subclasses the window so that WM_DESTROY revokes the registration. During a
 * drag, DragEnter records whether the data holds files, and DragEnter and DragOver answer the
 * effect from that flag. Drop checks the data again, reads the paths and calls the handler only
 * when a copy or link is chosen and at least one path was read.
 */
#include "win/file_drop.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <utility>

namespace win {
namespace {

// The subclass is added and removed under this id; SetWindowSubclass and RemoveWindowSubclass must
// pass the same id and procedure for the removal to find it.
constexpr UINT_PTR RevokeSubclassId = 0x44524F50;  // "DROP"

// lindex -1 asks for all of the data, held in global memory; the query and the fetch both build
// this same format, so they agree on what counts as files.
FORMATETC FileListFormat() { return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

bool HoldsFiles(IDataObject* data) {
    FORMATETC format = FileListFormat();
    return data && data->QueryGetData(&format) == S_OK;
}

// A copy or a link, never a move: the source must not delete the user's browser after the drop.
DWORD EffectFor(bool files, DWORD allowed) {
    if (!files) return DROPEFFECT_NONE;
    // Copy wins over link when the source allows both. For example, allowed = COPY|MOVE gives
    // COPY, LINK|MOVE gives LINK, and MOVE alone gives NONE.
    if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

std::vector<std::wstring> DroppedPaths(IDataObject* data) {
    std::vector<std::wstring> paths;
    FORMATETC format = FileListFormat();
    STGMEDIUM medium{};
    if (!data || data->GetData(&format, &medium) != S_OK) return paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        {
            // An HDROP is the global handle itself; DragQueryFileW locks it.
            const auto drop = static_cast<HDROP>(medium.hGlobal);
            // Index 0xFFFFFFFF asks for the number of files rather than a name.
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // The first call gives the length without the terminator, so the buffer gets one
                // more character. The count of copied characters then trims it back, and an entry
                // that yields nothing is skipped.
                const UINT length = DragQueryFileW(drop, i, nullptr, 0);
                std::wstring path(length + 1, L'\0');
                const UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
                path.resize(got);
                if (!path.empty()) paths.push_back(std::move(path));
            }
        }
    }
    // Reached on every path after a successful GetData, so the medium is released even when it was
    // not global memory.
    ReleaseStgMedium(&medium);
    return paths;
}

class FileDropTarget final : public IDropTarget {
public:
    explicit FileDropTarget(FileDropHandler onDrop) : onDrop_(std::move(onDrop)) {}
    FileDropTarget(const FileDropTarget&) = delete;
    FileDropTarget& operator=(const FileDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the creator's reference; when Release takes it to 0 the object
    // deletes itself, which is why the destructor is private.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // files_ carries this answer to every DragOver, which receives no data object to check.
        files_ = HoldsFiles(data);
        if (effect) *effect = EffectFor(files_, *effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        if (effect) *effect = EffectFor(files_, *effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        files_ = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        // Drop ignores files_ and fetches the paths again. An empty list gives DROPEFFECT_NONE, so
        // the handler never sees an empty vector.
        files_ = false;
        // With no effect pointer, copy is taken as allowed.
        const DWORD allowed = effect ? *effect : DROPEFFECT_COPY;
        std::vector<std::wstring> paths = HoldsFiles(data) ? DroppedPaths(data) : std::vector<std::wstring>{};
        const DWORD chosen = EffectFor(!paths.empty(), allowed);
        if (effect) *effect = chosen;
        if (chosen != DROPEFFECT_NONE && onDrop_) onDrop_(paths);
        return S_OK;
    }

private:
    ~FileDropTarget() = default;

    std::atomic<ULONG> refs_{1};
    FileDropHandler onDrop_;
    bool files_ = false;
};

// OLE keeps a reference to the target until it is revoked, and that must happen while the
// window still exists.
LRESULT CALLBACK RevokeOnDestroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    if (message == WM_DESTROY) {
        // Releases the reference OLE took at registration; it must run here, while the window
        // still exists.
        RevokeDragDrop(hwnd);
        RemoveWindowSubclass(hwnd, &RevokeOnDestroy, RevokeSubclassId);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

bool AcceptFileDrops(HWND window, FileDropHandler onDrop) {
    if (!window) return false;
    // The target starts with one reference and RegisterDragDrop takes its own, so the Release
    // leaves OLE as the only owner. When registration fails, the same Release frees the target at
    // once.
    auto* target = new FileDropTarget(std::move(onDrop));
    const HRESULT registered = RegisterDragDrop(window, target);
    target->Release();  // OLE holds its own reference while registered
    if (FAILED(registered)) return false;
    // Without the subclass nothing would revoke at destruction, so a failure here undoes the
    // registration.
    if (!SetWindowSubclass(window, &RevokeOnDestroy, RevokeSubclassId, 0)) {
        RevokeDragDrop(window);
        return false;
    }
    return true;
}

}  // namespace win
