/*
 * Finds out whether a host is reachable and over which link, and posts a notification when the
 * answer changes. check() either takes the steered status or runs the probe in the background;
 * both paths come back through the main loop to found(), which alone writes status_. The steered
 * status, the list of started monitors and timer_ have no lock and belong to the main thread,
 * while probeMutex guards the shared probe and mutex_ the status and flags of one monitor. A
 * monitor must be owned by a shared_ptr, since its callbacks rely on shared_from_this().
 */
#include "kit/net/NetworkStatusMonitor.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "kit/runtime/Dispatch.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/runtime/ProcessState.h"

namespace kit {

namespace {

std::mutex probeMutex;
// Callers hold probeMutex. The second static registers the reset once, on first use;
// setProbe(nullptr) puts probeHost back.
NetworkStatusMonitor::Probe& currentProbe() {
    static NetworkStatusMonitor::Probe probe = NetworkStatusMonitor::probeHost;
    [[maybe_unused]] static const bool forgets =
        ProcessState::registerReset([] { NetworkStatusMonitor::setProbe(nullptr); });
    return probe;
}

// The steered status and the started monitors it reaches; main thread only.
std::optional<NetworkStatus>& simulatedStatus() {
    static std::optional<NetworkStatus> status;
    return status;
}
std::vector<std::weak_ptr<NetworkStatusMonitor>>& startedMonitors() {
    static std::vector<std::weak_ptr<NetworkStatusMonitor>> monitors;
    return monitors;
}

bool sameAddress(const sockaddr* a, const sockaddr* b) {
    // An interface may have no address, so null is an ordinary input. Only the address bytes are
    // compared, because the socket's local address also carries a port, which would spoil a
    // comparison of the whole structure.
    if (!a || !b || a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in*>(a)->sin_addr,
                           &reinterpret_cast<const sockaddr_in*>(b)->sin_addr, sizeof(in_addr)) == 0;
    }
    if (a->sa_family == AF_INET6) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    }
    return false;
}

// The kind of link an interface name stands for.
NetworkStatus linkKind(std::string_view name) {
    if (name.starts_with("ww") || name.starts_with("ppp")) return NetworkStatus::ReachableViaWWAN;
    return NetworkStatus::ReachableViaWiFi;
}

// The local address a datagram socket picks for the route to address; none without a route.
std::optional<sockaddr_storage> outgoingAddress(const addrinfo& address) {
    int fd = ::socket(address.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<sockaddr_storage> local;
    sockaddr_storage mine{};
    socklen_t length = sizeof(mine);
    // Connecting a datagram socket sends nothing; it only asks the routing table.
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &length) == 0) {
        local = mine;
    }
    ::close(fd);
    return local;
}

}  // namespace

NetworkStatus NetworkStatusMonitor::probeHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), "80", &hints, &found) != 0)
        return NetworkStatus::NotReachable;
    std::optional<sockaddr_storage> local;
    // Tries the resolved addresses in turn and stops at the first with a route, so an unroutable
    // IPv6 address does not hide a working IPv4 one.
    for (addrinfo* a = found; a && !local; a = a->ai_next) local = outgoingAddress(*a);
    ::freeaddrinfo(found);
    if (!local) return NetworkStatus::NotReachable;

    ifaddrs* interfaces = nullptr;
    // A route is already known here, so a failure to list the interfaces leaves only the link kind
    // open, and Wi-Fi is the default.
    if (::getifaddrs(&interfaces) != 0) return NetworkStatus::ReachableViaWiFi;
    NetworkStatus status = NetworkStatus::ReachableViaWiFi;
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if ((i->ifa_flags & IFF_UP) && sameAddress(i->ifa_addr, reinterpret_cast<const sockaddr*>(&*local))) {
            status = linkKind(i->ifa_name);
            break;
        }
    }
    ::freeifaddrs(interfaces);
    return status;
}

void NetworkStatusMonitor::setProbe(Probe probe) {
    std::lock_guard lock(probeMutex);
    currentProbe() = probe ? std::move(probe) : Probe(probeHost);
}

std::shared_ptr<NetworkStatusMonitor> NetworkStatusMonitor::reachabilityWithHostName(std::string host) {
    return std::make_shared<NetworkStatusMonitor>(std::move(host));
}

NetworkStatusMonitor::NetworkStatusMonitor(std::string host) : host_(std::move(host)) {}

void NetworkStatusMonitor::startNotifier() {
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
    }
    auto& started = startedMonitors();
    std::erase_if(started, [](const auto& monitor) { return monitor.expired(); });
    started.push_back(weak_from_this());
    // The first look happens now; the timer alone would make it wait for kCheckInterval.
    check();
    keepChecking();
}

// A probed status is looked at again every kCheckInterval; a steered one changes only when the host
// steers it, and is told at once then, so the loop need not wake for it.
void NetworkStatusMonitor::keepChecking() {
    if (simulatedStatus()) {
        if (timer_) timer_->invalidate();
        timer_.reset();
    } else if (!timer_) {
        timer_ = RunLoop::main().scheduleTimer(kCheckInterval, true, shared_from_this(),
                                               &NetworkStatusMonitor::check);
    }
}

NetworkStatus NetworkStatusMonitor::currentReachabilityStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void NetworkStatusMonitor::setStatusForTesting(NetworkStatus status) {
    postFound(status);
}

void NetworkStatusMonitor::postFound(NetworkStatus status) {
    std::weak_ptr<NetworkStatusMonitor> weakSelf = shared_from_this();
    RunLoop::main().post([weakSelf, status] {
        if (auto self = weakSelf.lock()) self->found(status);
    });
}

void NetworkStatusMonitor::setSimulatedStatus(std::optional<NetworkStatus> status) {
    // Must be set before the loop, because check() and keepChecking() read it. With none given,
    // they go back to probing and restart the timer.
    simulatedStatus() = status;
    for (const auto& weakMonitor : startedMonitors()) {
        if (auto monitor = weakMonitor.lock()) {
            monitor->check();
            monitor->keepChecking();
        }
    }
}

void NetworkStatusMonitor::check() {
    if (auto status = simulatedStatus()) {
        postFound(*status);
        return;
    }
    std::weak_ptr<NetworkStatusMonitor> weakSelf = shared_from_this();
    Probe probe;
    {
        // The probe is copied under the lock and run without it, so a slow lookup does not hold up
        // setProbe().
        std::lock_guard lock(probeMutex);
        probe = currentProbe();
    }
    // The task owns copies of the probe and the host and holds the monitor only weakly, so it
    // touches no monitor state in the background and does not keep the monitor alive while a
    // lookup blocks.
    Dispatch::global().async([weakSelf, probe, host = host_] {
        NetworkStatus status = probe(host);
        RunLoop::main().post([weakSelf, status] {
            // A probe still on its way when the host took over must not undo the steered status.
            if (simulatedStatus()) return;
            if (auto self = weakSelf.lock()) self->found(status);
        });
    });
}

void NetworkStatusMonitor::found(NetworkStatus status) {
    {
        std::lock_guard lock(mutex_);
        // reported_ lets the first result through even when it is NotReachable, the value status_
        // starts with; after that only a change passes.
        if (reported_ && status == status_) return;
        reported_ = true;
        status_ = status;
    }
    // Posted after the lock is released, since an observer may call currentReachabilityStatus(),
    // which takes mutex_ again.
    NotificationCenter::defaultCenter().post(kChangedNotification, shared_from_this());
}

}  // namespace kit
