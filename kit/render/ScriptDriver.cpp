/*
 * Runs a script against the live program: a reader thread queues lines from a stream, and the main
 * thread takes them one by one, finds each command in a table and calls its handler. Handlers act
 * through the touch, keyboard and window helpers, look at a fresh recording of the screen, or
 * write a file. A handler that returns no value lets the script go on; a status ends it and
 * becomes the result of run(). Between commands the host settles, so each command sees what the
 * previous one caused. Only the queue is shared between the two threads, under its mutex.
 */
#include "kit/render/ScriptDriver.h"

#include "kit/base/Format.h"
#include "kit/base/Text.h"
#include "kit/base/Value.h"
#include "kit/components/ImageCache.h"
#include "kit/graphics/Image.h"
#include "kit/net/NetworkStatusMonitor.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Host.h"
#include "kit/render/Painter.h"
#include "kit/render/ProgramOptions.h"
#include "kit/render/ViewDump.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/DesktopInput.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TouchSynthesizer.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <istream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

namespace kit {
namespace {

// Seconds. The help text of waitfor repeats this value in words, so the two have to change
// together.
constexpr double kDefaultWaitTimeout = 10;
constexpr double kDefaultDragSeconds = 0.3;
// Coordinates and times beyond this are mistakes, not requests.
constexpr double kLargestNumber = 1e6;

// Splits at any run of white space, so "10   20" gives two words and an empty text gives none.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// The whole text must be one number: from_chars skips no leading space and takes no leading plus
// sign, and the end check refuses leftovers such as the "s" in "5s". The size test is written as a
// negated <= so that a NaN, which compares false with everything, is refused too.
std::optional<double> number(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(std::fabs(value) <= kLargestNumber))
        return std::nullopt;
    return value;
}

// Numbers only, each within the largest.
std::optional<std::vector<double>> numbers(const std::vector<std::string>& texts) {
    // No texts give an empty list, not a failure. Handlers therefore check the count themselves,
    // and swipe and wheel use the empty list to mean that no point was given.
    std::vector<double> values;
    for (const auto& text : texts) {
        auto value = number(text);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// A text argument: a JSON string in double quotes, or the words as written. Answers the text and what
// follows it (after a quoted text), or none when the quotes do not close into a valid string.
std::optional<std::pair<std::string, std::string>> textArgument(const std::string& arguments) {
    // An unquoted text is taken whole, with no escapes and nothing following it, so only the
    // quoted form can ever fill the second part of the pair.
    if (arguments.empty() || arguments.front() != '"') return std::pair{arguments, std::string()};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string:
        // in "say \"hi\"" 5 the text is say "hi" and what follows is 5.
        if (arguments[i] == '\\') {
            ++i;
        } else if (arguments[i] == '"') {
            // The closing quote only marks where the string ends; the JSON parser does the
            // unescaping and refuses bad escapes, which makes the argument malformed.
            auto value = parseJson(arguments.substr(0, i + 1));
            if (!value || !value->is_string()) return std::nullopt;
            return std::pair{value->get<std::string>(), trimWhitespaceAndNewlines(arguments.substr(i + 1))};
        }
    }
    return std::nullopt;
}

// "WANTED [TIMEOUT]": the wanted text and the time-out; none when malformed.
std::optional<std::pair<std::string, double>> wantedAndTimeout(const std::string& arguments) {
    auto text = textArgument(arguments);
    // Refusing an empty text here also guarantees that arguments has a first character for the
    // test of its opening quote below.
    if (!text || text->first.empty()) return std::nullopt;
    double timeout = kDefaultWaitTimeout;
    if (arguments.front() != '"') {
        // A last word that is a number is the time-out.
        auto split = text->first.find_last_of(" \t");
        // A single word is never taken as the time-out: "5" waits for the text 5 with the default
        // of 10 seconds, while "Sign in 5" waits 5 seconds for "Sign in". To wait for a text that
        // itself ends in a number, quote it: "Room 5" in quotes keeps its 5.
        if (split != std::string::npos) {
            if (auto seconds = number(text->first.substr(split + 1))) {
                timeout = *seconds;
                text->first = trimWhitespaceAndNewlines(text->first.substr(0, split));
            }
        }
    } else if (!text->second.empty()) {
        // After a quoted text only a number may follow; anything else is malformed, where in the
        // unquoted form it would simply belong to the text.
        auto seconds = number(text->second);
        if (!seconds) return std::nullopt;
        timeout = *seconds;
    }
    // A negative time-out counts as zero instead of being refused.
    return std::pair{text->first, std::max(0.0, timeout)};
}

// Texts from outside may hold bytes that are not UTF-8: they are written replaced, never refused.
std::string jsonText(const Value& value) {
    return value.dump(2, ' ', false, Value::error_handler_t::replace) + "\n";
}

// Formats a rectangle for the failure messages, for example (10, 20, 100 x 44): origin first, then
// size.
std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
    return out.str();
}

// The process's memory now, one line of "name=kB" fields: resident and anonymous (/proc), the
// allocator's bytes in use and held free, and the decoded pictures the picture cache counts.
std::string memoryLine() {
    // Read once, so that both fields are of the same moment.
    const std::string status = AppHome::readFile("/proc/self/status").value_or("");
    // Picks one field out of the status text. The colon must follow the name directly, so a longer
    // field name that merely begins the same way does not match. For "VmRSS:   1234 kB" strtoll
    // skips the blanks, reads 1234 and stops before the unit; a field that is absent gives 0.
    auto statusField = [&status](std::string_view name) {
        std::istringstream lines(status);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
                return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10);
        return 0LL;
    };
    // The struct keyword is needed because the function of the same name hides the type. Blocks
    // the allocator maps directly are counted in hblkhd and not in uordblks, so the bytes in use
    // are the sum of both.
    struct mallinfo2 heap = ::mallinfo2();
    return format("rss_kb=%@ anon_kb=%@ heap_in_use_kb=%@ heap_free_kb=%@ pictures_kb=%@\n",
                  statusField("VmRSS"), statusField("RssAnon"), (heap.uordblks + heap.hblkhd) / 1024,
                  heap.fordblks / 1024, ImageCache::shared()->memoryCost() / 1024);
}

}  // namespace

