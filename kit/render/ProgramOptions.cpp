/*
 * Turns the command line into a set of options and then puts them into effect. parse only reads
 * and checks: it stops at the first word it cannot accept and answers with an error meant for the
 * user. apply then changes the program's shared state, such as the log level, the home folder, the
 * device profile and the network status, in an order that matters, and a failure part way leaves
 * the earlier steps in effect. launchOptions separately wraps the push payload for the launch.
 */
#include "kit/render/ProgramOptions.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Log.h"
#include "kit/base/Settings.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/render/ScriptDriver.h"
#include "kit/render/StartupTimeline.h"
#include "kit/security/DeviceToken.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kit {
namespace {

// The limit itself is allowed. The error text for --scale in parse spells out the same number, so
// the two must change together.
constexpr float kMaxWindowScale = 4;

// Whether files can be made and removed in folder: tried, since access() says yes to root even where
// nothing can be made (a read-only file system, /sys). Named as the temporaries of atomic writes, so a
// probe left behind by a cut-off run is removed at the next start.
bool canWriteIn(const std::filesystem::path& folder) {
    // mkostemp writes the name it chose over the six X characters, so probe must be a writable
    // string and afterwards holds the real path for unlink.
    std::string probe = (folder / ".home.XXXXXX").string();
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    // A folder where the probe can be made but not removed counts as not writable.
    return ::unlink(probe.c_str()) == 0;
}

std::optional<float> parseScale(const std::string& text) {
    float value = 0;
    // from_chars ignores the locale and skips no leading blanks, and it stops at the first
    // character that does not fit. Comparing end with the end of the text therefore refuses "2x",
    // while "0.5" and "2" pass. It also reads "nan", which the comparisons with the limits would
    // let through, hence the test for a finite value.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > kMaxWindowScale)
        return std::nullopt;
    return value;
}

// A system version as the phone writes it: numbers separated by dots ("7.0", "6.1.4").
bool isVersion(const std::string& text) {
    // A dot at the start has to be refused before the loop, which looks at the character before
    // each dot and would otherwise reach in front of the text.
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A dot may not follow another dot, and anything else must be a digit: "7" and "6.1.4"
        // pass, "6..1" and "7b" do not.
        if (c == '.' ? text[i - 1] == '.' : (c < '0' || c > '9')) return false;
    }
    return true;
}

// Why getopt_long refused an argument: an option it does not know (only its name, without a value), one
// that takes no value given one, or an abbreviation of several.
std::string unknownOption(const std::string& given, const option* options) {
    // Only the part before '=' is kept, so the value does not turn up in the message.
    std::string name = given.substr(0, given.find('='));
    if (name.rfind("--", 0) != 0) return "unknown option " + name;
    std::string stem = name.substr(2);
    std::vector<std::string> matches;
    for (const option* o = options; o->name; ++o) {
        std::string candidate = o->name;
        // getopt_long accepts a full name, so one that was refused can only have carried a value
        // it does not take, as in "--headless=1".
        if (candidate == stem) return "--" + stem + " takes no value";
        // Prefix matches are gathered in table order: "--s" finds --settings, --script,
        // --system-version and --scale, and the message lists all four.
        if (candidate.rfind(stem, 0) == 0) matches.push_back("--" + candidate);
    }
    if (matches.size() < 2) return "unknown option " + name;
    std::string list;
    for (const std::string& match : matches) list += (list.empty() ? "" : ", ") + match;
    return "ambiguous option " + name + " (" + list + ")";
}

}  // namespace

