#pragma once

#include "kit/base/ErrorOr.h"
#include "kit/base/Value.h"
#include "kit/runtime/Dispatch.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kit {

// The user's settings: a dictionary of Values (strings, integers, reals, booleans, arrays and
// dictionaries of them) kept as a binary property list in
// Library/Preferences/<bundle identifier>.plist (mode 0600). Changes are written to disk soon after,
// off the calling thread, several changes in one write; synchronize() writes at once (from the main
// thread: starts the write at once) and retries a write that failed. A stored file that cannot be read is
// moved aside (".corrupt") and the settings start empty. Follows AppHome's root: unsaved changes are written
// before a new root reads its own file. Safe from any thread.
class UserDefaults {
  public:
    // The largest entry stored (its key and value as JSON): settings are small, and the file, written
    // whole, stays far below PropertyList::kMaxDataSize whatever one entry holds.
    static constexpr std::size_t kMaxEntryBytes = 1 << 20;

    static UserDefaults& standard();

    // The stored entry; a null Value when there is none.
    Value objectForKey(std::string_view key);
    // Every entry, as one dictionary.
    Value dictionaryRepresentation();
    // The entry as text when it is a string or a number.
    std::optional<std::string> stringForKey(std::string_view key);
    // Lenient readings of the entry, as kit::boolValue, kit::intValue and kit::doubleValue read it;
    // false / 0 when absent.
    bool boolForKey(std::string_view key);
    int integerForKey(std::string_view key);
    double doubleForKey(std::string_view key);

    // Stores value under key. A null value removes the entry. A value the store cannot keep (one
    // holding null, binary data, text with a NUL character or an integer above 2^63-1, or larger than
    // kMaxEntryBytes) is not stored and the earlier entry stays; the error says why. A save that
    // fails is said on standard error, once for each reason until a save succeeds again.
    ErrorOr<void> setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void setInteger(long long value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void removeObjectForKey(std::string_view key);

    // Writes any change that has not reached the disk yet, in order with every write before it;
    // success when the file is up to date, else the error says why. The main thread never waits for
    // the disk: there the write is handed to the save queue at once, and the answer says only that it
    // was.
    ErrorOr<void> synchronize();

    // The file the settings of the current root are kept in.
    static std::filesystem::path filePath();

  private:
    UserDefaults() = default;
    ~UserDefaults();
    void followRoot();
    void changed();
    ErrorOr<void> save(const std::filesystem::path& path, const std::optional<std::string>& bytes);
    ErrorOr<void> writeValues();
    ErrorOr<void> flush();

    std::mutex writeMutex_;  // taken before mutex_; one write at a time, so an older state never replaces a
                             // newer one
    // Why saves failed since the last one that did not, each said once; under writeMutex_.
    std::set<std::string> failuresSaid_;
    std::mutex mutex_;  // guards the values and the bookkeeping below
    std::optional<std::filesystem::path> loadedRoot_;
    Value values_ = Value::object();
    std::uint64_t generation_ = 0;  // changes made since the root was read
    std::uint64_t savedGeneration_ = 0;
    bool saveScheduled_ = false;
    std::shared_ptr<DispatchQueue> saveQueue_ = Dispatch::makeSerial("user defaults");
};

}  // namespace kit
