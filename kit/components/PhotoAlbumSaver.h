#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/base/Error.h"
#include "kit/graphics/Image.h"

namespace kit {

// Saves pictures into the user's pictures folder: first among the saved photos ("Saved Photos"),
// then into a named album folder beside it, created when missing. Files are JPEG (or PNG bytes as
// given), written whole under names no other file has.
class PhotoAlbumSaver {
  public:
    static constexpr const char* kSavedPhotosFolder = "Saved Photos";

    // Called after the first step with the saved file's path, or with an error (then nothing follows).
    using Completion = std::function<void(const std::string& savedPath, const std::optional<Error>& error)>;
    // Called when the album step fails, after a successful first step.
    using Failure = std::function<void(const Error& error)>;

    // The user's pictures folder: the override when set (the program's --pictures DIR), else XDG
    // "PICTURES" from user-dirs.dirs, else ~/Pictures.
    static std::filesystem::path picturesFolder();
    static void setPicturesFolder(std::optional<std::filesystem::path> folder);

    // Any thread; the work runs off the main thread and both callbacks arrive on the main loop. A
    // saved-photos folder that cannot be written fails the first step with
    // ErrorCode::kAccessDeniedGlobally, an album folder that cannot be written fails the album step
    // with ErrorCode::kAccessDeniedByUser. An album name must be one path component.
    static void saveImage(std::shared_ptr<const Image> image, std::string albumName, Completion completion,
                          Failure failure);
    // The same for a picture already encoded, stored as it is (no second compression): JPEG or PNG
    // bytes; anything else fails the first step with ErrorCode::kUnknown.
    static void saveImageData(std::string bytes, std::string albumName, Completion completion,
                              Failure failure);
};

}  // namespace kit
