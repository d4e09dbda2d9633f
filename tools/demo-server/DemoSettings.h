#pragma once

#include "kit/base/Settings.h"

#include <filesystem>

namespace talvex::demo {

// Settings that point every server of the program at a demo server on 127.0.0.1:port, with the
// demo application keys the server registers (for tests and the demo, never real ones).
kit::Settings demoSettings(int port);

// Writes demoSettings(port) as a settings file (atomically); false when it cannot be written.
bool writeDemoSettings(const std::filesystem::path& file, int port);

}  // namespace talvex::demo
