#include "kit/render/ScriptDriver.h"

#include "kit/base/Text.h"
#include "kit/base/Value.h"
#include "kit/render/DisplayListRecorder.h"
#include "kit/render/Host.h"
#include "kit/render/Painter.h"
#include "kit/render/ViewDump.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TouchSynthesizer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <deque>
#include <istream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

namespace kit {
namespace {

constexpr double kDefaultWaitForTimeout = 10;
constexpr double kDefaultDragSeconds = 0.3;
// Coordinates and times beyond this are mistakes, not requests.
constexpr double kLargestNumber = 1e6;

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

std::optional<double> number(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !(std::fabs(value) <= kLargestNumber))
        return std::nullopt;
    return value;
}

// Numbers only, each within the largest.
std::optional<std::vector<double>> numbers(const std::vector<std::string>& texts) {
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
    if (arguments.empty() || arguments.front() != '"') return std::pair{arguments, std::string()};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == '\\') {
            ++i;
        } else if (arguments[i] == '"') {
            auto value = parseJson(arguments.substr(0, i + 1));
            if (!value || !value->is_string()) return std::nullopt;
            return std::pair{value->get<std::string>(), trimWhitespaceAndNewlines(arguments.substr(i + 1))};
        }
    }
    return std::nullopt;
}

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
    return out.str();
}

}  // namespace

// The script's lines as the reading thread delivers them. Shared with that thread, which may still
// wait on an input that never ends when the driver is done.
struct ScriptDriver::Lines {
    std::mutex mutex;
    std::deque<std::string> pending;
    bool ended = false;
    bool failed = false;
};

ScriptDriver::ScriptDriver(Host& host, std::shared_ptr<std::istream> input, std::ostream& errors)
    : host_(host),
      lines_(std::make_shared<Lines>()),
      errors_(errors),
      touches_(std::make_unique<TouchSynthesizer>([this](double seconds) { host_.runFor(seconds); })) {
    std::thread([lines = lines_, input = std::move(input)] {
        std::string line;
        while (std::getline(*input, line)) {
            std::lock_guard lock(lines->mutex);
            lines->pending.push_back(line);
            RunLoop::main().wakeUp();
        }
        std::lock_guard lock(lines->mutex);
        lines->ended = true;
        lines->failed = input->bad();
        RunLoop::main().wakeUp();
    }).detach();
}

ScriptDriver::~ScriptDriver() = default;

std::optional<int> ScriptDriver::run() {
    while (true) {
        auto ready = [this] {
            std::lock_guard lock(lines_->mutex);
            return !lines_->pending.empty() || lines_->ended;
        };
        if (!host_.runUntil(ready, std::nullopt)) return Quit;
        std::string line;
        {
            std::lock_guard lock(lines_->mutex);
            if (lines_->pending.empty()) {
                if (lines_->failed) return fail(Malformed, "the script cannot be read");
                return std::nullopt;
            }
            line = trimWhitespaceAndNewlines(lines_->pending.front());
            lines_->pending.pop_front();
        }
        ++lineNumber_;
        if (line.empty() || line.front() == '#') continue;
        std::size_t space = 0;
        while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) ++space;
        if (auto status = execute(line.substr(0, space), trimWhitespaceAndNewlines(line.substr(space))))
            return status;
        // What the command set off (a layout, a new screen) shows before the next one looks.
        host_.settle();
        if (host_.hasQuit()) return Quit;
    }
}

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

// The shown text that is text, else the first that holds it.
std::optional<DisplayList::ShownText> ScriptDriver::findText(const std::string& text) const {
    auto shown = DisplayListRecorder::recordScreen().shownTexts();
    for (const auto& item : shown)
        if (item.text == text) return item;
    for (const auto& item : shown)
        if (item.text.find(text) != std::string::npos) return item;
    return std::nullopt;
}

