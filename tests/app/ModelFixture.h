#pragma once

#include "RecordingDelegate.h"
#include "TestServers.h"
#include "WallpaperModel/WallpaperModel.h"
#include "kit/base/Make.h"
#include "kit/base/Settings.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/security/DeviceIdentifier.h"
#include "kit/storage/AppHome.h"
#include "kit/storage/Bundle.h"
#include "kit/storage/UserDefaults.h"
#include "kit/testing/Environment.h"

#include <memory>
#include <string>
#include <vector>

namespace talvex::test {

// A model on the scripted transport with a recording delegate, servers on fixed test addresses and
// the project's resources (bundle version 2.3.0, the preset category list).
class ModelFixture : public kit::testing::Environment, public TestServers {
  protected:
    ModelFixture() {
        TestServers::install();
        kit::Bundle::setResourceRoot(TALVEX_SOURCE_DIR "/resources");
        kit::Transport::setShared(transport);
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
        model = kit::make<WallpaperModel>();
        model->setDelegrate(delegate);
    }
    ~ModelFixture() override {
        // A pending exchange holds its operation, and so the model: end them all.
        transport->failPending(kit::Error{kit::ErrorCode::kCancelled, "test ended"});
        drain();
        kit::Transport::setShared(nullptr);
        kit::Settings::setCurrent(kit::Settings());
        WallpaperModel::forgetPhotoDetaiInfoForTesting();
    }

    std::size_t requestCount() const { return transport->count(); }
    kit::TransportRequest lastRequest() const { return transport->request(transport->count() - 1); }
    std::string lastAddress() const { return requestCount() ? lastRequest().url : "<no request>"; }

    // Answers the latest request (or the one at index) as the servers do: JSON labelled "text/html".
    void answerLast(const std::string& body, int status = 200) {
        answer(transport->count() - 1, body, status);
    }
    void answer(std::size_t index, const std::string& body, int status = 200) {
        transport->respond(index, status, {{"Content-Type", "text/html; charset=utf-8"}}, body);
        drain();
    }
    void failLast() {
        transport->fail(transport->count() - 1, kit::Error{kit::ErrorCode::kCannotConnectToHost, "offline"});
        drain();
    }

    std::shared_ptr<kit::ScriptedTransport> transport = std::make_shared<kit::ScriptedTransport>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<WallpaperModel> model;
};

}  // namespace talvex::test
