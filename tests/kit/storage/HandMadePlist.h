#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Hand-made binary property lists, for bytes the writer never makes: objects are given as their
// bytes (marker first); offsets and references are four bytes.
namespace kit::test {

inline std::string bplist(const std::vector<std::string>& objects, std::uint8_t top = 0) {
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(std::uint32_t(bytes.size()));
        bytes += object;
    }
    std::uint64_t table = bytes.size();
    for (std::uint32_t offset : offsets)
        for (int shift = 24; shift >= 0; shift -= 8) bytes += char(offset >> shift);
    std::string trailer(32, '\0');
    trailer[6] = 4;  // offset size
    trailer[7] = 4;  // reference size
    auto put64 = [&](std::size_t at, std::uint64_t n) {
        for (int k = 0; k < 8; ++k) trailer[at + k] = char(n >> (56 - 8 * k));
    };
    put64(8, objects.size());
    put64(16, top);
    put64(24, table);
    return bytes + trailer;
}

inline std::string ref(std::uint32_t n) {
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

// A marker of kind (0x5 text, 0xA array, 0xD dictionary) with its count; from 15 on the count
// follows as a four-byte integer object.
inline std::string marker(std::uint8_t kind, std::size_t count) {
    if (count < 15) return std::string(1, char(kind << 4 | count));
    return std::string(1, char(kind << 4 | 0xF)) + "\x12" + ref(std::uint32_t(count));
}

inline std::string arrayOf(const std::vector<std::uint32_t>& refs) {
    std::string object = marker(0xA, refs.size());
    for (std::uint32_t r : refs) object += ref(r);
    return object;
}

inline std::string dictionaryOf(const std::vector<std::uint32_t>& keys,
                                const std::vector<std::uint32_t>& values) {
    std::string object = marker(0xD, keys.size());
    for (std::uint32_t r : keys) object += ref(r);
    for (std::uint32_t r : values) object += ref(r);
    return object;
}

inline std::string ascii(const std::string& text) {
    return marker(0x5, text.size()) + text;
}

}  // namespace kit::test
