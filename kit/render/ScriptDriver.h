#pragma once

#include "kit/render/DisplayList.h"

#include <sys/types.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class DesktopInput;
class Host;
class TouchSynthesizer;

// Drives the program as a person would, one command a line (the table of commands below; --help lists
// them), and reports what it sees. Time is the host's clock: waiting runs the program meanwhile. Lines
// are read on a thread of their own, so a script on standard input can arrive while the program runs.
class ScriptDriver {
  public:
    // Exit statuses of a script that stopped: quit, a command that failed (a waitfor that timed out, a
    // text or an alert not on screen, a file not written), a line that is not a command.
    static constexpr int Quit = 0;
    static constexpr int Failed = 1;
    static constexpr int Malformed = 2;

    // One command: its name, how it is written, what it does, and what carries it out with the rest of
    // the line; the handler answers an exit status when the script stops there.
    struct Command {
        std::string_view name;
        std::string_view usage;
        std::string_view summary;
        std::optional<int> (*handler)(ScriptDriver& driver, const std::string& arguments);
    };
    static std::span<const Command> commands();
    // The commands as --help lists them, one a line.
    static std::string commandsHelp();

    // Reports go to errors; input is read until its end.
    ScriptDriver(Host& host, std::shared_ptr<std::istream> input, std::ostream& errors);
    ~ScriptDriver();

    // Runs the commands; the exit status once the script stopped, none when it ran out without quit.
    std::optional<int> run();

  private:
    struct Lines;
    enum class Match { Exact, Holding };

    std::optional<int> execute(const std::string& name, const std::string& arguments);
    std::optional<int> fail(int status, const std::string& message, bool showScreen = false);
    // The usage of the command being carried out, as a malformed line's report.
    std::optional<int> malformed();
    // Writes a file the script asked for whole; fails the script when it cannot.
    std::optional<int> write(const std::string& path, const std::string& contents,
                             std::optional<mode_t> mode = std::nullopt);
    // Waits until found holds for the wanted text or picture of "WANTED [TIMEOUT]" arguments, or,
    // with gone, until it no longer holds; fails the script after the time-out.
    std::optional<int> waitFor(const std::string& arguments, bool gone,
                               const std::function<bool(const std::string&)>& found);
    std::optional<DisplayList::ShownText> findText(const std::string& text, Match match) const;
    std::optional<DisplayList::ShownImage> findImage(const std::string& name) const;

    Host& host_;
    std::shared_ptr<Lines> lines_;
    std::ostream& errors_;
    std::unique_ptr<TouchSynthesizer> touches_;
    std::unique_ptr<DesktopInput> desktop_;
    const Command* command_ = nullptr;
    int lineNumber_ = 0;
};

}  // namespace kit
