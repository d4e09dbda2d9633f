#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kit::testing {

// Writes calls down as readable lines ("refresh", "tapped 2"), for the stand-in delegates of tests:
//     struct Delegate : TopBarDelegate, kit::testing::Recorder {
//         void buttonTapped(int tag) override { record("tapped " + std::to_string(tag)); }
//     };
// so that a test asserts a whole sequence of callbacks at once.
class Recorder {
  public:
    std::vector<std::string> events;

    void record(std::string line) { events.push_back(std::move(line)); }
    // The lines written since the last take, which start afresh.
    std::vector<std::string> take() { return std::exchange(events, {}); }
};

}  // namespace kit::testing
