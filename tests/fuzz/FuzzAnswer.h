#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kit/net/ScriptedTransport.h"
#include "tests/fuzz/FuzzInput.h"

namespace fuzz {

// Answers request `index` from the input: one byte picks the status and the content type ("" for
// none), one the size of the pieces the body arrives in, two its length, then the body itself.
// True when the status is a success.
inline bool answerFromInput(kit::ScriptedTransport& transport, std::size_t index, FuzzInput& input,
                            std::span<const int> statuses, std::span<const char* const> types) {
    std::uint8_t kind = input.byte();
    std::size_t chunk = input.byte();
    std::size_t length = std::size_t(input.byte()) << 8;
    length |= input.byte();
    int status = statuses[kind % statuses.size()];
    const char* type = types[(kind >> 3) % types.size()];
    kit::HttpHeaders headers;
    if (*type) headers = {{"Content-Type", type}};
    transport.respond(index, status, headers, input.bytes(length), chunk);
    return status >= 200 && status <= 299;
}

}  // namespace fuzz
