#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Value.h"
#include "kit/net/NetworkStatusMonitor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The program's command line: where it keeps its files, what phone it runs as, how it shows, and
// whether a script drives it.
struct ProgramOptions {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> settings;
    std::optional<std::filesystem::path> pictures;
    bool is4Inch = true;
    std::optional<std::string> systemVersion;
    float windowScale = 1;
    bool headless = false;
    // A script file, or "-" for standard input.
    std::optional<std::string> script;
    // The push payload the program is launched from (a JSON object).
    std::optional<Value> launchPush;
    // Whether push registration answers with the device token kept in Library/ (else it fails).
    bool pushToken = true;
    // The network every status monitor reports, instead of what it finds.
    std::optional<NetworkStatus> network;
    // Where the launch's moments are written (see StartupTimeline).
    std::optional<std::filesystem::path> timeline;
    bool help = false;
    bool version = false;
    // Information lines too, not only warnings and errors.
    bool verbose = false;

    // The options of arguments (without the program's name), as "--name value", "--name=value" or an
    // unambiguous abbreviation of the name; an error giving the reason when one is unknown or
    // ambiguous, lacks its value or has a value that is not valid, or an argument is not an option.
    static ErrorOr<ProgramOptions> parse(const std::vector<std::string>& arguments);
    // The window's scale without --scale: GDK_SCALE when it holds a valid scale, else 1.
    static float defaultWindowScale();
    // What --help prints.
    static std::string usage();
    // A network as --network and the script's network command write it: "wifi", "wwan" or "none".
    static std::optional<NetworkStatus> parseNetwork(std::string_view text);

    // Sets the kit up as the options say: settings file (without --settings, the one among the resources
    // when there is one), home folder, device profile, pictures folder, the push device token, steered
    // network, the launch's timeline. An error giving the reason when the settings file, the home
    // folder or the timeline cannot be used.
    ErrorOr<void> apply() const;
    // The launch options handed to the application: the push payload under its key, when there is one.
    Value launchOptions() const;
};

}  // namespace kit