std::optional<int> ScriptDriver::execute(const std::string& command, const std::string& arguments) {
    auto malformed = [&](const std::string& form) { return fail(Malformed, "usage: " + form); };
    std::vector<std::string> args = words(arguments);
    Application& application = Application::shared();

    if (command == "wait") {
        auto seconds = numbers(args);
        if (!seconds || seconds->size() != 1 || seconds->front() < 0) return malformed("wait SECONDS");
        host_.runFor(seconds->front());
    } else if (command == "waitfor") {
        auto text = textArgument(arguments);
        if (!text || text->first.empty()) return malformed("waitfor TEXT [TIMEOUT]");
        double timeout = kDefaultWaitForTimeout;
        std::string rest = text->second;
        if (arguments.front() != '"') {
            // A last word that is a number is the time-out.
            auto split = text->first.find_last_of(" \t");
            if (split != std::string::npos) {
                if (auto seconds = number(text->first.substr(split + 1))) {
                    timeout = *seconds;
                    text->first = trimWhitespaceAndNewlines(text->first.substr(0, split));
                }
            }
        } else if (!rest.empty()) {
            auto seconds = number(rest);
            if (!seconds) return malformed("waitfor TEXT [TIMEOUT]");
            timeout = *seconds;
        }
        const std::string& wanted = text->first;
        if (!host_.runUntil([&] { return findText(wanted).has_value(); }, std::max(0.0, timeout))) {
            std::ostringstream message;
            message << "\"" << wanted << "\" did not show within " << timeout << " s";
            return fail(Failed, message.str(), true);
        }
    } else if (command == "tap") {
        auto point = numbers(args);
        if (!point || point->size() != 2) return malformed("tap X Y");
        touches_->tapAt({float((*point)[0]), float((*point)[1])});
    } else if (command == "tapon") {
        auto text = textArgument(arguments);
        if (!text || text->first.empty() || !text->second.empty()) return malformed("tapon TEXT");
        auto shown = findText(text->first);
        if (!shown) return fail(Failed, "\"" + text->first + "\" is not on screen", true);
        touches_->tapAt(shown->rect.center());
    } else if (command == "drag") {
        auto values = numbers(args);
        if (!values || (values->size() != 4 && values->size() != 5) ||
            (values->size() == 5 && (*values)[4] < 0))
            return malformed("drag X1 Y1 X2 Y2 [SECONDS]");
        const auto& v = *values;
        touches_->drag({float(v[0]), float(v[1])}, {float(v[2]), float(v[3])},
                       v.size() == 5 ? v[4] : kDefaultDragSeconds);
    } else if (command == "swipe") {
        static const std::pair<const char*, TouchSynthesizer::Direction> directions[] = {
            {"left", TouchSynthesizer::Direction::Left},
            {"right", TouchSynthesizer::Direction::Right},
            {"up", TouchSynthesizer::Direction::Up},
            {"down", TouchSynthesizer::Direction::Down}};
        const std::pair<const char*, TouchSynthesizer::Direction>* direction = nullptr;
        for (const auto& d : directions)
            if (!args.empty() && args[0] == d.first) direction = &d;
        auto point = numbers(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
        if (!direction || !point || (point->size() != 0 && point->size() != 2))
            return malformed("swipe left|right|up|down [X Y]");
        Point from = Screen::mainScreen().bounds().center();
        if (point->size() == 2) from = {float((*point)[0]), float((*point)[1])};
        touches_->swipe(direction->second, from);
    } else if (command == "type") {
        auto text = textArgument(arguments);
        if (!text || text->first.empty() || !text->second.empty()) return malformed("type TEXT");
        if (!Keyboard::shared().type(text->first))
            return fail(Failed, "no text input has the keyboard", true);
    } else if (command == "key") {
        if (args.size() != 1 || (args[0] != "return" && args[0] != "backspace"))
            return malformed("key return|backspace");
        bool typed =
            args[0] == "return" ? Keyboard::shared().pressReturn() : Keyboard::shared().deleteBackward();
        if (!typed) return fail(Failed, "no text input has the keyboard", true);
    } else if (command == "alert") {
        auto index = numbers(args);
        if (!index || index->size() != 1 || index->front() != std::floor(index->front()))
            return malformed("alert INDEX");
        auto alert = AlertView::showingAlert();
        if (!alert) return fail(Failed, "no alert is on screen", true);
        int button = int(index->front());
        if (button < 0 || button >= alert->numberOfButtons())
            return fail(Failed, "the alert has no button " + std::to_string(button), true);
        alert->tapButtonAtIndex(button);
    } else if (command == "background" || command == "foreground") {
        if (!args.empty()) return malformed(command);
        if (command == "background")
            application.enterBackground();
        else
            application.enterForeground();
    } else if (command == "push") {
        auto payload = parseJson(arguments);
        if (!payload || !payload->is_object()) return malformed("push JSON (an object)");
        application.receiveRemoteNotification(*payload);
    } else if (command == "openurl") {
        if (arguments.empty()) return malformed("openurl URL");
        application.handleIncomingURL(arguments);
    } else if (command == "shot") {
        std::string error;
        if (arguments.empty()) return malformed("shot FILE.png");
        if (!Painter::writePng(*Painter::snapshotScreen(), arguments, &error)) return fail(Failed, error);
    } else if (command == "dump") {
        if (arguments.empty()) return malformed("dump FILE.json");
        // Texts from outside may hold bytes that are not UTF-8: they are written replaced, never refused.
        std::string json = dumpScreen().dump(2, ' ', false, Value::error_handler_t::replace) + "\n";
        if (!AppHome::writeAtomically(arguments, json)) return fail(Failed, "cannot write " + arguments);
    } else if (command == "opened") {
        if (arguments.empty()) return malformed("opened FILE");
        std::string text;
        for (const auto& url : application.openedURLs()) text += url + "\n";
        if (!AppHome::writeAtomically(arguments, text)) return fail(Failed, "cannot write " + arguments);
    } else if (command == "quit") {
        if (!args.empty()) return malformed("quit");
        host_.quit();
        return Quit;
    } else {
        return fail(Malformed, "unknown command \"" + command + "\"");
    }
    return std::nullopt;
}

}  // namespace kit
