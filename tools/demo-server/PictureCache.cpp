/*
 * Serves a picture from its file if there is one; otherwise the first caller draws and stores it
 * while others asking for that name wait on a shared future. The mutex guards only making_, so
 * different pictures can be drawn at the same time.
 */
#include "PictureCache.h"

#include "kit/storage/AppHome.h"

namespace talvex::demo {

PictureCache::PictureCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<std::string> PictureCache::get(const std::string& name, const Maker& make) {
    if (auto bytes = kit::AppHome::readFile(folder_ / name)) return bytes;

    std::promise<std::optional<std::string>> promise;
    std::shared_future<std::optional<std::string>> pending;
    bool maker = false;
    {
        std::lock_guard lock(mutex_);
        auto it = making_.find(name);
        if (it == making_.end()) {
            pending = promise.get_future().share();
            making_.emplace(name, pending);
            maker = true;
        } else {
            pending = it->second;
        }
    }
    // Waiters get the maker's result, including none when drawing failed.
    if (!maker) return pending.get();

    auto bytes = makeAndStore(name, make);
    promise.set_value(bytes);
    std::lock_guard lock(mutex_);
    // The file was written before this, so later requests read it; after a failure the next
    // request tries again.
    making_.erase(name);
    return bytes;
}

std::optional<std::string> PictureCache::makeAndStore(const std::string& name, const Maker& make) {
    auto bytes = make();
    if (!bytes) return std::nullopt;
    const auto path = folder_ / name;
    // A picture that cannot be kept is still served; it is drawn again next time.
    if (kit::AppHome::makeDirectories(path.parent_path())) kit::AppHome::writeAtomically(path, *bytes);
    return bytes;
}

}  // namespace talvex::demo
