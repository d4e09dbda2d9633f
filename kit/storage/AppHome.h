#pragma once

#include "kit/base/ErrorOr.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The application's home: one root folder holding Documents/, Library/Preferences/, Library/Caches/
// and tmp/ (by default, the caches are kept apart, in the user's cache folder), plus the file helpers every
// part of the program goes through. Nothing here throws: a failing file operation answers an error, none or
// zero. Safe from any thread.
class AppHome {
  public:
    AppHome() = delete;

    // Everything under root from now on, the caches too unless they are kept in a folder of their own.
    static void setRoot(const std::filesystem::path& root,
                        std::optional<std::filesystem::path> caches = std::nullopt);
    // defaultRoot() until setRoot is called.
    static std::filesystem::path root();
    // $XDG_DATA_HOME/talvex when XDG_DATA_HOME is absolute, else ~/.local/share/talvex.
    static std::filesystem::path defaultRoot();
    // Where caches() is until setRoot is called: $XDG_CACHE_HOME/talvex when XDG_CACHE_HOME is absolute,
    // else ~/.cache/talvex.
    static std::filesystem::path defaultCachesRoot();

    // Each folder is created (with its parents) when asked for.
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path preferences();
    // root/Library/Caches, or the caches' own folder (defaultCachesRoot() until setRoot is called).
    static std::filesystem::path caches();
    static std::filesystem::path tmp();

    static bool exists(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);
    // Creates the folder and any missing parents; success when it exists as a folder afterwards.
    static ErrorOr<void> makeDirectories(const std::filesystem::path& path);
    // Removes a file or a folder with everything in it; success when nothing is left at path.
    static ErrorOr<void> removeAll(const std::filesystem::path& path);
    // Size of a regular file; none when path is not one.
    static std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);
    // Total size of the regular files below a folder (symbolic links are not followed); 0 when none.
    static std::uint64_t folderSize(const std::filesystem::path& path);

    // The whole file; none when it cannot be read or holds more than maxBytes (refused before
    // anything is read).
    static std::optional<std::string> readFile(const std::filesystem::path& path,
                                               std::uint64_t maxBytes = UINT64_MAX);
    // A file the program keeps in its home, read for use: none when there is none (silently), and
    // none for one larger than maxBytes or that cannot be read, which is set aside.
    static std::optional<std::string> readStoredFile(const std::filesystem::path& path,
                                                     std::uint64_t maxBytes);
    // Moves a stored file that cannot be used out of the way, to NAME.corrupt beside it (replacing an
    // older one; removed when it cannot be moved), so the next good copy can take its place, and says
    // so in one line on standard error: the file, why (for instance "is not a category list") and
    // what was done.
    static void setAside(const std::filesystem::path& path, std::string_view why);
    // Writes bytes to a temporary file in the same folder, flushes it to disk and renames it over
    // path, so readers see either the old file or the new one. On failure the old file stays and no
    // temporary file is left behind, and the error says why. mode: the new file's permission bits
    // (default 0644).
    static ErrorOr<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                                         std::optional<mode_t> mode = std::nullopt);
    // writeAtomically on the home's disk queue (one write at a time, in the order asked), so that the
    // caller does not wait for the disk; a failure is said on standard error.
    static void writeAtomicallyLater(const std::filesystem::path& path, std::string bytes,
                                     std::optional<mode_t> mode = std::nullopt);
    // Removes the temporary files (".NAME.XXXXXX") that writes cut off before their rename (the
    // program killed, the machine down) left anywhere below the root and the caches. Called once at start,
    // before the program writes: a write under way at that moment would fail.
    static void removeStaleTemporaries();
};

}  // namespace kit
