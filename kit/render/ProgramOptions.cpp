#include "kit/render/ProgramOptions.h"

#include "kit/base/DeviceProfile.h"
#include "kit/base/Settings.h"
#include "kit/components/PhotoAlbumSaver.h"
#include "kit/render/ScriptDriver.h"
#include "kit/render/StartupTimeline.h"
#include "kit/security/DeviceToken.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/ui/Application.h"

#include <charconv>
#include <cmath>

namespace kit {
namespace {

constexpr float kMaxWindowScale = 4;

std::optional<float> parseScale(const std::string& text) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > kMaxWindowScale)
        return std::nullopt;
    return value;
}

// A system version as the phone writes it: numbers separated by dots ("7.0", "6.1.4").
bool isVersion(const std::string& text) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' ? text[i - 1] == '.' : (c < '0' || c > '9')) return false;
    }
    return true;
}

}  // namespace

std::optional<ProgramOptions> ProgramOptions::parse(const std::vector<std::string>& arguments,
                                                    std::string* error) {
    ProgramOptions options;
    auto fail = [&](std::string reason) -> std::optional<ProgramOptions> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        if (name == "--no-push-token") {
            options.pushToken = false;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            bool known = name == "--home" || name == "--settings" || name == "--device" ||
                         name == "--system-version" || name == "--scale" || name == "--script" ||
                         name == "--pictures" || name == "--launch-push" || name == "--network" ||
                         name == "--timeline";
            return fail(known ? name + " needs a value" : "unknown option " + name);
        }
        const std::string& value = arguments[++i];
        if (name == "--home") {
            options.home = value;
        } else if (name == "--settings") {
            options.settings = value;
        } else if (name == "--pictures") {
            options.pictures = value;
        } else if (name == "--script") {
            options.script = value;
        } else if (name == "--timeline") {
            options.timeline = value;
        } else if (name == "--device") {
            if (value != "iphone4" && value != "iphone5") return fail("--device must be iphone4 or iphone5");
            options.is4Inch = value == "iphone5";
        } else if (name == "--system-version") {
            if (!isVersion(value)) return fail("--system-version must be a version such as 7.0");
            options.systemVersion = value;
        } else if (name == "--scale") {
            auto scale = parseScale(value);
            if (!scale) return fail("--scale must be a number above 0 and at most 4");
            options.windowScale = *scale;
        } else if (name == "--network") {
            options.network = parseNetwork(value);
            if (!options.network) return fail("--network must be wifi, wwan or none");
        } else if (name == "--launch-push") {
            auto payload = parseJson(value);
            if (!payload || !payload->is_object()) return fail("--launch-push must be a JSON object");
            options.launchPush = std::move(*payload);
        } else {
            return fail("unknown option " + name);
        }
    }
    return options;
}

std::string ProgramOptions::usage() {
    return "usage: talvex [options]\n"
           "\n"
           "  --home DIR            keep the application's files in DIR (default: ~/.local/share/talvex)\n"
           "  --settings FILE       read the build's settings from FILE (default: resources/settings.json "
           "beside the program)\n"
           "  --device iphone4|iphone5\n"
           "                        the phone to run as: 320x480 or 320x568 points (default: iphone5)\n"
           "  --system-version X    the system version to report, e.g. 6.1 or 7.0 (default: 7.0)\n"
           "  --scale N             the window's size as a multiple of the screen's points (default: 1)\n"
           "  --headless            run without a window (no display needed)\n"
           "  --script FILE         drive the program with the commands in FILE; - reads standard input\n"
           "  --pictures DIR        save pictures to DIR instead of the user's pictures folder\n"
           "  --launch-push JSON    launch as from a remote notification with this payload\n"
           "  --no-push-token       registration for remote notifications fails (no device token)\n"
           "  --network wifi|wwan|none\n"
           "                        the network the program sees (default: what the system reports)\n"
           "  --timeline FILE       write when the launch reaches each moment (first frame, categories,\n"
           "                        grid, uncovered) to FILE, in seconds of the monotonic clock\n"
           "  --help                show this text\n"
           "\n"
           "Script commands, one a line (coordinates in points; # starts a comment):\n" +
           ScriptDriver::commandsHelp() +
           "TEXT and NAME may be written in double quotes, with JSON escapes. A wait that times out, or a\n"
           "command that cannot be carried out, fails the script.\n";
}

std::optional<NetworkStatus> ProgramOptions::parseNetwork(std::string_view text) {
    if (text == "wifi") return NetworkStatus::ReachableViaWiFi;
    if (text == "wwan") return NetworkStatus::ReachableViaWWAN;
    if (text == "none") return NetworkStatus::NotReachable;
    return std::nullopt;
}

bool ProgramOptions::apply(std::string* error) const {
    std::filesystem::path file = settings.value_or(Bundle::resourceRoot() / "settings.json");
    if ((settings || AppHome::exists(file)) && !Settings::load(file.string(), error)) return false;
    if (home) AppHome::setRoot(*home);
    DeviceProfile profile = DeviceProfile::current();
    profile.setIs4Inch(is4Inch);
    if (systemVersion) profile.setSystemVersion(*systemVersion);
    DeviceProfile::set(profile);
    if (pictures) PhotoAlbumSaver::setPicturesFolder(*pictures);
    Application::shared().setRemoteNotificationDeviceTokenSource(
        pushToken ? std::function<std::string()>(&DeviceToken::value) : nullptr);
    if (network) NetworkStatusMonitor::setSimulatedStatus(network);
    if (timeline && !StartupTimeline::open(*timeline)) {
        if (error) *error = "cannot write the timeline " + timeline->string();
        return false;
    }
    return true;
}

Value ProgramOptions::launchOptions() const {
    Value options = Value::object();
    if (launchPush) options[Application::LaunchOptionsRemoteNotificationKey] = *launchPush;
    return options;
}

}  // namespace kit
