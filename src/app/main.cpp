// The program entry. It reads no command line.
#include <windows.h>

#include "app/build_endpoints.h"
#include "app/program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    static DetailState state;
    return RunProgram(instance, showCommand, Services{BuildTimeEndpoints(), {}, nullptr}, state);
}
