#include "win/dpi.h"

namespace win {
namespace {

// What Windows before 10 offers: one DPI for the whole session.
int DeviceDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
}

template <typename F>
F Lookup(HMODULE module, const char* name) {
    // The usual detour through a generic function pointer keeps the compiler's cast check quiet.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

DpiFunctions DpiFunctions::OfSystem() {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return {};
    return {Lookup<ForWindow>(user32, "GetDpiForWindow"), Lookup<ForSystem>(user32, "GetDpiForSystem")};
}

int DpiOf(const DpiFunctions& functions, HWND window) {
    UINT dpi = 0;
    if (window && functions.forWindow) dpi = functions.forWindow(window);
    if (dpi == 0 && functions.forSystem) dpi = functions.forSystem();
    if (dpi == 0) dpi = static_cast<UINT>(DeviceDpi());
    return dpi ? static_cast<int>(dpi) : DesignDpi;
}

}  // namespace win
