#pragma once

#include "kit/render/DisplayList.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Host;
class TouchSynthesizer;

// Drives the program as a person would, one command a line (see ProgramOptions::usage for the list),
// and reports what it sees. Time is the host's clock: waiting runs the program meanwhile. Lines are
// read on a thread of their own, so a script on standard input can arrive while the program runs.
class ScriptDriver {
  public:
    // Exit statuses of a script that stopped: quit, a command that failed (a waitfor that timed out, a
    // text or an alert not on screen, a file not written), a line that is not a command.
    static constexpr int Quit = 0;
    static constexpr int Failed = 1;
    static constexpr int Malformed = 2;

    // Reports go to errors; input is read until its end.
    ScriptDriver(Host& host, std::shared_ptr<std::istream> input, std::ostream& errors);
    ~ScriptDriver();

    // Runs the commands; the exit status once the script stopped, none when it ran out without quit.
    std::optional<int> run();

  private:
    struct Lines;

    std::optional<int> execute(const std::string& command, const std::string& arguments);
    std::optional<int> fail(int status, const std::string& message, bool showScreen = false);
    std::optional<DisplayList::ShownText> findText(const std::string& text) const;

    Host& host_;
    std::shared_ptr<Lines> lines_;
    std::ostream& errors_;
    std::unique_ptr<TouchSynthesizer> touches_;
    int lineNumber_ = 0;
};

}  // namespace kit
