/*
 * Wraps a Value in a dictionary beside a name and a version, and has PropertyList turn that into
 * bytes; reading checks both before handing the root back. The file functions put AppHome's disk
 * access around the two in-memory ones. No state is kept between calls.
 */
#include "kit/storage/KeyedArchive.h"

#include "kit/storage/AppHome.h"
#include "kit/storage/PropertyList.h"

namespace kit {
namespace {

// The envelope tells an archive from any other property list and lets a root be a plain value.
constexpr std::string_view kArchiverKey = "$archiver";
constexpr std::string_view kArchiverName = "TalvexKeyedArchive";
constexpr std::string_view kVersionKey = "$version";
// Compared for equality on reading, so raising it makes unarchiveFromFile set aside every file
// written before.
constexpr int kVersion = 1;
constexpr std::string_view kRootKey = "$root";

}  // namespace

std::optional<std::string> KeyedArchive::archive(const Value& root) {
    Value envelope = Value::object();
    envelope[std::string(kArchiverKey)] = kArchiverName;
    envelope[std::string(kVersionKey)] = kVersion;
    envelope[std::string(kRootKey)] = root;
    // The envelope takes one of the 512 nesting levels PropertyList allows, so root itself may
    // have at most 511.
    return PropertyList::binaryData(envelope);
}

std::optional<Value> KeyedArchive::unarchive(std::string_view bytes) {
    std::optional<Value> envelope = PropertyList::fromBinaryData(bytes);
    if (!envelope) return std::nullopt;
    const Value& archiver = get(*envelope, kArchiverKey);
    const Value& version = get(*envelope, kVersionKey);
    const Value& root = get(*envelope, kRootKey);
    // Each type test must precede its read, since get_ref throws on a value that is not a string.
    if (!archiver.is_string() || archiver.get_ref<const std::string&>() != kArchiverName ||
        !version.is_number_integer() || version.get<std::int64_t>() != kVersion || root.is_null())
        return std::nullopt;
    return root;
}

ErrorOr<void> KeyedArchive::archiveToFile(const Value& root, const std::filesystem::path& path) {
    std::optional<std::string> bytes = archive(root);
    if (!bytes)
        return Error{ErrorCode::kCannotWriteToFile,
                     "cannot write " + path.string() +
                         ": the value holds something an archive cannot keep, or would not read back"};
    return AppHome::writeAtomically(path, *bytes);
}

std::optional<Value> KeyedArchive::unarchiveFromFile(const std::filesystem::path& path) {
    std::optional<std::string> bytes = AppHome::readStoredFile(path, PropertyList::kMaxDataSize);
    if (!bytes) return std::nullopt;
    std::optional<Value> root = unarchive(*bytes);
    // Also reached by an intact property list whose name or version differs.
    if (!root) AppHome::setAside(path, "is not a keyed archive");
    return root;
}

}  // namespace kit
