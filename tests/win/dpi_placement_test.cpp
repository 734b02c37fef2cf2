// The DPI functions looked up at run time with the system DPI standing in for missing ones, and
// where a top-level window opens.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/dpi.h"
#include "win/placement.h"

namespace {

// This is the last fallback, expected whenever no function in the table gives an answer.
int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

UINT WINAPI NoAnswer(HWND) { return 0; }
UINT WINAPI Window120(HWND) { return 120; }
UINT WINAPI System144() { return 144; }

TEST(DpiFunctions, ResolvedFromUser32AtRunTime) {
    using Any = void (*)();
    const win::DpiFunctions found = win::DpiFunctions::OfSystem();
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    // This Wine has both, so the program uses the real ones here.
    ASSERT_NE(found.forWindow, nullptr);
    ASSERT_NE(found.forSystem, nullptr);
    // These are compared as plain function pointers because the table's types and FARPROC differ.
    EXPECT_EQ(reinterpret_cast<Any>(found.forWindow), reinterpret_cast<Any>(GetProcAddress(user32, "GetDpiForWindow")));
    EXPECT_EQ(reinterpret_cast<Any>(found.forSystem), reinterpret_cast<Any>(GetProcAddress(user32, "GetDpiForSystem")));
}

TEST(DpiFunctions, EachMissingOneFallsBackToTheNextSource) {
    const HWND desktop = GetDesktopWindow();
    const struct {
        const char* what;
        win::DpiFunctions table;
        HWND window;
        int expected;
    } cases[] = {
        {"none, a window: the screen's DPI", {}, desktop, ScreenDpi()},
        {"none, no window", {}, nullptr, ScreenDpi()},
        {"both, a window", {&Window120, &System144}, desktop, 120},
        {"both, no window", {&Window120, &System144}, nullptr, 144},
        {"only the system's", {nullptr, &System144}, desktop, 144},
        {"a window's that answers 0", {&NoAnswer, nullptr}, desktop, ScreenDpi()},
    };
    // "both, no window" gives 144 because the window function is not used without a window, and a
    // zero from the window function with no system function reaches the screen DPI.
    for (const auto& c : cases) EXPECT_EQ(win::DpiOf(c.table, c.window), c.expected) << c.what;
}

TEST(OpeningPlace, CentredWhileItFitsElseOnTheWorkArea) {
    const RECT full{0, 0, 1024, 768};
    const RECT taskbarBelow{0, 0, 1024, 728};
    const RECT taskbarLeft{60, 0, 1024, 768};
    const struct {
        const char* what;
        SIZE outer;
        RECT workArea;
        POINT expected;
    } cases[] = {
        {"main window at 96 DPI", {625, 438}, full, {199, 165}},
        {"odd sizes truncate", {624, 437}, full, {200, 165}},
        {"just fits", {1024, 768}, full, {0, 0}},
        {"guide window at 144 DPI: caption on screen", {854, 1044}, full, {85, 0}},
        {"wider and taller than the screen", {1100, 900}, full, {0, 0}},
        {"centred would run under a taskbar", {600, 740}, taskbarBelow, {212, 0}},
        {"centred would start under a taskbar on the left", {1000, 400}, taskbarLeft, {60, 184}},
        {"taller than the work area below a top bar", {400, 800}, {0, 30, 1024, 768}, {312, 30}},
    };
    // For the first case, x is (1024 - 625) / 2 = 199 and y is (768 - 438) / 2 = 165. Taller than
    // the work area puts the top at the work area's top: 0, or 30 below a top bar. A centred x of
    // 12 that would fall under a 60-wide taskbar on the left becomes 60.
    for (const auto& c : cases) {
        // The screen size and the work area are passed separately, because the taskbar cases
        // centre on one and are held within the other.
        const POINT at = win::OpeningPlace(c.outer, {1024, 768}, c.workArea);
        EXPECT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_EQ(at.y, c.expected.y) << c.what;
    }
}

}  // namespace
