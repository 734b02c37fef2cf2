/*
 * Fills the endpoints from the server base fixed in the build.
 */
#include "app/build_endpoints.h"

Endpoints BuildTimeEndpoints() { return Endpoints{CORVANTA_SERVER_BASE}; }
