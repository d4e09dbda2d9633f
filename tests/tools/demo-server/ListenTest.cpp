// Where the server listens: a port is served by one demo server only.
#include "DemoServerTest.h"
#include "DemoSettings.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <filesystem>

namespace talvex::demo::testing {
namespace {

using ListenTest = DemoServerTest;

// TCP_NODELAY of each connection this process accepted on port (its own end has that port).
std::vector<int> acceptedNoDelay(int port) {
    std::vector<int> values;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_in local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        int value = 0;
        socklen_t length = sizeof value;
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &length) == 0) values.push_back(value != 0);
    }
    return values;
}

// A kept-alive connection sends each answer at once, not after the client's delayed acknowledgement.
TEST_F(ListenTest, KeptAliveConnectionsSendWithoutDelay) {
    auto connection = client();
    connection.set_keep_alive(true);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(connection.Get("/cates_s.php?v=1")->status, 200);
    auto values = acceptedNoDelay(server_->port());
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values, std::vector<int>(values.size(), 1));
}

TEST_F(ListenTest, APortAlreadyServedRefusesASecondServer) {
    DemoServer::Options options;
    options.dataDir = dir_ / "second";
    options.logFile = dir_ / "second.log";
    options.settings = demoSettings(0);
    DemoServer second(std::move(options));
    std::string error;
    EXPECT_FALSE(second.start(server_->port(), &error));
    EXPECT_NE(error.find(std::to_string(server_->port())), std::string::npos) << error;
    // The first one still answers every request.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(get("/cates_s.php?v=1")->status, 200);
}

}  // namespace
}  // namespace talvex::demo::testing
