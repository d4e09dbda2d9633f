#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace talvex::demo {

// Pictures made on first request and kept as files below one folder, so a cold start draws
// nothing and a warm one draws nothing again. Requests for a picture that is being made wait for
// that one drawing. Safe from any thread.
class PictureCache {
  public:
    using Maker = std::function<std::optional<std::string>()>;

    explicit PictureCache(std::filesystem::path folder);

    // The bytes kept under name (a relative path such as "thumb/10001.jpg"), made with make when
    // there is no file yet; none when make fails.
    std::optional<std::string> get(const std::string& name, const Maker& make);

  private:
    std::optional<std::string> makeAndStore(const std::string& name, const Maker& make);

    std::filesystem::path folder_;
    std::mutex mutex_;
    std::map<std::string, std::shared_future<std::optional<std::string>>> making_;
};

}  // namespace talvex::demo
