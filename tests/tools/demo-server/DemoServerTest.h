#pragma once

#include "DemoServer.h"
#include "kit/base/Value.h"
#include "kit/testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvex::demo::testing {

// A demo server on a free port with a data folder and logs of its own, and a client for it.
class DemoServerTest : public ::testing::Test {
  protected:
    DemoServerTest();
    ~DemoServerTest() override;

    // Starts (or restarts) the server with these options on top of the fixture's own.
    void start(std::vector<std::string> faults = {}, std::uint64_t seed = 1);

    // A client that sends targets exactly as given (GB 18030 escapes, "&" and "=" untouched).
    httplib::Client client(double readTimeoutSeconds = 10) const;
    httplib::Result get(const std::string& target, double readTimeoutSeconds = 10) const;
    httplib::Result post(const std::string& target, const std::string& form = {}) const;
    // The JSON of a content answer, which must come with status 200 and the type "text/html".
    kit::Value getJson(const std::string& target) const;
    std::vector<kit::Value> lines(const std::filesystem::path& log) const;

    kit::testing::TemporaryFolder folder_{"talvex-demo-test"};
    std::filesystem::path dir_ = folder_.path();
    std::filesystem::path pingLog_ = dir_ / "ping.log";
    std::filesystem::path accessLog_ = dir_ / "access.log";
    std::unique_ptr<DemoServer> server_;
};

// The address of a word as the program sends it: escaped in GB 18030.
std::string escaped(const std::string& utf8);
// The path of the first value inside that is not text, or none when every value is text.
std::optional<std::string> firstNonText(const kit::Value& value, const std::string& path = "");

}  // namespace talvex::demo::testing