// The script's lines as the reading thread delivers them. Shared with that thread, which may still
// wait on an input that never ends when the driver is done.
struct ScriptDriver::Lines {
    // Guards the three fields below; both threads hold it for each access to them.
    std::mutex mutex;
    // Lines in script order, untrimmed: the reader adds at the back and run() takes from the
    // front.
    std::deque<std::string> pending;
    // Set once, when the reader stops for whatever reason. Lines may still be pending then and are
    // run first.
    bool ended = false;
    // Whether the reader stopped on a read error and not at the plain end; it has a meaning only
    // once ended is set.
    bool failed = false;
};

// The one list of commands, used both to run them and to print their help. The table is a local
// static, so the span and the pointer kept in command_ stay valid for the rest of the program. To
// add a command, add a row: a handler returns none to go on, or the status from fail() or
// malformed() to end the script.
std::span<const ScriptDriver::Command> ScriptDriver::commands() {
    using Arguments = const std::string&;
    using Result = std::optional<int>;
    static const Command table[] = {
        {"wait", "wait SECONDS", "let the program run",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto seconds = numbers(words(a));
             if (!seconds || seconds->size() != 1 || seconds->front() < 0) return d.malformed();
             d.host_.runFor(seconds->front());
             return std::nullopt;
         }},
        {"waitfor", "waitfor TEXT [TIMEOUT]", "until a text that is or holds TEXT shows (default 10 s)",
         [](ScriptDriver& d, Arguments a) -> Result {
             // The search runs again each time the host asks, so the text may appear at any moment
             // before the time-out. The flag false means waiting until it is found; waitgone
             // passes true.
             return d.waitFor(a, false, [&d](const std::string& text) {
                 return d.findText(text, Match::Holding).has_value();
             });
         }},
        {"waitexact", "waitexact TEXT [TIMEOUT]", "until a text that is exactly TEXT shows",
         [](ScriptDriver& d, Arguments a) -> Result {
             return d.waitFor(a, false, [&d](const std::string& text) {
                 return d.findText(text, Match::Exact).has_value();
             });
         }},
        {"waitgone", "waitgone TEXT [TIMEOUT]", "until no text that is or holds TEXT shows",
         [](ScriptDriver& d, Arguments a) -> Result {
             return d.waitFor(a, true, [&d](const std::string& text) {
                 return d.findText(text, Match::Holding).has_value();
             });
         }},
        {"waitimage", "waitimage NAME [TIMEOUT]",
         "until the picture NAME (or from an address holding NAME) shows",
         [](ScriptDriver& d, Arguments a) -> Result {
             return d.waitFor(a, false,
                              [&d](const std::string& name) { return d.findImage(name).has_value(); });
         }},
        {"tap", "tap X Y", "tap a point",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto point = numbers(words(a));
             if (!point || point->size() != 2) return d.malformed();
             // A point is not checked against the screen's bounds or for something to hit, unlike
             // tapon and tapimage, which fail when their target is not shown.
             d.touches_->tapAt({float((*point)[0]), float((*point)[1])});
             return std::nullopt;
         }},
        {"tapon", "tapon TEXT", "tap the text shown on screen that is, or else holds, TEXT",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto text = textArgument(a);
             // The second part is filled only by words after a quoted text, which have no meaning
             // here, so they are refused.
             if (!text || text->first.empty() || !text->second.empty()) return d.malformed();
             auto shown = d.findText(text->first, Match::Holding);
             if (!shown) return d.fail(Failed, "\"" + text->first + "\" is not on screen", true);
             // The tap goes to the middle of the text's own rectangle, and so reaches whatever
             // takes touches at that point, which need not be the view that draws the text.
             d.touches_->tapAt(shown->rect.center());
             return std::nullopt;
         }},
        {"tapimage", "tapimage NAME",
         "tap the topmost picture NAME (or from an address holding NAME), as image or background",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto name = textArgument(a);
             if (!name || name->first.empty() || !name->second.empty()) return d.malformed();
             auto shown = d.findImage(name->first);
             if (!shown) return d.fail(Failed, "the picture \"" + name->first + "\" is not on screen", true);
             d.touches_->tapAt(shown->rect.center());
             return std::nullopt;
         }},
        {"drag", "drag X1 Y1 X2 Y2 [SECONDS]", "move a finger from one point to another",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto values = numbers(words(a));
             if (!values || (values->size() != 4 && values->size() != 5) ||
                 (values->size() == 5 && (*values)[4] < 0))
                 return d.malformed();
             const auto& v = *values;
             // The coordinates come first and the fifth value, when given, is the duration: "drag
             // 160 400 160 100" takes 0.3 seconds, and a 1 added at the end makes it 1 second.
             d.touches_->drag({float(v[0]), float(v[1])}, {float(v[2]), float(v[3])},
                              v.size() == 5 ? v[4] : kDefaultDragSeconds);
             return std::nullopt;
         }},
        {"swipe", "swipe left|right|up|down [X Y]", "a quick swipe, from the screen's centre or X Y",
         [](ScriptDriver& d, Arguments a) -> Result {
             static const std::pair<const char*, TouchSynthesizer::Direction> directions[] = {
                 {"left", TouchSynthesizer::Direction::Left},
                 {"right", TouchSynthesizer::Direction::Right},
                 {"up", TouchSynthesizer::Direction::Up},
                 {"down", TouchSynthesizer::Direction::Down}};
             auto args = words(a);
             const std::pair<const char*, TouchSynthesizer::Direction>* direction = nullptr;
             for (const auto& candidate : directions)
                 if (!args.empty() && args[0] == candidate.first) direction = &candidate;
             // The words after the direction have to be numbers. The test for no words keeps the
             // start from passing the end of an empty list, and a missing direction is then
             // refused below.
             auto point =
                 numbers(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
             // One coordinate alone, as in "swipe left 10", is malformed: a start point needs both
             // or neither.
             if (!direction || !point || (point->size() != 0 && point->size() != 2)) return d.malformed();
             Point from = Screen::mainScreen().bounds().center();
             if (point->size() == 2) from = {float((*point)[0]), float((*point)[1])};
             d.touches_->swipe(direction->second, from);
             return std::nullopt;
         }},
        {"type", "type TEXT", "type into the text input that has the keyboard",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto text = textArgument(a);
             if (!text || text->first.empty() || !text->second.empty()) return d.malformed();
             if (!Keyboard::shared().type(text->first))
                 return d.fail(Failed, "no text input has the keyboard", true);
             return std::nullopt;
         }},
        {"key", "key NAME",
         "press a key as the window takes it: return, backspace (these need a text input that has the "
         "keyboard), escape, tab, left, right, down, home, end, pageup, pagedown, f5",
         [](ScriptDriver& d, Arguments a) -> Result {
             using Key = DesktopInput::Key;
             static const std::pair<const char*, Key> keys[] = {
                 {"return", Key::Return}, {"backspace", Key::Backspace}, {"escape", Key::Escape},
                 {"tab", Key::Tab},       {"left", Key::Left},           {"right", Key::Right},
                 {"down", Key::Down},     {"home", Key::Home},           {"end", Key::End},
                 {"pageup", Key::PageUp}, {"pagedown", Key::PageDown},   {"f5", Key::Refresh}};
             // The whole argument is compared, so the name must be in lower case and nothing may
             // follow it.
             const auto* key = std::find_if(std::begin(keys), std::end(keys),
                                            [&](const auto& candidate) { return a == candidate.first; });
             if (key == std::end(keys)) return d.malformed();
             // Return and backspace act on a text input, so without a visible keyboard they fail
             // with a list of what is on screen. The other keys go to the window in any state.
             bool typing = key->second == Key::Return || key->second == Key::Backspace;
             if (typing && !Keyboard::shared().isVisible())
                 return d.fail(Failed, "no text input has the keyboard", true);
             d.desktop_->press(key->second);
             return std::nullopt;
         }},
        {"wheel", "wheel up|down|left|right [X Y]",
         "one notch of the wheel, scrolling that way, with the pointer at the screen's centre or X Y",
         [](ScriptDriver& d, Arguments a) -> Result {
             // The way each notch moves the finger: scrolling down drags the content up.
             static const std::pair<const char*, Point> ways[] = {
                 {"up", {0, 1}}, {"down", {0, -1}}, {"left", {1, 0}}, {"right", {-1, 0}}};
             auto args = words(a);
             const auto* way = std::find_if(std::begin(ways), std::end(ways), [&](const auto& candidate) {
                 return !args.empty() && args[0] == candidate.first;
             });
             auto point =
                 numbers(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
             if (way == std::end(ways) || !point || (point->size() != 0 && point->size() != 2))
                 return d.malformed();
             Point at = Screen::mainScreen().bounds().center();
             if (point->size() == 2) at = {float((*point)[0]), float((*point)[1])};
             // The pointer's place is passed along with the direction, so the X Y form can aim at
             // one of several scrolling areas.
             d.desktop_->wheel(at, way->second);
             return std::nullopt;
         }},
        {"alert", "alert INDEX", "tap that button of the alert on screen",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto index = numbers(words(a));
             // Only whole numbers are an index: 1.5 is malformed. A negative one such as -1 passes
             // here and fails below as a button the alert does not have.
             if (!index || index->size() != 1 || index->front() != std::floor(index->front()))
                 return d.malformed();
             auto alert = AlertView::showingAlert();
             if (!alert) return d.fail(Failed, "no alert is on screen", true);
             // The conversion cannot overflow, since number() refuses anything beyond a million.
             int button = int(index->front());
             if (button < 0 || button >= alert->numberOfButtons())
                 return d.fail(Failed, "the alert has no button " + std::to_string(button), true);
             alert->tapButtonAtIndex(button);
             return std::nullopt;
         }},
        {"background", "background", "the home button: the program goes to the background",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (!a.empty()) return d.malformed();
             Application::shared().enterBackground();
             return std::nullopt;
         }},
        {"foreground", "foreground", "the program comes back from the background",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (!a.empty()) return d.malformed();
             Application::shared().enterForeground();
             return std::nullopt;
         }},
        {"inactive", "inactive", "the program stays in front but inactive (a call, a system panel)",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (!a.empty()) return d.malformed();
             Application& application = Application::shared();
             // Resigning is only for a program in front. In the background the command fails with
             // a message and leaves the application's state alone.
             if (application.applicationState() == ApplicationState::Background)
                 return d.fail(Failed, "the program is in the background");
             application.resignActive();
             return std::nullopt;
         }},
        {"active", "active", "the program becomes active again after inactive",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (!a.empty()) return d.malformed();
             Application& application = Application::shared();
             // Becoming active does not stand in for foreground: a script that went to the
             // background has to come back with that command first.
             if (application.applicationState() == ApplicationState::Background)
                 return d.fail(Failed, "the program is in the background (foreground brings it back)");
             application.becomeActive();
             return std::nullopt;
         }},
        {"network", "network wifi|wwan|none", "the network changes to Wi-Fi, a mobile network or none",
         [](ScriptDriver& d, Arguments a) -> Result {
             // The words are parsed by the same function as the --network option, so both take the
             // same names.
             auto status = ProgramOptions::parseNetwork(a);
             if (!status) return d.malformed();
             NetworkStatusMonitor::setSimulatedStatus(*status);
             return std::nullopt;
         }},
        {"push", "push JSON", "a remote notification with that payload (an object) arrives",
         [](ScriptDriver& d, Arguments a) -> Result {
             auto payload = parseJson(a);
             // Valid JSON is not enough: a list, a string or a number is refused as malformed,
             // because the payload must be an object.
             if (!payload || !payload->is_object()) return d.malformed();
             Application::shared().receiveRemoteNotification(*payload);
             return std::nullopt;
         }},
        {"openurl", "openurl URL", "another application hands the program an address",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             Application::shared().handleIncomingURL(a);
             return std::nullopt;
         }},
        {"shot", "shot FILE.png", "the screen as a picture",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             // The argument is the path as written, spaces included and quotes not removed; the
             // same holds for the other commands that write a file.
             if (auto written = Painter::writePng(*Painter::snapshotScreen(), a); !written)
                 return d.fail(Failed, written.error().description);
             return std::nullopt;
         }},
        {"dump", "dump FILE.json", "the application and the views of every window",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             return d.write(a, jsonText(dumpScreen()));
         }},
        {"defaults", "defaults FILE.json", "the user's settings",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             // The settings hold the sealed binding: for the user's eyes only.
             return d.write(a, jsonText(UserDefaults::standard().dictionaryRepresentation()), 0600);
         }},
        {"opened", "opened FILE", "the addresses the program asked to open, one a line",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             std::string text;
             for (const auto& url : Application::shared().openedURLs()) text += url + "\n";
             return d.write(a, text);
         }},
        {"memory", "memory FILE",
         "add a line of the program's memory use to FILE (resident, anonymous, "
         "the allocator's in use and free, the picture cache's, in kB)",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (a.empty()) return d.malformed();
             // The file is rewritten as its earlier contents plus one new line, so calling this
             // repeatedly with the same name builds a series over time, one line for each call.
             return d.write(a, AppHome::readFile(a).value_or("") + memoryLine());
         }},
        {"quit", "quit", "end the program",
         [](ScriptDriver& d, Arguments a) -> Result {
             if (!a.empty()) return d.malformed();
             // Asking the host to quit is not enough to end the script at once; the returned
             // status makes run() stop before it settles or reads another line.
             d.host_.quit();
             return Quit;
         }},
    };
    return table;
}

