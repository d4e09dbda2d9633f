#include "kit/net/Transport.h"

#include <mutex>

#include "kit/net/CurlTransport.h"
#include "kit/runtime/ProcessState.h"

namespace kit {

namespace {

std::mutex sharedMutex;
bool sharedEnded = false;  // after shutDownShared: a transport made later takes no work either
std::shared_ptr<Transport>& sharedTransport() {
    // Never destroyed: the network thread may still be at work while the process exits.
    static auto* transport = new std::shared_ptr<Transport>();
    [[maybe_unused]] static const bool forgets =
        ProcessState::registerReset([] { Transport::setShared(nullptr); });
    return *transport;
}

}  // namespace

std::shared_ptr<Transport> Transport::shared() {
    std::lock_guard lock(sharedMutex);
    auto& transport = sharedTransport();
    if (!transport) {
        transport = std::make_shared<CurlTransport>();
        if (sharedEnded) transport->shutDown();
    }
    return transport;
}

void Transport::shutDownShared() {
    std::shared_ptr<Transport> transport;
    {
        std::lock_guard lock(sharedMutex);
        sharedEnded = true;
        transport = sharedTransport();
    }
    if (transport) transport->shutDown();
}

void Transport::setShared(std::shared_ptr<Transport> transport) {
    std::lock_guard lock(sharedMutex);
    sharedTransport() = std::move(transport);
}

}  // namespace kit
