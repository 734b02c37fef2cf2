// Sizes are written at 96 DPI and scaled to the DPI of the monitor a window is on.
#pragma once

#include <windows.h>

namespace win {

inline constexpr int DesignDpi = 96;

// The DPI functions of user32 that came with Windows 10 (1607), looked up at run time so the
// program still starts on Windows 7 and 8.1. A missing one is null and the system DPI stands in.
struct DpiFunctions {
    using ForWindow = UINT(WINAPI*)(HWND);
    using ForSystem = UINT(WINAPI*)();
    ForWindow forWindow = nullptr;
    ForSystem forSystem = nullptr;

    // Those this system's user32 has.
    static DpiFunctions OfSystem();
};

// The DPI of the monitor that holds the window, or the system DPI for a null window.
int DpiOf(const DpiFunctions& functions, HWND window);

inline int Scale(int designValue, int dpi) { return MulDiv(designValue, dpi, DesignDpi); }

}  // namespace win
