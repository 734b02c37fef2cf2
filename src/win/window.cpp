/*
 * Ties C++ window objects to their HWNDs and counts the live top-level windows. Procedure takes
 * the object from CreateWindowExW's create parameter at WM_NCCREATE, stores it in GWLP_USERDATA
 * and forwards every later message to HandleMessage. WM_NCDESTROY, or an earlier DestroyDetached,
 * clears that link and lowers the count, posting WM_QUIT for the last window when that is turned
 * on. The message loop runs each message through the Esc check before translating and dispatching
 * it.
 */
#include "win/window.h"

namespace win {
namespace {
// Raised only at WM_NCCREATE, and lowered once per window by either WM_NCDESTROY or
// DestroyDetached.
int liveTopLevel = 0;
bool quitWhenLastCloses = false;
}

Window::~Window() { DestroyDetached(); }

void Window::DestroyDetached() {
    // Called while the object is being destroyed: detached first, so no handler of a part that
    // has already gone runs while the window and its controls are destroyed.
    if (hwnd_) {
        // With USERDATA zeroed, Procedure sends every later message, WM_NCDESTROY included,
        // straight to DefWindowProcW. The count is therefore lowered here and not a second time
        // there.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        const HWND h = hwnd_;
        hwnd_ = nullptr;
        if (topLevel_ && --liveTopLevel == 0 && quitWhenLastCloses) PostQuitMessage(0);
        topLevel_ = false;
        DestroyWindow(h);
    }
}

int Window::LiveTopLevelWindows() { return liveTopLevel; }
void Window::QuitWhenLastWindowCloses(bool on) { quitWhenLastCloses = on; }

bool Window::IsProgramWindow(HWND window) {
    // The class's procedure, not the window's: a subclassed window of ours is still ours.
    return window && GetClassLongPtrW(window, GCLP_WNDPROC) == reinterpret_cast<ULONG_PTR>(&Procedure);
}

bool Window::RegisterWindowClass(WNDCLASSEXW wc) {
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Procedure;
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // A class that is already registered stays as it was, so the wc of any later call is ignored.
    if (GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing)) return true;
    return RegisterClassExW(&wc) != 0;
}

bool Window::CreateWindowOf(const wchar_t* className, DWORD exStyle, const wchar_t* title,
                            DWORD style, int x, int y, int width, int height, HWND parent,
                            HMENU menu, HINSTANCE instance) {
    // this travels as lpCreateParams and is picked up at WM_NCCREATE.
    return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, menu,
                           instance, this) != nullptr;
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return Default(message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // DefWindowProcW runs first; when it refuses WM_NCCREATE, creation fails and no object is
        // attached.
        const LRESULT ok = DefWindowProcW(hwnd, message, wParam, lParam);
        if (!ok || !self) return ok;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
        // Top-level means without WS_CHILD, so owned popups are counted too.
        self->topLevel_ = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0;
        if (self->topLevel_) ++liveTopLevel;
        return ok;
    }
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The object handles WM_NCDESTROY while still attached, and is detached only afterwards,
        // so no later message reaches it.
        const LRESULT result = self->HandleMessage(message, wParam, lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        if (self->topLevel_) {
            self->topLevel_ = false;
            if (--liveTopLevel == 0 && quitWhenLastCloses) PostQuitMessage(0);
        }
        return result;
    }
    return self->HandleMessage(message, wParam, lParam);
}

bool HandleEscape(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE || !msg.hwnd) return false;
    const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!Window::IsProgramWindow(root)) return false;
    PostMessageW(root, WM_CLOSE, 0, 0);
    return true;
}

void TranslateAndDispatch(MSG& msg) {
    if (HandleEscape(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int RunMessageLoop() {
    MSG msg{};
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) TranslateAndDispatch(msg);
    // GetMessageW returns -1 on error, which ends the loop with 1; 0 means WM_QUIT, whose wParam
    // is the exit code.
    return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

}  // namespace win
