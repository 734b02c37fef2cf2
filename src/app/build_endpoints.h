// The data server the program itself talks to, fixed when it is built.
#pragma once

#include "net/endpoints.h"

// From the CMake cache variable CORVANTA_SERVER_BASE.
Endpoints BuildTimeEndpoints();
