// The user-defaults file as found on disk: a readable one gives exactly its values and what is then
// saved reads back equal; an unreadable one is moved aside whole, the settings start empty and
// nothing else in the home changes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "kit/runtime/Dispatch.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/PropertyList.h"
#include "kit/storage/UserDefaults.h"
#include "tests/fuzz/FuzzCheck.h"

namespace fs = std::filesystem;

namespace {

// Two homes taken in turn, so that each input is read afresh when the defaults follow the root.
fs::path nextHome() {
    static const fs::path base =
        fs::temp_directory_path() / ("talvex-fuzz-defaults-" + std::to_string(getpid()));
    static int turn = 0;
    fs::path home = base / std::to_string(turn++ % 2);
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::create_directories(home / "Library" / "Preferences", ec);
    return home;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fs::path home = nextHome();
    kit::AppHome::setRoot(home);
    fs::path file = kit::UserDefaults::filePath();
    const std::string other = "unrelated";
    std::ofstream(file, std::ios::binary) << bytes;
    std::ofstream(home / "Library" / "other", std::ios::binary) << other;

    auto& defaults = kit::UserDefaults::standard();
    kit::Value values = defaults.dictionaryRepresentation();
    auto stored = kit::PropertyList::fromBinaryData(bytes);
    if (!stored || !stored->is_object()) {
        FUZZ_CHECK(values == kit::Value::object());
        FUZZ_CHECK(!fs::exists(file));
        fs::path aside = file;
        aside += ".corrupt";
        FUZZ_CHECK(kit::AppHome::readFile(aside) == std::string(bytes));
    } else {
        FUZZ_CHECK(values.dump() == stored->dump());
        // Saving what was read, with one change, writes a file that reads back as exactly that.
        FUZZ_CHECK(defaults.setObject(kit::Value("fuzz"), "changed"));
        FUZZ_CHECK(defaults.synchronize());
        FUZZ_CHECK(kit::Dispatch::waitUntilIdle(10));  // on the main thread the save queue writes
        auto written = kit::AppHome::readFile(file);
        FUZZ_CHECK(written.has_value());
        auto reread = kit::PropertyList::fromBinaryData(*written);
        FUZZ_CHECK(reread.has_value());
        (*stored)["changed"] = "fuzz";
        FUZZ_CHECK(reread->dump() == stored->dump());
        FUZZ_CHECK((fs::status(file).permissions() & fs::perms::all) ==
                   (fs::perms::owner_read | fs::perms::owner_write));
    }
    FUZZ_CHECK(kit::AppHome::readFile(home / "Library" / "other") == other);
    return 0;
}
