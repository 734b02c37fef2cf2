// The life of the process: start-up, the message loop, shutdown.
#pragma once

#include <windows.h>

#include "app/services.h"
#include "detail/detail_state.h"

// Runs the program with the given services. state is released once the message loop has ended,
// and left alone when the main window could not be made. Returns the process exit status: 0 on a
// normal end, non-zero when the window could not be made.
int RunProgram(HINSTANCE instance, int showCommand, const Services& services, DetailState& state);
