#pragma once

#include <string>

namespace kit {

// A persistent identifier of this installation: 40 lower-case hexadecimal characters, made once at
// random and kept in Library/ (clearing caches keeps it; a new one is written on the home's disk
// queue). A stored file that is unreadable or malformed is replaced by a new identifier. Safe from any
// thread.
class DeviceIdentifier {
  public:
    DeviceIdentifier() = delete;

    static std::string value();
};

}  // namespace kit
