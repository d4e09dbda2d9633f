/*
 * Locates the program's folders and does its file work with error codes instead of exceptions. The
 * root and the separate caches folder are shared state behind one mutex, worked out from the
 * environment on first use and replaced together by setRoot. Reads are bounded, and an unusable
 * stored file is moved aside. Writes go through a temporary file and a rename, either at once or
 * on a serial queue, and temporaries left by interrupted writes are swept by name.
 */
#include "kit/storage/AppHome.h"

#include "kit/base/Log.h"
#include "kit/runtime/Dispatch.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace kit {
namespace fs = std::filesystem;

namespace {

// Guards rootPath() and cachesPath(). It is not recursive, so code holding it must not call root()
// or anything that builds on it.
std::mutex& rootMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

namespace {

// The program's folder under the XDG base folder named by variable, else under fallback in the home.
// The XDG rules ignore a relative base folder.
fs::path xdgFolder(const char* variable, const fs::path& fallback) {
    if (const char* base = std::getenv(variable); base && base[0] == '/') return fs::path(base) / "talvex";
    const char* home = std::getenv("HOME");
    // Without an absolute HOME, the user database gives the home folder, and /tmp serves when the
    // user has no entry there.
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : "/tmp";
    }
    return fs::path(home) / fallback / "talvex";
}

// Hands out a reference to the shared path, so callers hold rootMutex() while they use it.
fs::path& rootPath() {
    static fs::path root = AppHome::defaultRoot();
    return root;
}

// Where the caches live while the root is the default one; none: inside the root.
std::optional<fs::path>& cachesPath() {
    static std::optional<fs::path> caches = AppHome::defaultCachesRoot();
    return caches;
}

// The path is answered even when the folder cannot be made; the caller then meets the failure on
// using it.
fs::path folder(const fs::path& relative) {
    fs::path path = AppHome::root() / relative;
    AppHome::makeDirectories(path);
    return path;
}

// Collects the matches first and removes them afterwards, so the tree does not change under the
// iterator. Symbolic links are neither followed nor removed.
void removeTemporariesBelow(const fs::path& top, bool (*isTemporary)(std::string_view)) {
    std::error_code ec;
    std::vector<fs::path> stale;
    fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entryError;
        if (fs::is_regular_file(it->symlink_status(entryError)) &&
            isTemporary(it->path().filename().string()))
            stale.push_back(it->path());
    }
    for (const fs::path& path : stale) fs::remove(path, ec);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal can interrupt the write before any byte is taken; that is retried. A partial
        // write continues with the remaining bytes.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The name writeAtomically gives its temporary file: "." NAME "." and six letters or digits.
bool isTemporaryName(std::string_view name) {
    constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
    if (name.size() < 2 + kSuffix || name[0] != '.' || name[name.size() - kSuffix] != '.') return false;
    for (char c : name.substr(name.size() - kSuffix + 1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Makes the rename itself durable; a failure here does not undo a completed write.
void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path AppHome::defaultRoot() {
    return xdgFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path AppHome::defaultCachesRoot() {
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}

void AppHome::setRoot(const fs::path& root, std::optional<fs::path> caches) {
    std::lock_guard lock(rootMutex());
    rootPath() = root;
    // Passing none moves the caches below the new root, even if they were kept apart until now.
    cachesPath() = std::move(caches);
}

fs::path AppHome::root() {
    std::lock_guard lock(rootMutex());
    return rootPath();
}

fs::path AppHome::documents() {
    return folder("Documents");
}
fs::path AppHome::library() {
    return folder("Library");
}
fs::path AppHome::preferences() {
    return folder(fs::path("Library") / "Preferences");
}
fs::path AppHome::caches() {
    std::optional<fs::path> outside;
    {
        // The lock ends with this block because folder() takes the same mutex through root();
        // holding it longer would deadlock.
        std::lock_guard lock(rootMutex());
        outside = cachesPath();
    }
    if (!outside) return folder(fs::path("Library") / "Caches");
    makeDirectories(*outside);
    return *outside;
}
fs::path AppHome::tmp() {
    return folder("tmp");
}

bool AppHome::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool AppHome::isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

ErrorOr<void> AppHome::makeDirectories(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // The folder's presence decides, not the error code, so losing a race against another creator
    // still counts as success.
    if (isDirectory(path)) return {};
    return Error{ErrorCode::kCannotCreateFile,
                 "cannot make the folder " + path.string() + (ec ? ": " + ec.message() : "")};
}

ErrorOr<void> AppHome::removeAll(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    // symlink_status looks at the link itself, so a dangling link left at path still counts as
    // something there.
    if (!ec && !fs::exists(fs::symlink_status(path, ec))) return {};
    return Error{ErrorCode::kCannotWriteToFile,
                 "cannot remove " + path.string() + (ec ? ": " + ec.message() : "")};
}

std::optional<std::uint64_t> AppHome::fileSize(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

std::uint64_t AppHome::folderSize(const fs::path& path) {
    std::error_code ec;
    std::uint64_t total = 0;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Errors of one entry are kept apart from ec, so a file that vanishes during the walk is
        // skipped without ending it.
        std::error_code entryError;
        if (!fs::is_regular_file(it->symlink_status(entryError))) continue;
        std::uintmax_t size = it->file_size(entryError);
        if (!entryError) total += size;
    }
    return total;
}

std::optional<std::string> AppHome::readFile(const fs::path& path, std::uint64_t maxBytes) {
    // Non-blocking, so a pipe put in a file's place is refused instead of waiting for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> result;
    struct stat info {};
    // Checking the open descriptor rather than the path ensures that the file checked is the file
    // read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::uint64_t(info.st_size) <= maxBytes) {
        std::string bytes;
        bytes.reserve(std::size_t(info.st_size));
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                // The result is set only at end of file, so a read error part-way gives none
                // rather than a truncated content.
                result = std::move(bytes);
                break;
            }
            bytes.append(buffer, std::size_t(n));
            if (bytes.size() > maxBytes) break;  // the file grew while being read
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> AppHome::readStoredFile(const fs::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    // Tells a missing file, which is normal and silent, from one that is there but unusable. A
    // dangling link counts as there and is set aside.
    if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
    auto bytes = readFile(path, maxBytes);
    if (bytes) return bytes;
    // Asked only to word the warning; the file is already refused.
    auto size = fileSize(path);
    setAside(path, size && *size > maxBytes ? "is larger than " + std::to_string(maxBytes) + " bytes"
                                            : std::string("cannot be read"));
    return std::nullopt;
}

void AppHome::setAside(const fs::path& path, std::string_view why) {
    std::error_code ec;
    fs::path aside = path;
    aside += ".corrupt";
    // A rename cannot replace a non-empty folder, so an older copy is cleared first. If that
    // fails, only the outcome of the rename counts.
    fs::remove_all(aside, ec);
    fs::rename(path, aside, ec);
    std::string done = "moved aside to " + aside.filename().string();
    if (ec) {
        fs::remove_all(path, ec);
        done = ec ? "left in place (it can be neither moved nor removed)" : "removed (it cannot be moved)";
    }
    logWarning("stored file " + path.string() + " " + std::string(why) + "; " + done);
}

ErrorOr<void> AppHome::writeAtomically(const fs::path& path, std::string_view bytes,
                                       std::optional<mode_t> mode) {
    auto failed = [&](int code, int number) {
        return Error{code, "cannot write " + path.string() + ": " + std::generic_category().message(number)};
    };
    // A path such as "a/b/" names no file to rename onto.
    if (path.filename().empty()) return failed(ErrorCode::kCannotCreateFile, EISDIR);
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The temporary file sits beside the target because a rename cannot cross file systems.
    // mkostemp replaces the X's in this string, which then holds the real name for the rename or
    // the unlink.
    std::string temporary = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return failed(ErrorCode::kCannotCreateFile, errno);
    // A short write leaves errno as it was: it counts as an input/output error.
    errno = 0;
    int number = 0;
    // Contents and permissions are settled before the rename; otherwise a crash could leave the
    // final name on an incomplete file. mkostemp creates the file with mode 0600, hence the fchmod
    // even for the default mode.
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode.value_or(0644)) != 0 || ::fsync(fd) != 0)
        number = errno != 0 ? errno : EIO;
    // The descriptor is closed after a failure too, but the first error is the one reported.
    if (::close(fd) != 0 && number == 0) number = errno;
    if (number == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) number = errno;
    if (number != 0) {
        ::unlink(temporary.c_str());
        return failed(ErrorCode::kCannotWriteToFile, number);
    }
    syncFolder(dir);
    return {};
}

void AppHome::writeAtomicallyLater(const fs::path& path, std::string bytes, std::optional<mode_t> mode) {
    // One queue serves all paths, so of two writes to the same file the later one asked for ends
    // up in place. The bytes are moved into the task, which does not depend on the caller's
    // buffer.
    static const auto disk = Dispatch::makeSerial("home-disk");
    disk->async([path, bytes = std::move(bytes), mode] {
        if (auto written = writeAtomically(path, bytes, mode); !written)
            logWarning(written.error().description);
    });
}

void AppHome::removeStaleTemporaries() {
    std::optional<fs::path> outside;
    {
        std::lock_guard lock(rootMutex());
        outside = cachesPath();
    }
    removeTemporariesBelow(root(), isTemporaryName);
    // The caches may lie outside the root and then need their own walk; if they lie inside, the
    // first walk has already covered them.
    if (outside) removeTemporariesBelow(*outside, isTemporaryName);
}

}  // namespace kit
