/*
 * Streams the body of an answer to disk through the hooks of HttpOperation. beginBody opens the
 * part file, appendBody writes each piece to it, and conclude closes it and then renames or
 * removes it. The three share fd_, written_ and the two flags under fileMutex_, because a cancel
 * can run conclude on another thread while the transfer is still delivering pieces.
 */
#include "kit/net/DownloadOperation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kit {

DownloadOperation::DownloadOperation(HttpRequest request, std::filesystem::path path, Completion completion,
                                     std::shared_ptr<Transport> transport)
    : HttpOperation(std::move(request), std::move(transport)),
      path_(std::move(path)),
      completion_(std::move(completion)) {}

DownloadOperation::~DownloadOperation() {
    closeFile();
}

// The suffix is appended to the whole name and replaces no extension: "a.zip" becomes
// "a.zip.part", in the same directory as the final file.
std::filesystem::path DownloadOperation::partPath() const {
    auto part = path_;
    part += ".part";
    return part;
}

void DownloadOperation::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<Error> DownloadOperation::beginBody(const HttpResponse&) {
    std::lock_guard lock(fileMutex_);
    // A cancel may have concluded first; a file created after that would have nobody left to
    // remove it.
    if (concluded_) return Error{ErrorCode::kCancelled, "cancelled"};
    closeFile();
    written_ = 0;
    fd_ = ::open(partPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return Error{ErrorCode::kCannotCreateFile, std::strerror(errno)};
    created_ = true;
    return std::nullopt;
}

std::optional<Error> DownloadOperation::appendBody(std::string_view bytes) {
    std::lock_guard lock(fileMutex_);
    if (fd_ < 0) return Error{ErrorCode::kCannotWriteToFile, "the file is closed"};
    // write may take only part of the bytes: if it takes 4096 of 10000, the loop goes on with the
    // remaining 5904.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Error{ErrorCode::kCannotWriteToFile, std::strerror(errno)};
        bytes.remove_prefix(std::size_t(n));
        written_ += n;
    }
    return std::nullopt;
}

std::function<void()> DownloadOperation::conclude(const std::optional<HttpResponse>& response,
                                                  const std::optional<Error>& error) {
    std::optional<Error> failed = error;
    std::int64_t written;
    {
        std::lock_guard lock(fileMutex_);
        concluded_ = true;
        // Closed before the rename because close can still report a failed write, which must keep
        // the file from reaching path_.
        bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        if (!failed && !closed) failed = Error{ErrorCode::kCannotWriteToFile, std::strerror(errno)};
        if (!failed && !response->isSuccess())
            failed = Error{ErrorCode::kBadServerResponse, "Request failed"};
        std::error_code ec;
        if (!failed && created_) {
            std::filesystem::rename(partPath(), path_, ec);
            if (ec) failed = Error{ErrorCode::kCannotCreateFile, ec.message()};
        }
        // created_ keeps a part file that this operation did not open from being deleted.
        if (failed && created_) std::filesystem::remove(partPath(), ec);
        written = written_;
    }
    int status = response ? response->statusCode() : 0;
    return [completion = std::move(completion_), status, written, failed] {
        if (completion) completion(status, written, failed);
    };
}

}  // namespace kit
