// Where the server listens: a port is served by one demo server only.
#include "DemoServerTest.h"
#include "DemoSettings.h"

namespace talvex::demo::testing {
namespace {

using ListenTest = DemoServerTest;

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
