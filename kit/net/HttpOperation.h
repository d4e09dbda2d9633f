#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base/Error.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/HttpResponse.h"
#include "kit/net/Transport.h"
#include "kit/runtime/Operation.h"

namespace kit {

// One request and its answer, read whole; a 2xx status is success. Start it from any thread, on its
// own or through an OperationQueue: the transfer runs on the transport's thread, and the outcome
// reaches the handlers on the main run loop, never inside start. The operation keeps itself and its
// handlers alive until a handler has run, so nobody needs to hold a request that is only sent. A
// transfer the transport drops unreported (at its shutdown) ends the operation without a handler
// running, and lets the handlers go at once: what they hold (often the operation's owner) goes too.
// cancel makes a pending operation fail once with ErrorCode::kCancelled, later, on the main loop;
// cancelling a finished one does nothing. An address that does not parse is never sent: the
// operation fails on the next turn with ErrorCode::kBadUrl.
class HttpOperation : public Operation, public std::enable_shared_from_this<HttpOperation> {
  public:
    using Success = std::function<void(const HttpResponse& response, const std::string& body)>;
    using Failure = std::function<void(const std::optional<HttpResponse>& response, const Error& error)>;
    // Any thread: bytes of the body received so far and the length the server announced (-1: unknown).
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;

    explicit HttpOperation(HttpRequest request, std::shared_ptr<Transport> transport = Transport::shared());
    ~HttpOperation() override;

    // Either handler may be empty.
    void setCompletion(Success success, Failure failure);
    void setProgress(Progress progress);

    void cancel() override;
    bool isAsynchronous() const override { return true; }

    const HttpRequest& request() const { return request_; }
    // The final answer once the operation has finished.
    std::optional<HttpResponse> response() const;

  protected:
    void main() override;

    // Hooks on the transport's thread. beginBody: a final (not redirecting) answer has begun.
    // appendBody: the next piece of its body. An error stops the transfer and fails the operation.
    virtual std::optional<Error> beginBody(const HttpResponse& response);
    virtual std::optional<Error> appendBody(std::string_view bytes);
    // Off the main thread (on the transport's thread or a worker), once: the transfer has ended (response set
    // when an answer came, error none when it came whole), or never happened (cancelled, bad address,
    // dropped by the transport, on the thread that dropped it). Returns what to run on the main loop: the
    // handlers; for a dropped transfer it is let go unrun.
    virtual std::function<void()> conclude(const std::optional<HttpResponse>& response,
                                           const std::optional<Error>& error);
    // The body read so far by the default appendBody.
    std::string& body() { return body_; }

  private:
    struct Hop;
    void sendHop(HttpRequest request, int redirects);
    void hopResponse(const std::shared_ptr<Hop>& hop, int statusCode, HttpHeaders headers);
    bool hopData(const std::shared_ptr<Hop>& hop, std::string_view bytes);
    void hopComplete(const std::shared_ptr<Hop>& hop, std::optional<Error> error);
    void redirect(const std::shared_ptr<Hop>& hop);
    // Logs a server that cannot be reached (failure without an answer), once until it answers again.
    static void noteReachable(const Url& url, const std::optional<Error>& failure);
    // Ends the operation once; false when it had ended already.
    bool end(std::optional<HttpResponse> response, std::optional<Error> error);
    // Ends it, unreported, once the transport has let its transfer go.
    void drop();
    bool isEnded();

    HttpRequest request_;
    std::shared_ptr<Transport> transport_;
    mutable std::mutex mutex_;
    bool ended_ = false;
    std::shared_ptr<TransportTask> task_;
    std::optional<HttpResponse> response_;
    Success success_;
    Failure failure_;
    Progress progress_;
    std::int64_t received_ = 0;
    std::string body_;
};

}  // namespace kit
