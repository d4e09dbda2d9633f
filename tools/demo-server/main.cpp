// talvex-demo-server: the demo content server on 127.0.0.1.
//   talvex-demo-server --port N --data DIR --log FILE [options]   (--help lists them)
// The first line on standard output is "listening on PORT"; SIGINT or SIGTERM stops it.
#include "DemoServer.h"

#include <getopt.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Turns the command line into the options of one DemoServer, runs it and holds the process until a
// stop signal comes. Each option is checked as it is parsed, and the required ones once parsing
// ends, so a bad command line ends the program before a server exists. The main thread then only
// waits, and it stops the server itself. The exit status is 0 after a stop signal, --help or
// --version, 1 when the server cannot start and 2 for a bad command line or settings file.
constexpr const char* kUsage =
    "Usage: talvex-demo-server --port N --data DIR --log FILE [options]\n"
    "\n"
    "Serves the demo content, search and ping servers and the microblog stand-in on 127.0.0.1.\n"
    "\n"
    "  --port N              the port to listen on; 0 takes a free one (printed as \"listening on PORT\")\n"
    "  --data DIR            where the served pictures and state are kept\n"
    "  --log FILE            the ping log\n"
    "  --access-log FILE     a line per request\n"
    "  --settings FILE       the program's settings file, for the microblog stand-in's keys\n"
    "  --seed S              the seed of the generated content (0 to 4294967295)\n"
    "  --fault PATH=MODE     answer requests for PATH with a fault (may be given more than once)\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "\n"
    "SIGINT or SIGTERM stops the server.\n";

int usage(const std::string& problem) {
    std::cerr << "talvex-demo-server: " << problem << "\n(talvex-demo-server --help lists the options)\n";
    return 2;
}

// Accepts digits only, so "-1", "+5" and " 80" are refused. At most 18 digits always fit a long
// long, which keeps std::stoll from throwing. A number out of range is still written to out:
// "70000" as a port returns false but leaves 70000 there, so callers must not use out after a
// failure.
bool wholeNumber(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return false;
    out = std::stoll(text);
    return out >= low && out <= high;
}

}  // namespace

int main(int argc, char** argv) {
    talvex::demo::DemoServer::Options options;
    // -1 means no --port was given, since 0 is a valid request for a free port.
    long long port = -1;
    std::string settingsFile;
    // getopt_long returns these values, which start at 1 to stay clear of its own results -1, ':'
    // and '?'.
    enum { Port = 1, Data, Log, AccessLog, Settings, Seed, Fault, Help, Version };
    const option longOptions[] = {
        {"port", required_argument, nullptr, Port},
        {"data", required_argument, nullptr, Data},
        {"log", required_argument, nullptr, Log},
        {"access-log", required_argument, nullptr, AccessLog},
        {"settings", required_argument, nullptr, Settings},
        {"seed", required_argument, nullptr, Seed},
        {"fault", required_argument, nullptr, Fault},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    // Silences getopt's own messages, so that usage() alone reports problems.
    opterr = 0;
    int code = 0;
    // The leading colon makes a missing value come back as ':' instead of '?'; no short options
    // are defined.
    while ((code = getopt_long(argc, argv, ":", longOptions, nullptr)) != -1) {
        // optarg is null for options that take no value.
        const std::string value = optarg ? optarg : "";
        long long number = 0;
        switch (code) {
            case Port:
                if (!wholeNumber(value, 0, 65535, port)) return usage("not a port: " + value);
                break;
            case Data:
                options.dataDir = value;
                break;
            case Log:
                options.logFile = value;
                break;
            case AccessLog:
                options.accessLogFile = value;
                break;
            case Settings:
                settingsFile = value;
                break;
            case Seed:
                if (!wholeNumber(value, 0, 4294967295LL, number)) return usage("not a seed: " + value);
                options.seed = std::uint64_t(number);
                break;
            case Fault:
                options.faults.push_back(value);
                break;
            case Help:
                std::cout << kUsage;
                return 0;
            case Version:
                std::cout << "talvex-demo-server " << TALVEX_VERSION << "\n";
                return 0;
            case ':':
                return usage(std::string(argv[optind - 1]) + " needs a value");
            default:
                return usage("unknown or ambiguous option " + std::string(argv[optind - 1]));
        }
    }
    if (optind < argc) return usage("unexpected argument " + std::string(argv[optind]));
    // An empty value, as in --data "", counts as missing.
    if (port < 0 || options.dataDir.empty() || options.logFile.empty()) {
        return usage("--port, --data and --log are required");
    }
    if (!settingsFile.empty()) {
        if (auto loaded = kit::Settings::load(settingsFile); !loaded)
            return usage(loaded.error().description);
        options.settings = kit::Settings::current();
    }

    // Block the stop signals before any thread starts, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit this mask from their creator. A signal that arrives during start-up stays
    // pending, and sigwait then takes it at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    talvex::demo::DemoServer server(std::move(options));
    std::string error;
    if (!server.start(int(port), &error)) {
        std::cerr << "talvex-demo-server: " << error << "\n";
        return 1;
    }
    // std::endl flushes, so a program reading this through a pipe sees the line immediately.
    std::cout << "listening on " << server.port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
