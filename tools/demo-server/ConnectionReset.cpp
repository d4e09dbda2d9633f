/*
 * Finds the socket of a request among the process's open descriptors by its two port numbers and
 * closes it so that the kernel sends a reset. dup2 does the closing, by putting /dev/null under
 * the same number, so SO_LINGER has to be set before it.
 */
#include "ConnectionReset.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace talvex::demo {

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// In a test both ends can sit in this process. The client's end has the same two ports swapped, so
// each port must be compared on its own side. Descriptors that are not connected sockets fail one
// of the calls and are passed over.
bool isConnection(int fd, int localPort, int remotePort) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) return false;
    return portOf(local) == localPort && portOf(peer) == remotePort;
}

}  // namespace

bool resetConnection(const httplib::Request& request) {
    // httplib does not hand the socket to handlers; find it by its two ports.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        if (!isConnection(fd, request.local_port, request.remote_port)) continue;
        const linger abort{1, 0};  // closing sends RST instead of FIN
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null < 0) return false;
        const bool replaced = dup2(null, fd) == fd;
        close(null);
        return replaced;
    }
    return false;
}

}  // namespace talvex::demo
