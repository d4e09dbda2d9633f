/*
 * Gives each test a live server on the loopback address, with its data and logs in a temporary
 * folder. The constructor starts it, and a test may call start() again for other faults or another
 * seed, which keeps the same folder and log paths. Requests go through a new client each time,
 * made for the port the server has at that moment. getJson() and lines() record a failure and go
 * on, so a test must still check what it gets.
 */
#include "DemoServerTest.h"

#include "DemoSettings.h"
#include "kit/base/Gb18030.h"

#include <fstream>

namespace talvex::demo::testing {

DemoServerTest::DemoServerTest() {
    // ASSERT_TRUE needs a void function, so the check sits in start(). GoogleTest skips the test
    // body after a fatal failure here.
    start();
}

// The server stops before its folder goes.
DemoServerTest::~DemoServerTest() {
    server_.reset();
}

void DemoServerTest::start(std::vector<std::string> faults, std::uint64_t seed) {
    // The old server goes first because the new one uses the same data folder and log files.
    server_.reset();
    DemoServer::Options options;
    options.dataDir = dir_ / "data";
    options.logFile = pingLog_;
    options.accessLogFile = accessLog_;
    options.settings = demoSettings(0);
    options.seed = seed;
    options.faults = std::move(faults);
    server_ = std::make_unique<DemoServer>(std::move(options));
    std::string error;
    ASSERT_TRUE(server_->start(0, &error)) << error;
}

httplib::Client DemoServerTest::client(double readTimeoutSeconds) const {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_url_encode(false);
    c.set_connection_timeout(5);
    c.set_read_timeout(std::chrono::duration<double>(readTimeoutSeconds));
    return c;
}

httplib::Result DemoServerTest::get(const std::string& target, double readTimeoutSeconds) const {
    return client(readTimeoutSeconds).Get(target);
}

httplib::Result DemoServerTest::post(const std::string& target, const std::string& form) const {
    return client().Post(target, form, "application/x-www-form-urlencoded");
}

kit::Value DemoServerTest::getJson(const std::string& target) const {
    auto result = get(target);
    // False only when no HTTP answer arrived; a 404 lands in the status check below.
    if (!result) {
        ADD_FAILURE() << target << ": " << httplib::to_string(result.error());
        return {};
    }
    EXPECT_EQ(result->status, 200) << target;
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html") << target;
    auto value = kit::parseJson(result->body);
    if (!value) {
        ADD_FAILURE() << target << " is not JSON: " << result->body;
        return {};
    }
    return *value;
}

std::vector<kit::Value> DemoServerTest::lines(const std::filesystem::path& log) const {
    std::vector<kit::Value> out;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto value = kit::parseJson(line);
        EXPECT_TRUE(value) << "not a JSON line: " << line;
        // A bad line is left out, so later entries move up one index.
        if (value) out.push_back(*value);
    }
    return out;
}

std::string escaped(const std::string& utf8) {
    return kit::Gb18030::escapeComponent(utf8).value();
}

// Searches depth first: a number in the first entry of "list" gives "/list/0". Null and booleans
// count as not text, and empty containers pass. A bare number at the root gives the path passed
// in, by default "", so test has_value() and not the string.
std::optional<std::string> firstNonText(const kit::Value& value, const std::string& path) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (auto found = firstNonText(it.value(), path + "/" + it.key())) return found;
        }
        return std::nullopt;
    }
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (auto found = firstNonText(kit::get(value, i), path + "/" + std::to_string(i))) return found;
        }
        return std::nullopt;
    }
    if (value.is_string()) return std::nullopt;
    return path;
}

}  // namespace talvex::demo::testing
