#pragma once

#include "kit/base/Value.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// The application's bundle: its information values (version.json in the resource folder, plus the
// bundle identifier), its resource files and its localised texts (Localizable.json, a dictionary
// key -> text, optional). Safe from any thread.
class Bundle {
  public:
    static Bundle& main();

    // Default: resourceRootBeside the running program's folder. Setting it drops what was read.
    static void setResourceRoot(const std::filesystem::path& root);
    static std::filesystem::path resourceRoot();
    // The resources of a program in programFolder: the folder "resources" beside it (in the build), else
    // ../share/talvex (installed); the former when neither exists.
    static std::filesystem::path resourceRootBeside(const std::filesystem::path& programFolder);

    // "com.talvex.wallpaper"; fixed, so the settings file never moves with the resources.
    static std::string bundleIdentifier();

    // An information value ("CFBundleVersion", "CFBundleShortVersionString", "CFBundleIdentifier");
    // a null Value when there is none.
    Value objectForInfoDictionaryKey(std::string_view key);

    // The file name.ext in the resource folder (name may hold sub-folders, never ".." or a root).
    // For pictures (ext "png" or "jpg") the double-scale variant name@2x.ext comes first. None when
    // no such file exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view ext);

    // The translation of key; key itself when there is none.
    std::string localizedStringForKey(std::string_view key);

  private:
    Bundle() = default;
    void loadIfNeeded();
    std::filesystem::path rootLocked();

    std::mutex mutex_;
    std::optional<std::filesystem::path> root_;
    bool loaded_ = false;
    Value info_;
    Value strings_;
};

}  // namespace kit
