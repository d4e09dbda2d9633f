#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/runtime/RunLoop.h"

namespace kit {

enum class NetworkStatus { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

// Watches whether a host can be reached, and over which kind of link. The host counts as reachable
// when its name resolves and a route to it exists; the link is the kind of the interface the route
// leaves by (wireless names count as Wi-Fi, "ww*" and "ppp*" as WWAN, any other as Wi-Fi).
class NetworkStatusMonitor : public std::enable_shared_from_this<NetworkStatusMonitor> {
  public:
    // Posted on the main loop with the monitor as its object.
    static constexpr const char* kChangedNotification = "kNetworkReachabilityChangedNotification";
    // How often a started monitor looks again, in seconds, unless the host steers the status.
    static constexpr double kCheckInterval = 5;

    // Finds the status of a host; it may block, and runs off the main thread.
    using Probe = std::function<NetworkStatus(const std::string& host)>;

    static std::shared_ptr<NetworkStatusMonitor> reachabilityWithHostName(std::string host);
    explicit NetworkStatusMonitor(std::string host);

    // Posts the change notification on the next turn with the status found, then whenever it changes.
    void startNotifier();
    NetworkStatus currentReachabilityStatus() const;
    const std::string& host() const { return host_; }

    // Test seam: the status as if it had been found now (a change is posted on the main loop).
    void setStatusForTesting(NetworkStatus status);
    // The status every monitor finds from now on instead of probing, as the host steers it (the
    // loopback always counts as Wi-Fi); none probes again. Started monitors look again at once, so a
    // change is posted on the main loop as a real one would be. Main thread only.
    static void setSimulatedStatus(std::optional<NetworkStatus> status);
    // The probe every monitor uses; the program's resolves the host and asks the routing table.
    static void setProbe(Probe probe);
    static NetworkStatus probeHost(const std::string& host);

  private:
    void check();
    void keepChecking();
    // Takes status as found, on the main loop.
    void postFound(NetworkStatus status);
    void found(NetworkStatus status);

    std::string host_;
    mutable std::mutex mutex_;
    NetworkStatus status_ = NetworkStatus::NotReachable;
    bool started_ = false;
    bool reported_ = false;
    std::shared_ptr<Timer> timer_;
};

}  // namespace kit
