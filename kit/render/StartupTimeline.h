#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

namespace kit {

class DisplayList;

// When a launch reaches the moments a person waits for, for a benchmark that starts the program: each
// moment once, the first time, as a line "name seconds" on the monotonic clock (the one a parent reads
// before it starts the process), written as it happens so a run cut short keeps what it reached.
// Moments: "first-frame" (the first frame shown; headless, the first turn after the first frame's wait),
// "grid" (the first frame in which every visible cell of a shown grid has its pictures), "uncovered"
// (from then, the first frame in which one of those pictures can be seen), and whatever the program
// marks itself. Off, costing nothing, unless a file is opened.
class StartupTimeline {
  public:
    // Starts writing to file (made anew); false when it cannot be written.
    static bool open(const std::filesystem::path& file);
    static bool isOpen();
    // Any thread: marks moment at (now), unless it was marked before.
    static void mark(std::string_view moment,
                     std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
    // Main thread, after each turn: list is what the screen shows now.
    static void frameShown(const DisplayList& list);
    // Whether the frame moments are all marked (or the timeline is off): nothing more to look for.
    static bool framesDone();
};

}  // namespace kit