std::string ScriptDriver::commandsHelp() {
    // Summaries start at this column. "wait SECONDS" with its indent is 14 characters and gets 17
    // blanks; the swipe usage comes to 32, so its summary moves to a new line, indented by 31. The
    // strict comparison leaves at least one blank between usage and summary.
    constexpr std::size_t kColumn = 31;
    std::string help;
    for (const auto& command : commands()) {
        std::string line = "  " + std::string(command.usage);
        line += line.size() < kColumn ? std::string(kColumn - line.size(), ' ')
                                      : "\n" + std::string(kColumn, ' ');
        help += line + std::string(command.summary) + "\n";
    }
    return help;
}

// Starts reading at once, before run() is called. The touch helper lets time pass by running the
// host through this driver, so the driver must stay at its address and the host must outlive it.
ScriptDriver::ScriptDriver(Host& host, std::shared_ptr<std::istream> input, std::ostream& errors)
    : host_(host),
      lines_(std::make_shared<Lines>()),
      errors_(errors),
      touches_(std::make_unique<TouchSynthesizer>([this](double seconds) { host_.runFor(seconds); })),
      desktop_(std::make_unique<DesktopInput>()) {
    // The thread holds its own shares of the queue and the input and never touches the driver. It
    // is detached because a read from a terminal or pipe can block for good, and joining it would
    // hang the driver's end.
    std::thread([lines = lines_, input = std::move(input)] {
        std::string line;
        while (std::getline(*input, line)) {
            // The lock is taken only after a line has arrived, so a blocked read never keeps the
            // main thread from looking at the queue. The wake-up makes a sleeping run loop check
            // again.
            std::lock_guard lock(lines->mutex);
            lines->pending.push_back(line);
            RunLoop::main().wakeUp();
        }
        std::lock_guard lock(lines->mutex);
        lines->ended = true;
        // The end of the input also makes getline fail, but only a real read error sets bad(),
        // which tells a finished script from a broken one.
        lines->failed = input->bad();
        RunLoop::main().wakeUp();
    }).detach();
}

