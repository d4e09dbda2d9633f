#pragma once

#include "kit/net/ScriptedTransport.h"
#include "tests/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Answers the transport's request at index as the input says: one byte picks the status (its low three
// bits) and the content type (the rest) from the target's tables, one the split, two the body's length,
// then the body. True when the status was a success.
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
