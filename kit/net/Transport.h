#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base/Error.h"
#include "kit/net/HttpResponse.h"

namespace kit {

// One hop of a request as it goes on the wire: redirects, cookies and caching are the client's.
struct TransportRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    std::string body;
    double timeout = 60;  // seconds without traffic
};

// What a transfer reports, on the transport's own thread and in this order: response once when the
// header fields are in, data for each piece of the body, then complete once. After cancel nothing
// more is reported (a report already under way may still arrive).
struct TransportHandlers {
    std::function<void(int statusCode, HttpHeaders headers)> response;
    // False stops the transfer; complete then follows with ErrorCode::kCancelled.
    std::function<bool(std::string_view bytes)> data;
    // No error: the whole answer has arrived.
    std::function<void(std::optional<Error> error)> complete;
};

class TransportTask {
  public:
    virtual ~TransportTask() = default;
    virtual void cancel() = 0;
};

// Moves requests over the network. Safe to call from any thread.
class Transport {
  public:
    virtual ~Transport() = default;
    virtual std::shared_ptr<TransportTask> start(TransportRequest request, TransportHandlers handlers) = 0;
    // Ends the transport for good, at the end of the program: every transfer is cancelled without a
    // report, the transport's threads are joined, and transfers started later are dropped unreported.
    // A transport without threads of its own has nothing to stop.
    virtual void shutDown() {}

    // The transport every operation uses unless told otherwise: libcurl in the program; tests
    // install a scripted one.
    static std::shared_ptr<Transport> shared();
    static void setShared(std::shared_ptr<Transport> transport);
    // Shuts the shared transport down, if there is one; one made later is made shut down.
    static void shutDownShared();
};

}  // namespace kit
