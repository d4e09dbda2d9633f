#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "kit/net/HttpOperation.h"

namespace kit {

// A request whose body goes to a file as it arrives, never whole in memory: into "<path>.part",
// created anew when the answer begins, renamed to path when the transfer ends with a 2xx status and
// removed otherwise. The completion runs once on the main loop, whatever the outcome.
class DownloadOperation : public HttpOperation {
  public:
    // statusCode 0 when no answer came; error none only when the file is in place.
    using Completion =
        std::function<void(int statusCode, std::int64_t bytesWritten, const std::optional<Error>& error)>;

    DownloadOperation(HttpRequest request, std::filesystem::path path, Completion completion,
                      std::shared_ptr<Transport> transport = Transport::shared());
    ~DownloadOperation() override;

    const std::filesystem::path& path() const { return path_; }

  protected:
    std::optional<Error> beginBody(const HttpResponse& response) override;
    std::optional<Error> appendBody(std::string_view bytes) override;
    std::function<void()> conclude(const std::optional<HttpResponse>& response,
                                   const std::optional<Error>& error) override;

  private:
    std::filesystem::path partPath() const;
    void closeFile();

    std::filesystem::path path_;
    Completion completion_;
    std::mutex fileMutex_;
    int fd_ = -1;
    bool created_ = false;
    bool concluded_ = false;
    std::int64_t written_ = 0;
};

}  // namespace kit
