// Binary property lists from disk: hostile bytes are refused within bounds, and whatever is read
// can be written and reads back as the same value, types included.
#include <cstdint>
#include <string_view>

#include "kit/storage/PropertyList.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = kit::PropertyList::fromBinaryData(bytes);
    if (!value) return 0;
    FUZZ_CHECK(kit::PropertyList::canRepresent(*value));
    auto written = kit::PropertyList::binaryData(*value);
    FUZZ_CHECK(written.has_value());
    auto again = kit::PropertyList::fromBinaryData(*written);
    FUZZ_CHECK(again.has_value());
    // Compared as written: Value takes 1 and 1.0 as equal and a NaN as unequal to itself.
    FUZZ_CHECK(again->dump() == value->dump());
    return 0;
}
