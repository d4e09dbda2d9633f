/*
 * Finds the resource folder and answers information values, localised texts and file paths from
 * it. The two dictionaries are read together on first use and kept until the root is set again or
 * the reset hook runs. One mutex guards the root and the dictionaries; the private helpers expect
 * the caller to hold it.
 */
#include "kit/storage/Bundle.h"

#include "kit/runtime/ProcessState.h"
#include "kit/storage/AppHome.h"

#include <system_error>

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIdentifier = "com.talvex.wallpaper";

fs::path defaultRoot() {
    std::error_code ec;
    // The link names the running executable whatever the working directory is; that directory is
    // used only when the link cannot be read.
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return Bundle::resourceRootBeside(ec ? fs::current_path(ec) : program.parent_path());
}

// A JSON dictionary file of the resource folder; an empty dictionary when missing or malformed.
Value readDictionary(const fs::path& path) {
    std::optional<std::string> bytes = AppHome::readFile(path);
    std::optional<Value> value = bytes ? parseJson(*bytes) : std::nullopt;
    return value && value->is_object() ? std::move(*value) : Value::object();
}

// Compares whole path components, so "a..b" passes while "a/../b" is refused.
bool isSafeRelative(const fs::path& path) {
    if (path.empty() || path.is_absolute()) return false;
    for (const fs::path& part : path)
        if (part == "..") return false;
    return true;
}

}  // namespace

Bundle& Bundle::main() {
    static Bundle bundle;
    // The static makes the hook register once, on the first call. Clearing loaded_ is enough to
    // drop the dictionaries, since the next load overwrites both.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] {
        std::lock_guard lock(bundle.mutex_);
        bundle.root_.reset();
        bundle.loaded_ = false;
    });
    return bundle;
}

fs::path Bundle::resourceRootBeside(const fs::path& programFolder) {
    std::error_code ec;
    fs::path built = programFolder / "resources";
    if (fs::is_directory(built, ec)) return built;
    // For a program in /usr/bin this is /usr/share/talvex.
    fs::path installed = programFolder.parent_path() / "share" / "talvex";
    return fs::is_directory(installed, ec) ? installed : built;
}

void Bundle::setResourceRoot(const fs::path& root) {
    Bundle& bundle = main();
    std::lock_guard lock(bundle.mutex_);
    bundle.root_ = root;
    bundle.loaded_ = false;
}

fs::path Bundle::resourceRoot() {
    Bundle& bundle = main();
    std::lock_guard lock(bundle.mutex_);
    return bundle.rootLocked();
}

fs::path Bundle::rootLocked() {
    if (!root_) root_ = defaultRoot();
    return *root_;
}

std::string Bundle::bundleIdentifier() {
    return std::string(kIdentifier);
}

void Bundle::loadIfNeeded() {
    if (loaded_) return;
    // rootLocked() rather than resourceRoot(), which would lock the mutex already held here.
    fs::path root = rootLocked();
    info_ = readDictionary(root / "version.json");
    // Set after the file is read, so an entry in version.json cannot change the identifier.
    info_["CFBundleIdentifier"] = kIdentifier;
    strings_ = readDictionary(root / "Localizable.json");
    loaded_ = true;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return get(info_, key);
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view ext) {
    fs::path relative(name);
    if (!isSafeRelative(relative) || ext.find('/') != std::string_view::npos) return std::nullopt;
    std::string suffix = ext.empty() ? std::string() : "." + std::string(ext);
    // Takes a copy under the lock; the file checks below then run without it.
    fs::path root = resourceRoot();
    std::error_code ec;
    if (ext == "png" || ext == "jpg") {
        fs::path doubled = root / (std::string(name) + "@2x" + suffix);
        if (fs::is_regular_file(doubled, ec)) return doubled;
    }
    fs::path plain = root / (std::string(name) + suffix);
    if (fs::is_regular_file(plain, ec)) return plain;
    return std::nullopt;
}

std::string Bundle::localizedStringForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const Value& translation = get(strings_, key);
    return translation.is_string() ? translation.get<std::string>() : std::string(key);
}

}  // namespace kit
