#include "kit/storage/UserDefaults.h"

#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/PropertyList.h"

#include <system_error>

namespace kit {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kFileMode = 0600;

fs::path fileIn(const fs::path& root) {
    return root / "Library" / "Preferences" / (Bundle::bundleIdentifier() + ".plist");
}

// Keeps an unreadable file for inspection instead of overwriting it with the next save.
void moveAside(const fs::path& path) {
    std::error_code ec;
    fs::path aside = path;
    aside += ".corrupt";
    fs::rename(path, aside, ec);
    if (ec) fs::remove_all(path, ec);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

fs::path UserDefaults::filePath() {
    return fileIn(AppHome::root());
}

void UserDefaults::loadIfRootChanged() {
    fs::path root = AppHome::root();
    if (loadedRoot_ == root) return;
    loadedRoot_ = root;
    values_ = Value::object();
    dirty_ = false;
    fs::path path = fileIn(root);
    if (!AppHome::exists(path)) return;
    std::optional<std::string> bytes = AppHome::readFile(path);
    std::optional<Value> stored = bytes ? PropertyList::fromBinaryData(*bytes) : std::nullopt;
    if (stored && stored->is_object()) {
        values_ = std::move(*stored);
        return;
    }
    moveAside(path);
}

bool UserDefaults::save() {
    fs::path path = fileIn(*loadedRoot_);
    std::optional<std::string> bytes = PropertyList::binaryData(values_);
    dirty_ = !(bytes && AppHome::makeDirectories(path.parent_path()) &&
               AppHome::writeAtomically(path, *bytes, kFileMode));
    return !dirty_;
}

Value UserDefaults::objectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadIfRootChanged();
    return get(values_, key);
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) {
    return asText(objectForKey(key));
}
bool UserDefaults::boolForKey(std::string_view key) {
    return boolValue(objectForKey(key));
}
int UserDefaults::integerForKey(std::string_view key) {
    return intValue(objectForKey(key));
}
double UserDefaults::doubleForKey(std::string_view key) {
    return doubleValue(objectForKey(key));
}

bool UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.is_null()) {
        removeObjectForKey(key);
        return true;
    }
    if (!PropertyList::canRepresent(value) || !PropertyList::canRepresent(Value(std::string(key))))
        return false;
    std::lock_guard lock(mutex_);
    loadIfRootChanged();
    values_[std::string(key)] = value;
    save();
    return true;
}

void UserDefaults::setBool(bool value, std::string_view key) {
    setObject(Value(value), key);
}
void UserDefaults::setInteger(long long value, std::string_view key) {
    setObject(Value(static_cast<std::int64_t>(value)), key);
}
void UserDefaults::setDouble(double value, std::string_view key) {
    setObject(Value(value), key);
}

void UserDefaults::removeObjectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    loadIfRootChanged();
    if (values_.erase(std::string(key)) > 0 || dirty_) save();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadIfRootChanged();
    return !dirty_ || save();
}

}  // namespace kit
