// What the program hands its main window at start-up: where the data server is, the shell that
// opens addresses and starts the browser, who is told when a refresh's steps end, and the DPI
// functions the system has. The program hands in the build-time server, the real shell and the
// system's DPI functions; tests and the benchmark their own.
#pragma once

#include "feed/refresh.h"
#include "net/endpoints.h"
#include "win/dpi.h"
#include "win/shell_launcher.h"

struct Services {
    Endpoints endpoints;
    win::ShellLauncher shell;
    RefreshProbe* refreshProbe = nullptr;  // not owned; must outlive the window
    win::DpiFunctions dpi = win::DpiFunctions::OfSystem();
};