// Defined here, where the types behind the unique pointers are complete, as their deletion
// requires. It does not wait for the reading thread.
ScriptDriver::~ScriptDriver() = default;

// Answers none when the script ran to its end without failing, which leaves it to the caller
// whether the program goes on, and otherwise the status that ended it.
std::optional<int> ScriptDriver::run() {
    // What the launch set off shows before the first command looks, however soon its line arrives.
    host_.settle();
    if (host_.hasQuit()) return Quit;
    while (true) {
        // Ending the input counts as ready too; otherwise the wait, which has no time-out, would
        // never return after the last line.
        auto ready = [this] {
            std::lock_guard lock(lines_->mutex);
            return !lines_->pending.empty() || lines_->ended;
        };
        if (!host_.runUntil(ready, std::nullopt)) return Quit;
        std::string line;
        {
            std::lock_guard lock(lines_->mutex);
            // An empty queue here means the input has ended, as only this thread removes lines and
            // so none can vanish between the check and this lock. Lines read before an error have
            // all been run by the time the error is reported.
            if (lines_->pending.empty()) {
                if (lines_->failed) return fail(Malformed, "the script cannot be read");
                return std::nullopt;
            }
            line = trimWhitespaceAndNewlines(lines_->pending.front());
            lines_->pending.pop_front();
        }
        // Counted before blank lines and comments are skipped, so that the number in a message is
        // the line's place in the script.
        ++lineNumber_;
        if (line.empty() || line.front() == '#') continue;
        std::size_t space = 0;
        while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
        // For "tap 10 20" the name is the first 3 characters and the arguments are "10 20". For
        // "quit" the position equals the length, where substr gives an empty text and does not
        // throw.
        if (auto status = execute(line.substr(0, space), trimWhitespaceAndNewlines(line.substr(space))))
            return status;
        // What the command set off (a layout, a new screen) shows before the next one looks.
        host_.settle();
        // The program may have ended during the command or while settling, for instance by its
        // window closing; the remaining lines are then left unrun.
        if (host_.hasQuit()) return Quit;
    }
}

