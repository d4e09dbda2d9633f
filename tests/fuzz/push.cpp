// Pushed payloads, at launch and opened from the background: whatever they hold, the program starts,
// and every address it opens is an http(s) address that parses or one the program builds itself
// from its settings.
//
// Input: one byte (bit 0: the push opens the program; otherwise it arrives in the background), then
// the payload as JSON. Bytes that are no JSON object stand for the address of an "openurl" push.
#include <cstdint>
#include <string>
#include <string_view>

#include "VELKAppDelegate.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/base/Text.h"
#include "kit/base/Url.h"
#include "kit/net/NetworkStatusMonitor.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/storage/Bundle.h"
#include "kit/testing/ScreenEnvironment.h"
#include "kit/ui/Application.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzHome.h"

namespace {

class World : public kit::testing::ScreenEnvironment {
  public:
    World() {
        fuzz::useScriptedServers();
        kit::Application::reset();
        kit::Transport::setShared(transport);
        kit::Bundle::setResourceRoot(TALVEX_BINARY_DIR "/resources");
        kit::NetworkStatusMonitor::setProbe(
            [](const std::string&) { return kit::NetworkStatus::ReachableViaWiFi; });
    }
    ~World() override {
        drain();
        kit::NetworkStatusMonitor::setProbe(nullptr);
        kit::Settings::setCurrent(kit::Settings());
    }
    void TestBody() override {}
};

kit::Value payloadOf(std::string_view bytes) {
    if (auto value = kit::parseJson(bytes); value && value->is_object()) return *value;
    std::string address = kit::isValidUtf8(bytes) ? std::string(bytes) : "";
    return kit::Value{{"acForza0", "openurl"}, {"acForza2", address}};
}

bool isOwnAddress(const std::string& address) {
    auto settings = kit::Settings::current();
    return address == settings.appStoreUrl() || address == settings.sisterAppUrl() ||
           address == settings.sisterAppStoreUrl() || address.starts_with("weixin://");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kit::Value payload = payloadOf(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    World world;
    auto app = kit::make<talvex::VELKAppDelegate>();
    kit::Value options = kit::Value::object();
    if (data[0] & 1) options[kit::Application::LaunchOptionsRemoteNotificationKey] = payload;
    auto& application = kit::Application::shared();
    application.launch(app, options);
    world.advance(5);
    if (!(data[0] & 1)) {
        application.enterBackground();
        application.receiveRemoteNotification(payload);
        world.advance(2);
    }
    for (const std::string& address : application.openedURLs())
        FUZZ_CHECK(isOwnAddress(address) || kit::Url::parse(address).has_value());
    return 0;
}
