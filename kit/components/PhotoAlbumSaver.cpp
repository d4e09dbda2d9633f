/*
 * Stores a picture in two steps on a worker queue: first in the saved-photos folder, then under a
 * second name in an album folder. The public calls only queue the work; save runs both steps and
 * posts their outcomes to the main loop. Bytes go into a temporary file that gets its final name
 * by a hard link, so a half-written file never carries a picture's name. The folder override is
 * shared between threads and guarded by a mutex.
 */
#include "kit/components/PhotoAlbumSaver.h"

#include "kit/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "kit/base/Date.h"
#include "kit/base/Format.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"

namespace kit {

namespace {

namespace fs = std::filesystem;

constexpr float kJpegQuality = 0.9f;
constexpr int kMaxNameTries = 10000;

std::mutex folderMutex;
std::optional<fs::path>& overrideFolder() {
    static std::optional<fs::path> folder;
    return folder;
}

fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home ? fs::path(home) : fs::path("/");
}

// XDG_PICTURES_DIR="$HOME/Pictures" as user-dirs.dirs writes it.
std::optional<fs::path> xdgPictures() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : homeFolder() / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // What follows $HOME starts with a slash, and joining an absolute path would drop the home
        // folder, so relative_path strips it. With home /home/u, "$HOME/Pictures" gives /Pictures,
        // then Pictures, then /home/u/Pictures.
        if (value.starts_with("$HOME")) return homeFolder() / fs::path(value.substr(5)).relative_path();
        if (value.starts_with('/')) return fs::path(value);
    }
    return std::nullopt;
}

// Keeps an album directly inside the pictures folder: "Trips" passes, while "a/b", "/tmp" and ".."
// are refused.
bool isOneComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string errnoText() {
    return std::strerror(errno);
}

