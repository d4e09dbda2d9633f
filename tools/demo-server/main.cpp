// talvex-demo-server: the demo content server on 127.0.0.1.
//   talvex-demo-server --port N --data DIR --log FILE [--access-log FILE] [--settings FILE] [--seed S]
//                      [--fault PATH=MODE]...
// The first line on standard output is "listening on PORT"; SIGINT or SIGTERM stops it.
#include "DemoServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

int usage(const std::string& problem) {
    std::cerr << "talvex-demo-server: " << problem << "\n"
              << "usage: talvex-demo-server --port N --data DIR --log FILE [--access-log FILE] "
                 "[--settings FILE] [--seed S] [--fault PATH=MODE]...\n";
    return 2;
}

bool wholeNumber(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return false;
    out = std::stoll(text);
    return out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    talvex::demo::DemoServer::Options options;
    long long port = -1;
    std::string settingsFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) return usage("missing value after " + std::string(flag));
        const std::string value = argv[++i];
        long long number = 0;
        if (flag == "--port") {
            if (!wholeNumber(value, 0, 65535, port)) return usage("not a port: " + value);
        } else if (flag == "--data") {
            options.dataDir = value;
        } else if (flag == "--log") {
            options.logFile = value;
        } else if (flag == "--access-log") {
            options.accessLogFile = value;
        } else if (flag == "--settings") {
            settingsFile = value;
        } else if (flag == "--seed") {
            if (!wholeNumber(value, 0, 4294967295LL, number)) return usage("not a seed: " + value);
            options.seed = std::uint64_t(number);
        } else if (flag == "--fault") {
            options.faults.push_back(value);
        } else {
            return usage("unknown option " + std::string(flag));
        }
    }
    if (port < 0 || options.dataDir.empty() || options.logFile.empty()) {
        return usage("--port, --data and --log are required");
    }
    if (!settingsFile.empty()) {
        std::string error;
        if (!kit::Settings::load(settingsFile, &error)) return usage(error);
        options.settings = kit::Settings::current();
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    talvex::demo::DemoServer server(std::move(options));
    std::string error;
    if (!server.start(int(port), &error)) {
        std::cerr << "talvex-demo-server: " << error << "\n";
        return 1;
    }
    std::cout << "listening on " << server.port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