std::optional<int> ScriptDriver::execute(const std::string& name, const std::string& arguments) {
    for (const auto& command : commands()) {
        if (command.name != name) continue;
        // Has to be set before the handler is called, since malformed() takes the usage text from
        // it.
        command_ = &command;
        return command.handler(*this, arguments);
    }
    return fail(Malformed, "unknown command \"" + name + "\"");
}

// Writes the message and hands the status back, so that a handler can report and end the script in
// one return statement. With showScreen it also lists the texts shown and any alert with its
// button indexes, which are the values that tapon and alert take.
std::optional<int> ScriptDriver::fail(int status, const std::string& message, bool showScreen) {
    errors_ << "script line " << lineNumber_ << ": " << message << "\n";
    if (showScreen) {
        errors_ << "on screen:\n";
        auto texts = DisplayListRecorder::recordScreen().shownTexts();
        if (texts.empty()) errors_ << "  no text\n";
        for (const auto& shown : texts)
            errors_ << "  \"" << shown.text << "\" at " << describe(shown.rect) << "\n";
        if (auto alert = AlertView::showingAlert()) {
            errors_ << "  an alert \"" << alert->title() << "\" with buttons";
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                errors_ << " " << i << ":\"" << alert->buttonTitleAtIndex(i) << "\"";
            errors_ << "\n";
        }
    }
    return status;
}

