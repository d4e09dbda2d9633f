#pragma once

#include <cstdint>
#include <memory>

#include "kit/net/Transport.h"

namespace kit {

// The network: one thread of its own driving every transfer with libcurl's multi interface, which
// keeps connections alive between requests. An answer longer than kMaxAnswerBytes fails.
class CurlTransport : public Transport {
  public:
    static constexpr std::int64_t kMaxAnswerBytes = 50 * 1024 * 1024;
    // The network thread's name, as tools and /proc show it.
    static constexpr const char* kThreadName = "talvex-net";

    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    std::shared_ptr<TransportTask> start(TransportRequest request, TransportHandlers handlers) override;
    void shutDown() override;

  private:
    struct Engine;
    std::shared_ptr<Engine> engine_;
};

}  // namespace kit
