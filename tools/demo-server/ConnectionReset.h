#pragma once

#include <httplib.h>

namespace talvex::demo {

// Resets the client's connection of a request at once, before any answer: the client sees
// "connection reset by peer". The server keeps its descriptor (now reading /dev/null), so the
// number is not reused before the server closes it. False when the connection is not found.
bool resetConnection(const httplib::Request& request);

}  // namespace talvex::demo
