#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/net/Transport.h"

namespace kit {

// A transport for unit tests: it records every request and sends nothing. The test answers a
// request, fails it, or lets its time-out pass on the (manual) clock of the main run loop. Answers
// are reported on the thread that gives them, whole within one call, so no traffic comes before the
// end: counting the time-out from the start is the same as counting it from the last traffic.
class ScriptedTransport : public Transport, public std::enable_shared_from_this<ScriptedTransport> {
  public:
    enum class State { Pending, Answered, Failed, Cancelled, TimedOut };

    std::shared_ptr<TransportTask> start(TransportRequest request, TransportHandlers handlers) override;

    std::size_t count() const;
    TransportRequest request(std::size_t index) const;
    State state(std::size_t index) const;
    // Index of the latest request for url, if any.
    std::optional<std::size_t> find(const std::string& url) const;
    std::size_t pendingCount() const;

    // Reports the answer; the body arrives in pieces of at most chunkSize bytes (0: in one piece).
    // A request that is no longer pending is left alone.
    void respond(std::size_t index, int statusCode, HttpHeaders headers, std::string body,
                 std::size_t chunkSize = 0);
    void fail(std::size_t index, Error error);
    // Fails every request still pending, in order; one a failure starts at once is failed too.
    void failPending(const Error& error);

  private:
    struct Exchange;
    std::shared_ptr<Exchange> exchange(std::size_t index) const;
    void timeOut(const std::shared_ptr<Exchange>& exchange);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Exchange>> exchanges_;
};

}  // namespace kit
