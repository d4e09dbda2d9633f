#pragma once

#include <string>

namespace kit {

// The device token of remote-notification registration on a desktop, which has no push service: 32
// random bytes made on the first registration and kept in Library/ as hexadecimal (written on the
// home's disk queue), so later launches register with the same token. A stored file that is unreadable
// or malformed is replaced by a new token. Main thread only.
class DeviceToken {
  public:
    DeviceToken() = delete;

    static constexpr std::size_t kLength = 32;

    // The token's bytes.
    static std::string value();
};

}  // namespace kit
