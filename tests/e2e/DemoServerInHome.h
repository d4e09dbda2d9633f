#pragma once

#include "DemoServer.h"
#include "DemoSettings.h"

#include <filesystem>

namespace talvex::test {

// A demo server's options with its data and logs in a test's home, on the demo settings.
inline demo::DemoServer::Options demoServerOptions(const std::filesystem::path& home) {
    demo::DemoServer::Options options;
    options.dataDir = home / "demo-data";
    options.logFile = home / "ping.log";
    options.accessLogFile = home / "access.log";
    options.settings = demo::demoSettings(0);
    return options;
}

}  // namespace talvex::test
