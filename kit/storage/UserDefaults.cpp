#include "kit/storage/UserDefaults.h"

#include "kit/base/Log.h"
#include "kit/runtime/RunLoop.h"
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

// Writes the settings' bytes; the error names the file and the system's reason.
ErrorOr<void> writeFile(const fs::path& path, const std::optional<std::string>& bytes) {
    if (!bytes)
        return Error{
            ErrorCode::kCannotWriteToFile,
            "could not save the settings to " + path.string() +
                ": they cannot be written as a property list (too large, or a value it cannot hold)"};
    auto written = AppHome::makeDirectories(path.parent_path());
    if (written) written = AppHome::writeAtomically(path, *bytes, kFileMode);
    if (written) return {};
    return Error{written.error().code, "could not save the settings: " + written.error().description};
}

}  // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

fs::path UserDefaults::filePath() {
    return fileIn(AppHome::root());
}

UserDefaults::~UserDefaults() {
    flush();
}

// Reads the settings of AppHome's current root, after writing what the previous root has not saved.
void UserDefaults::followRoot() {
    fs::path root = AppHome::root();
    {
        std::lock_guard lock(mutex_);
        if (loadedRoot_ == root) return;
    }
    flush();
    std::lock_guard write(writeMutex_);
    std::lock_guard lock(mutex_);
    if (loadedRoot_ == root) return;
    if (loadedRoot_) writeValues();
    loadedRoot_ = root;
    values_ = Value::object();
    generation_ = savedGeneration_ = 0;
    saveScheduled_ = false;
    fs::path path = fileIn(root);
    // An unreadable file is kept for inspection instead of being overwritten by the next save.
    std::optional<std::string> bytes = AppHome::readStoredFile(path, PropertyList::kMaxDataSize);
    if (!bytes) return;
    std::optional<Value> stored = PropertyList::fromBinaryData(*bytes);
    if (stored && stored->is_object()) {
        values_ = std::move(*stored);
        return;
    }
    AppHome::setAside(path, "is not a property list of settings; the settings start empty");
}

// A failure is said on standard error, since the settings then live on only in memory: once for each
// reason (a full disk fails every save alike) until a save succeeds again. The caller holds writeMutex_.
ErrorOr<void> UserDefaults::save(const fs::path& path, const std::optional<std::string>& bytes) {
    ErrorOr<void> written = writeFile(path, bytes);
    if (written)
        failuresSaid_.clear();
    else if (failuresSaid_.insert(written.error().description).second)
        logWarning("UserDefaults: " + written.error().description);
    return written;
}

// Writes the values of the loaded root; the caller holds writeMutex_ and mutex_.
ErrorOr<void> UserDefaults::writeValues() {
    if (generation_ == savedGeneration_) return {};
    fs::path path = fileIn(*loadedRoot_);
    ErrorOr<void> written = save(path, PropertyList::binaryData(values_));
    if (written) savedGeneration_ = generation_;
    return written;
}

// Takes the values under the lock but writes outside it, so readers never wait for the disk.
ErrorOr<void> UserDefaults::flush() {
    std::lock_guard write(writeMutex_);
    fs::path path;
    std::optional<std::string> bytes;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        saveScheduled_ = false;
        if (!loadedRoot_ || generation_ == savedGeneration_) return {};
        path = fileIn(*loadedRoot_);
        bytes = PropertyList::binaryData(values_);
        generation = generation_;
    }
    ErrorOr<void> written = save(path, bytes);
    std::lock_guard lock(mutex_);
    if (written && generation > savedGeneration_) savedGeneration_ = generation;
    return written;
}

// Notes a change and has it written soon; the caller holds mutex_.
void UserDefaults::changed() {
    ++generation_;
    if (saveScheduled_) return;
    saveScheduled_ = true;
    saveQueue_->async([this] { flush(); });
}

Value UserDefaults::objectForKey(std::string_view key) {
    followRoot();
    std::lock_guard lock(mutex_);
    return get(values_, key);
}

Value UserDefaults::dictionaryRepresentation() {
    followRoot();
    std::lock_guard lock(mutex_);
    return values_;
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

ErrorOr<void> UserDefaults::setObject(const Value& value, std::string_view key) {
    if (value.is_null()) {
        removeObjectForKey(key);
        return {};
    }
    if (!PropertyList::canRepresent(value) || !PropertyList::canRepresent(Value(std::string(key))))
        return Error{.description =
                         "refused a setting the settings file cannot hold (null, binary data, "
                         "text with a NUL character or an integer above 2^63-1)"};
    // The settings are written whole: one oversized entry would make every later save fail.
    if (key.size() + value.dump().size() > kMaxEntryBytes) {
        Error error{.description =
                        "refused a setting of more than " + std::to_string(kMaxEntryBytes) + " bytes"};
        logWarning("UserDefaults: " + error.description);
        return error;
    }
    followRoot();
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = value;
    changed();
    return {};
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
    followRoot();
    std::lock_guard lock(mutex_);
    if (values_.erase(std::string(key)) > 0) changed();
}

ErrorOr<void> UserDefaults::synchronize() {
    followRoot();
    if (!RunLoop::main().isMainThread()) return flush();
    std::lock_guard lock(mutex_);
    if (loadedRoot_ && generation_ != savedGeneration_ && !saveScheduled_) {
        saveScheduled_ = true;
        saveQueue_->async([this] { flush(); });
    }
    return {};
}

}  // namespace kit
