// Runs the program's start-up and message loop, and opens GuideWindow from the help menu as soon
// as the loop runs. The guide window test closes the windows from outside and reads the exit status.
#include <windows.h>

#include "app/main_window_layout.h"
#include "app/program.h"
#include "detail/detail_state.h"

namespace {

void CALLBACK OpenGuide(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (HWND main = FindWindowW(L"CorvantaMainWindow", nullptr))
        SendMessageW(main, WM_COMMAND, main_window::MenuGuide, 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetTimer(nullptr, 0, 0, OpenGuide);
    // Nothing is fetched or opened on the way; a port nobody listens on will do.
    static DetailState state;
    return RunProgram(instance, SW_SHOWNORMAL, Services{Endpoints{"http://127.0.0.1:1"}, {}, nullptr}, state);
}