ErrorOr<ProgramOptions> ProgramOptions::parse(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    // The desktop's scale is set first, so that a --scale found later replaces it.
    options.windowScale = defaultWindowScale();
    auto fail = [](std::string reason) { return Error{.description = std::move(reason)}; };
    enum {
        // The codes from 1 to 14 stay clear of the characters getopt_long can return here: ':' for
        // a missing value, '?' for a refused option and 'h'. Help is 'h' itself, so that -h and
        // --help end in the same case. A new option needs a code here, a row in the table, a case
        // in the switch and a line in usage.
        Home = 1,
        Settings,
        Pictures,
        Script,
        Device,
        SystemVersion,
        Scale,
        Network,
        LaunchPush,
        Headless,
        NoPushToken,
        Verbose,
        Timeline,
        Version,
        Help = 'h'
    };
    const option longOptions[] = {
        {"home", required_argument, nullptr, Home},
        {"settings", required_argument, nullptr, Settings},
        {"pictures", required_argument, nullptr, Pictures},
        {"script", required_argument, nullptr, Script},
        {"device", required_argument, nullptr, Device},
        {"system-version", required_argument, nullptr, SystemVersion},
        {"scale", required_argument, nullptr, Scale},
        {"network", required_argument, nullptr, Network},
        {"launch-push", required_argument, nullptr, LaunchPush},
        {"headless", no_argument, nullptr, Headless},
        {"no-push-token", no_argument, nullptr, NoPushToken},
        {"verbose", no_argument, nullptr, Verbose},
        {"timeline", required_argument, nullptr, Timeline},
        {"version", no_argument, nullptr, Version},
        {"help", no_argument, nullptr, Help},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long wants the program's name first and writable strings; it keeps its place in globals,
    // which optind = 0 starts afresh.
    std::vector<std::string> words = arguments;
    std::string program = "talvex";
    std::vector<char*> argv{program.data()};
    // argv only points into words and program, so neither may change or go away while getopt_long
    // runs. The closing null is not counted in argc.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    optind = 0;
    // This keeps getopt_long from printing messages of its own; the reasons go back through fail
    // instead.
    opterr = 0;
    int code = 0;
    // The colon that opens ":h" makes a missing value come back as ':' rather than '?', which is
    // how the two errors are told apart. An option given twice keeps its last value, since each
    // case simply overwrites.
    while ((code = getopt_long(argc, argv.data(), ":h", longOptions, nullptr)) != -1) {
        const std::string value = optarg ? optarg : "";
        // Once a long option has been read, optind stands one past it, so the word before is the
        // refused one. After an option with a separate value this is the value instead, but given
        // is only used in the error cases.
        const std::string given = argv[optind - 1];
        switch (code) {
            case Home:
                options.home = value;
                break;
            case Settings:
                options.settings = value;
                break;
            case Pictures:
                options.pictures = value;
                break;
            case Script:
                options.script = value;
                break;
            case Timeline:
                options.timeline = value;
                break;
            case Headless:
                options.headless = true;
                break;
            case NoPushToken:
                options.pushToken = false;
                break;
            case Verbose:
                options.verbose = true;
                break;
            case Version:
                options.version = true;
                break;
            // Neither --help nor --version ends the loop, so a wrong option after them is still
            // reported.
            case Help:
                options.help = true;
                break;
            case Device:
                if (value != "iphone4" && value != "iphone5")
                    return fail("--device must be iphone4 or iphone5");
                options.is4Inch = value == "iphone5";
                break;
            case SystemVersion:
                if (!isVersion(value)) return fail("--system-version must be a version such as 7.0");
                options.systemVersion = value;
                break;
            case Scale: {
                // "0", "5" and "2x" all come back empty and share one message.
                auto scale = parseScale(value);
                if (!scale) return fail("--scale must be a number above 0 and at most 4");
                options.windowScale = *scale;
                break;
            }
            case Network:
                options.network = parseNetwork(value);
                // The check follows the assignment, so an unknown word leaves through the error
                // and is not mistaken for an absent option.
                if (!options.network) return fail("--network must be wifi, wwan or none");
                break;
            case LaunchPush: {
                auto payload = parseJson(value);
                // Valid JSON of another kind, such as a list or a number, is refused as well,
                // because the payload is later handed on as an object.
                if (!payload || !payload->is_object()) return fail("--launch-push must be a JSON object");
                options.launchPush = std::move(*payload);
                break;
            }
            case ':':
                return fail(given + " needs a value");
            default:
                return fail(unknownOption(given, longOptions));
        }
    }
    // Words that are not options stay behind when the loop ends, and words after a bare "--" do
    // too. The program takes none, so the first one is an error.
    if (optind < argc) return fail("unexpected argument " + std::string(argv[optind]));
    return options;
}

float ProgramOptions::defaultWindowScale() {
    // The desktop's own scale for windows that do not follow the display's, when it says one.
    const char* desktop = std::getenv("GDK_SCALE");
    // "2" gives 2; a variable that is unset, not a number or above the limit gives 1 without an
    // error, since the user may not have set it for this program.
    return desktop ? parseScale(desktop).value_or(1) : 1;
}

std::string ProgramOptions::usage() {
    // The text is wrapped by hand, and the defaults and accepted values in it are written out, so
    // a change to them in parse or its helpers has to be repeated here. The script commands come
    // from ScriptDriver at run time and are joined in the middle.
    return "Usage: talvex [options]\n"
           "\n"
           "  --home DIR            keep the application's files in DIR (default: ~/.local/share/talvex,\n"
           "                        its caches in ~/.cache/talvex)\n"
           "  --settings FILE       read the build's settings from FILE (default: settings.json of the\n"
           "                        resources, beside the program or in ../share/talvex)\n"
           "  --device iphone4|iphone5\n"
           "                        the phone to run as: 320x480 or 320x568 points (default: iphone5)\n"
           "  --system-version X    the system version to report, e.g. 6.1 or 7.0 (default: 7.0)\n"
           "  --scale N             the window's size as a multiple of the screen's points (default: "
           "GDK_SCALE,\n"
           "                        else 1); lowered to fit the display\n"
           "  --headless            run without a window (no display needed)\n"
           "  --script FILE         drive the program with the commands in FILE; - reads standard input\n"
           "  --pictures DIR        save pictures to DIR instead of the user's pictures folder\n"
           "  --launch-push JSON    launch as from a remote notification with this payload\n"
           "  --no-push-token       registration for remote notifications fails (no device token)\n"
           "  --network wifi|wwan|none\n"
           "                        the network the program sees (default: what the system reports)\n"
           "  --verbose             also log what the program does, not only what went wrong\n"
           "  --timeline FILE       write when the launch reaches each moment (first frame, categories,\n"
           "                        grid, uncovered) to FILE, in seconds of the monotonic clock\n"
           "  --help                show this text\n"
           "  --version             show the version\n"
           "\n"
           "Options may be shortened while they stay unambiguous, and values given as --name=value.\n"
           "talvex-demo (scripts/demo in a checkout) passes its options on to the program, against the demo\n"
           "content server (e.g. talvex-demo --scale 2).\n"
           "SIGTERM and SIGINT end the program as closing its window does (status 0); a second one while it\n"
           "stops ends it at once.\n"
           "\n"
           "Script commands, one a line (coordinates in points; # starts a comment):\n" +
           ScriptDriver::commandsHelp() +
           "TEXT and NAME may be written in double quotes, with JSON escapes. A wait that times out, or a\n"
           "command that cannot be carried out, fails the script.\n"
           "\n"
           // The manual page's section (help2man's form of a heading); it runs to the end.
           "*Keys*\n"
           "In the window the mouse is the finger, and the wheel and the keys do what a finger does at "
           "their\n"
           "place:\n"
           "  wheel                 scrolls what is under the pointer, within its content; sideways it "
           "turns\n"
           "                        the full-screen pictures\n"
           "  Left, Right           turn the full-screen pictures, also under their overlay, details and\n"
           "                        preview\n"
           "  Down                  a downward swipe on the full-screen pictures: closes the hint, preview "
           "or\n"
           "                        details on top, else the pictures\n"
           "  Escape, Alt+Left      go back: the screen's back button, the search panel's cancel button, on\n"
           "                        the full-screen pictures as Down; an alert's cancel button\n"
           "  Page Up, Page Down    scroll a list by a page\n"
           "  Home, End             to the start or the end of a list\n"
           "  (at a list's end)     Page Down, End or a notch of the wheel load more, as a pull up\n"
           "  F5                    refresh the list, as a pull down\n"
           "  Tab                   the next text input of the screen\n"
           "  Ctrl+V, Ctrl+C, Ctrl+X\n"
           "                        paste, copy and cut in the text input that has the keyboard; there the\n"
           "                        arrows, Home and End move the caret\n"
           "  F1                    the home button: the program goes to the background and comes back\n"
           "  Ctrl+Q                quit, as closing the window does\n";
}

std::optional<NetworkStatus> ProgramOptions::parseNetwork(std::string_view text) {
    // The match is exact, including case: "WiFi" is refused.
    if (text == "wifi") return NetworkStatus::ReachableViaWiFi;
    if (text == "wwan") return NetworkStatus::ReachableViaWWAN;
    if (text == "none") return NetworkStatus::NotReachable;
    return std::nullopt;
}

ErrorOr<void> ProgramOptions::apply() const {
    // The level is set first so that it already holds for the steps that follow.
    setLogLevel(verbose ? LogLevel::Info : LogLevel::Warning);
    std::filesystem::path file = settings.value_or(Bundle::resourceRoot() / "settings.json");
    // A file named by the user must load, so a missing one is reported. The default file may be
    // absent, and is then skipped, but one that exists and does not load is an error too.
    if (settings || AppHome::exists(file)) {
        if (auto loaded = Settings::load(file.string()); !loaded) return loaded;
    }
    // The new root has to be set before it is read back below, or the check would test the default
    // folder instead of the chosen one.
    if (home) AppHome::setRoot(*home);
    // A home that cannot be written would lose every setting and download without a word.
    std::filesystem::path root = AppHome::root();
    // The folder is created first because the probe needs it to exist. The message mentions --home
    // only when that option chose the folder.
    if (!AppHome::makeDirectories(root) || !canWriteIn(root))
        return Error{.description = "cannot keep the application's files in " + root.string() +
                                    (home ? " (--home)" : "")};
    // The changes are made on a local profile and take effect together at set. The system version
    // keeps its current value unless the option was given, while is4Inch is written every time.
    DeviceProfile profile = DeviceProfile::current();
    profile.setIs4Inch(is4Inch);
    if (systemVersion) profile.setSystemVersion(*systemVersion);
    DeviceProfile::set(profile);
    if (pictures) PhotoAlbumSaver::setPicturesFolder(*pictures);
    // The function itself is handed over, not its result, so no token is asked for at this point.
    // With --no-push-token the source is null, which the usage text describes as registration
    // failing.
    Application::shared().setRemoteNotificationDeviceTokenSource(
        pushToken ? std::function<std::string()>(&DeviceToken::value) : nullptr);
    // Without the option no simulated status is set here, and the usage text promises what the
    // system reports.
    if (network) NetworkStatusMonitor::setSimulatedStatus(network);
    // The file is opened right away, so a path that cannot be written ends the start with an error
    // instead of losing the timings.
    if (timeline && !StartupTimeline::open(*timeline))
        return Error{.description = "cannot write the timeline " + timeline->string()};
    return {};
}

// Without --launch-push the result is an empty object rather than null. The payload is copied in,
// so calling this again gives the same answer.
Value ProgramOptions::launchOptions() const {
    Value options = Value::object();
    if (launchPush) options[Application::LaunchOptionsRemoteNotificationKey] = *launchPush;
    return options;
}

}  // namespace kit