// Gives from a new name in folder, one no file has yet (link never replaces a file).
std::optional<fs::path> linkUnderNewName(const fs::path& from, const fs::path& folder,
                                         const std::string& stem, const std::string& extension) {
    for (int n = 0; n < kMaxNameTries; ++n) {
        fs::path name = folder / (n == 0 ? stem + extension : format("%@_%i%@", stem, n, extension));
        if (::link(from.c_str(), name.c_str()) == 0) return name;
        // Only a taken name leads to the next suffix; any other error ends the search.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Writes bytes whole into a new file of folder; its path, or none.
std::optional<fs::path> writeNewFile(const fs::path& folder, const std::string& stem,
                                     const std::string& extension, const std::string& bytes) {
    // The temporary file lives in the target folder because a hard link cannot cross file systems.
    // mkstemp replaces the X's in this string, which the later steps use as the path.
    std::string temporary = (folder / ".saving-XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return std::nullopt;
    bool written = true;
    for (std::size_t done = 0; written && done < bytes.size();) {
        // write may take fewer bytes than asked, so done moves on by what it took and the loop
        // asks for the rest. An interrupted call is repeated; zero or another error ends the loop
        // as failed.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += std::size_t(n);
    }
    // The data is synced before the final name exists. mkstemp creates the file for its owner
    // alone, so 0644 lets others read it.
    written = written && ::fsync(fd) == 0 && ::fchmod(fd, 0644) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    written = ::close(fd) == 0 && written;
    // Once linked, the file has two names, and removing the temporary one leaves the picture under
    // its final name. After a failure the same removal takes away the partial file.
    std::optional<fs::path> saved =
        written ? linkUnderNewName(temporary, folder, stem, extension) : std::nullopt;
    ::unlink(temporary.c_str());
    return saved;
}

// Keeps the digits and turns the space into an underscore: "2024-03-05 14:07:09" becomes
// IMG_20240305_140709. Pictures saved within the same second share a stem and are told apart by
// the suffix.
std::string fileStem() {
    double now = Date::now();
    auto day = Date::formatDateTime(now);  // "yyyy-MM-dd HH:mm:ss"
    std::string stem = "IMG_";
    for (char c : day) {
        if (c >= '0' && c <= '9') stem += c;
        if (c == ' ') stem += '_';
    }
    return stem;
}

// ".jpg" or ".png" by the bytes' signature; none for anything else.
std::optional<std::string> extensionOf(const std::string& bytes) {
    if (bytes.starts_with("\xFF\xD8\xFF")) return ".jpg";
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return ".png";
    return std::nullopt;
}

// Why folder cannot be made (with its parents) or is not a folder; none when it is one.
std::optional<std::string> folderProblem(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder)) return std::nullopt;
    return ec ? ec.message() : std::string("not a folder");
}

void save(const std::optional<std::string>& encoded, const std::string& albumName,
          const PhotoAlbumSaver::Completion& completion, const PhotoAlbumSaver::Failure& failure) {
    fs::path pictures = PhotoAlbumSaver::picturesFolder();
    fs::path saved = pictures / PhotoAlbumSaver::kSavedPhotosFolder;
    // A failed save is the user's to mend (a full disk, a folder's rights): said with its folder.
    auto report = [&](std::string path, std::optional<Error> error) {
        if (error) logWarning(error->description + " (" + saved.string() + ")");
        RunLoop::main().post([completion, path = std::move(path), error = std::move(error)] {
            if (completion) completion(path, error);
        });
    };
    std::optional<std::string> extension = encoded ? extensionOf(*encoded) : std::nullopt;
    if (!extension) return report({}, Error{ErrorCode::kUnknown, "the picture cannot be encoded"});
    if (auto problem = folderProblem(saved)) {
        return report({}, Error{ErrorCode::kAccessDeniedGlobally,
                                "the pictures folder cannot be written: " + *problem});
    }
    std::string stem = fileStem();
    auto file = writeNewFile(saved, stem, *extension, *encoded);
    if (!file)
        return report({}, Error{ErrorCode::kAccessDeniedGlobally, "cannot save the picture: " + errnoText()});
    // Success is reported before the album step starts, so an album failure comes in addition to
    // the saved path, not instead of it.
    report(file->string(), std::nullopt);

    fs::path album = pictures / albumName;
    auto fail = [&](Error error) {
        logWarning(error.description + " (" + album.string() + ")");
        RunLoop::main().post([failure, error = std::move(error)] {
            if (failure) failure(error);
        });
    };
    // Checked only now, so a bad album name still leaves the picture among the saved photos.
    if (!isOneComponent(albumName))
        return fail(Error{ErrorCode::kUnknown, "invalid album name: " + albumName});
    if (auto problem = folderProblem(album)) {
        return fail(Error{ErrorCode::kAccessDeniedByUser, "the album cannot be written: " + *problem});
    }
    // A second name for the same file; a copy where links are not possible.
    if (!linkUnderNewName(*file, album, stem, *extension) &&
        !writeNewFile(album, stem, *extension, *encoded)) {
        fail(Error{ErrorCode::kAccessDeniedByUser, "cannot add the picture to the album: " + errnoText()});
    }
}

}  // namespace

fs::path PhotoAlbumSaver::picturesFolder() {
    {
        std::lock_guard lock(folderMutex);
        if (overrideFolder()) return *overrideFolder();
    }
    return xdgPictures().value_or(homeFolder() / "Pictures");
}

void PhotoAlbumSaver::setPicturesFolder(std::optional<fs::path> folder) {
    std::lock_guard lock(folderMutex);
    overrideFolder() = std::move(folder);
}

void PhotoAlbumSaver::saveImage(std::shared_ptr<const Image> image, std::string albumName,
                                Completion completion, Failure failure) {
    Dispatch::global().async([image = std::move(image), albumName = std::move(albumName),
                              completion = std::move(completion), failure = std::move(failure)] {
        // Encoding happens on the worker too, and a null image becomes an absent encoding, which
        // save reports as an error.
        save(image ? image->jpegData(kJpegQuality) : std::nullopt, albumName, completion, failure);
    });
}

void PhotoAlbumSaver::saveImageData(std::string bytes, std::string albumName, Completion completion,
                                    Failure failure) {
    Dispatch::global().async([bytes = std::move(bytes), albumName = std::move(albumName),
                              completion = std::move(completion),
                              failure = std::move(failure)] { save(bytes, albumName, completion, failure); });
}

}  // namespace kit