// Only for use from within a handler: it reads command_, which execute() sets just before calling
// one. An unknown command therefore goes to fail() directly.
std::optional<int> ScriptDriver::malformed() {
    return fail(Malformed, "usage: " + std::string(command_->usage));
}

// Shared by the commands that write text files. Without a mode the choice of permissions is left
// to writeAtomically.
std::optional<int> ScriptDriver::write(const std::string& path, const std::string& contents,
                                       std::optional<mode_t> mode) {
    if (!AppHome::writeAtomically(path, contents, mode)) return fail(Failed, "cannot write " + path);
    return std::nullopt;
}

std::optional<int> ScriptDriver::waitFor(const std::string& arguments, bool gone,
                                         const std::function<bool(const std::string&)>& found) {
    auto wanted = wantedAndTimeout(arguments);
    if (!wanted) return malformed();
    // Named copies, not a structured binding: clang before 16 cannot capture a binding in a lambda.
    const std::string& what = wanted->first;
    const double timeout = wanted->second;
    // One comparison serves both kinds of wait: with gone false it holds once the text is found,
    // with gone true once it is not.
    if (host_.runUntil([&] { return found(what) != gone; }, timeout)) return std::nullopt;
    if (host_.hasQuit()) return Quit;  // the program was ended meanwhile (its window closed, a signal)
    std::ostringstream message;
    message << "\"" << what << "\" " << (gone ? "still showed after " : "did not show within ") << timeout
            << " s";
    return fail(Failed, message.str(), true);
}

// The shown text that is text, else (holding) the first that holds it.
std::optional<DisplayList::ShownText> ScriptDriver::findText(const std::string& text, Match match) const {
    // Recorded anew at each call, so the answer is never older than the question. Exact matches
    // are sought through the whole list first: with "Log in now" before "Log in" on screen,
    // looking for "Log in" finds the second.
    auto shown = DisplayListRecorder::recordScreen().shownTexts();
    for (const auto& item : shown)
        if (item.text == text) return item;
    if (match == Match::Holding)
        for (const auto& item : shown)
            if (item.text.find(text) != std::string::npos) return item;
    return std::nullopt;
}

// The topmost shown picture named name, else the topmost from an address that holds name.
std::optional<DisplayList::ShownImage> ScriptDriver::findImage(const std::string& name) const {
    // Walked from the back, where the pictures drawn last, and so on top, are. An exact name wins
    // even when a picture that merely holds the name lies above it.
    auto shown = DisplayListRecorder::recordScreen().shownImages();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->image->origin() == name) return *it;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (it->image->origin().find(name) != std::string::npos) return *it;
    return std::nullopt;
}

}  // namespace kit
