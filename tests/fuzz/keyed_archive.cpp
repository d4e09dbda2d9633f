// Keyed archives from disk: anything but an archive is refused, and an archive that reads
// archives again to a file that reads back as the same value.
#include <cstdint>
#include <string_view>

#include "kit/storage/KeyedArchive.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = kit::KeyedArchive::unarchive(bytes);
    if (!value) return 0;
    auto written = kit::KeyedArchive::archive(*value);
    FUZZ_CHECK(written.has_value());
    auto again = kit::KeyedArchive::unarchive(*written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->dump() == value->dump());
    return 0;
}
