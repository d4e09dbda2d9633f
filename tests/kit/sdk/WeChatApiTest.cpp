#include "kit/base/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/sdk/WeChatApi.h"
#include "kit/sdk/WeChatApiDelegate.h"
#include "kit/sdk/WeChatAppExtendObject.h"
#include "kit/sdk/WeChatImageObject.h"
#include "kit/sdk/WeChatRequest.h"
#include "kit/sdk/WeChatResponse.h"
#include "kit/sdk/WeChatSendMessageRequest.h"
#include "kit/security/Crypto.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

// "wx" and sixteen lower-case hex digits. The return-address tests also use it as the scheme of
// the address.
constexpr const char* kAppId = "wx5d2e7a90c4b1f386";

// Every callback as one readable line.
class Recorder : public WeChatApiDelegate {
  public:
    // A content request is recorded by its kind alone, before message() is touched.
    void onReq(const WeChatRequest& request) override {
        if (request.kind() == WeChatRequest::Kind::GetMessage) {
            lines.push_back("content");
            return;
        }
        const WeChatMediaMessage& message = request.message();
        // The cast gives null for a missing media object as well as for one of another type, and
        // both show as "?". The bare "req?kind=show" case expects "show |||", so the extend object
        // must be there even when the address has no extinfo.
        auto extend = std::dynamic_pointer_cast<const WeChatAppExtendObject>(message.mediaObject());
        lines.push_back("show " + message.title() + "|" + message.description() + "|" +
                        (extend ? extend->extInfo() : "?") + "|" + message.thumbData());
    }
    // The error text is left out, so the "errstr=denied" case shows only that the extra key does
    // not stop the response from arriving.
    void onResp(const WeChatResponse& response) override {
        lines.push_back("send " + std::to_string(response.errCode()));
    }

    // Kept in order of arrival and compared as a whole, so a second callback for one address would
    // show up as an extra line.
    std::vector<std::string> lines;
};

class WeChatApiTest : public testing::Environment {
  protected:
    // The base class is built first, so saved_ holds the settings as Environment left them, before
    // a test body changes the schemes.
    WeChatApiTest() : saved_(Settings::current()) {
        Application::reset();
        WeChatApi::reset();
    }
    // Runs even when an ASSERT ends the test early, so no registration or scheme list reaches the
    // next test.
    ~WeChatApiTest() override {
        WeChatApi::reset();
        Application::reset();
        Settings::setCurrent(saved_);
    }

    // Changes a copy of the current settings and puts the whole back, so settings other than the
    // schemes keep their values.
    static void installed(std::vector<std::string> schemes) {
        Settings settings = Settings::current();
        settings.setInstalledSchemes(std::move(schemes));
        Settings::setCurrent(settings);
    }

    // Empty image bytes still leave an image object in the message, which is the case the second
    // send relies on. The description is left unset and is expected as "" in the record.
    static WeChatSendMessageRequest pictureRequest(std::string imageBytes, int scene) {
        WeChatMediaMessage message;
        message.setTitle("来自Talvex壁纸");
        // The 24 pixels fill 4 by 6 exactly; the sending test reads that size back from the stored
        // thumbnail.
        message.setThumbImage(*Image::fromPixels(4, 6, Pixels(24, 0xff336699u)));
        auto image = std::make_shared<WeChatImageObject>();
        image->setImageData(std::move(imageBytes));
        message.setMediaObject(image);
        WeChatSendMessageRequest request;
        request.setMessage(std::move(message));
        request.setScene(scene);
        return request;
    }

    Recorder recorder;

  private:
    Settings saved_;
};

TEST_F(WeChatApiTest, RegistersOnlyAWellFormedIdentifier) {
    // These fail in turn for being empty, for letters beyond f, for upper case, for fourteen
    // digits instead of sixteen, and for lacking the prefix. They run before the good one, so the
    // empty identifier shows that a refusal stores nothing.
    for (const char* bad : {"", "wxdemo0000talvex", "wx5D2E7A90C4B1F386", "wx5d2e7a90c4b1f3", "http"}) {
        EXPECT_FALSE(WeChatApi::registerApp(bad)) << bad;
        EXPECT_EQ(WeChatApi::registeredAppId(), "");
    }
    EXPECT_TRUE(WeChatApi::registerApp(kAppId));
    EXPECT_EQ(WeChatApi::registeredAppId(), kAppId);
}

TEST_F(WeChatApiTest, InstalledAndSupportedFollowTheInstalledSchemes) {
    struct Case {
        std::vector<std::string> schemes;
        bool installed, supported;
    };
    // "weixinapi" counts only beside "weixin": the last row has it alone and expects neither
    // answer.
    const Case cases[] = {
        {{}, false, false},
        {{"weixin"}, true, false},
        {{"weixin", "weixinapi"}, true, true},
        {{"weixinapi"}, false, false},
    };
    for (const auto& c : cases) {
        installed(c.schemes);
        EXPECT_EQ(WeChatApi::isWeChatInstalled(), c.installed) << c.schemes.size();
        EXPECT_EQ(WeChatApi::isWeChatApiSupported(), c.supported) << c.schemes.size();
    }
}

TEST_F(WeChatApiTest, SendingWritesOneRecordWithItsPicturesAndOpensTheChatApplication) {
    installed({"weixin", "weixinapi"});
    ASSERT_TRUE(WeChatApi::registerApp(kAppId));
    ASSERT_TRUE(WeChatApi::sendRequest(pictureRequest("JPEG bytes", WeChatSceneTimeline)));
    ASSERT_TRUE(WeChatApi::sendRequest(pictureRequest("", WeChatSceneSession)));

    const auto folder = WeChatApi::outboxFolder();
    EXPECT_EQ(folder, AppHome::library() / "WeChatOutbox");
    // A missing record becomes empty text, which is not JSON, so the ASSERT reports it before
    // anything is dereferenced.
    auto first = parseJson(AppHome::readFile(folder / "1.json").value_or(""));
    ASSERT_TRUE(first);
    // The whole object is compared, so an extra key fails as well. The picture entries are file
    // names inside the outbox and share the record's number.
    EXPECT_EQ(*first, (Value{{"appId", kAppId},
                             {"scene", 1},
                             {"text", false},
                             {"title", "来自Talvex壁纸"},
                             {"description", ""},
                             {"thumb", "1.thumb"},
                             {"image", "1.image"}}));
    EXPECT_EQ(AppHome::readFile(folder / "1.image"), "JPEG bytes");
    auto thumb = Image::fromBytes(AppHome::readFile(folder / "1.thumb").value_or(""));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->size(), (Size{4, 6}));

    // An image object without data still sends; the record says there is no picture file.
    auto second = parseJson(AppHome::readFile(folder / "2.json").value_or(""));
    ASSERT_TRUE(second);
    EXPECT_EQ(intValue(get(*second, "scene")), 0);
    EXPECT_FALSE(second->contains("image"));
    EXPECT_FALSE(AppHome::exists(folder / "2.image"));

    // The address names the application but not the record, so two sends open the same address
    // twice.
    const std::string opened = std::string("weixin://sendreq?appid=") + kAppId;
    EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{opened, opened}));
}

TEST_F(WeChatApiTest, NothingIsSentWithoutRegistrationOrAChatApplicationThatTakesIt) {
    struct Case {
        bool registers;
        std::vector<std::string> schemes;
    };
    // Each row takes away one condition: the registration, the chat application, or its API
    // scheme. The reset in the loop keeps a registration from carrying over into the next row.
    const Case cases[] = {{false, {"weixin", "weixinapi"}}, {true, {}}, {true, {"weixin"}}};
    for (const auto& c : cases) {
        WeChatApi::reset();
        if (c.registers) WeChatApi::registerApp(kAppId);
        installed(c.schemes);
        EXPECT_FALSE(WeChatApi::sendRequest(pictureRequest("bytes", WeChatSceneSession)));
    }
    // A refusal has to come before both effects, so neither a record nor an opened address may
    // remain after the rows.
    EXPECT_FALSE(AppHome::exists(WeChatApi::outboxFolder() / "1.json"));
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(WeChatApiTest, ReturnAddressesReachTheDelegate) {
    ASSERT_TRUE(WeChatApi::registerApp(kAppId));
    const std::string base = std::string(kAppId) + "://";
    const std::string thumb = Crypto::base64Encode("\x89PNG");  // "iVBORw=="
    // The keys may come in either order, "+" stays a plus instead of turning into a space, and %3D
    // becomes "=" inside the value. The thumb ends in an unescaped "==", so only the first "=" of
    // a pair divides key from value.
    const std::pair<std::string, std::string> cases[] = {
        {"resp?kind=send&errcode=0", "send 0"},
        {"resp?errcode=-2&kind=send", "send -2"},
        {"resp?kind=send&errcode=-4&errstr=denied", "send -4"},
        {"req?kind=content", "content"},
        {"req?kind=show&title=%E5%A3%81%E7%BA%B8&description=a+b&extinfo=x%3Dy&thumb=" + thumb,
         "show 壁纸|a+b|x=y|\x89PNG"},
        {"req?kind=show", "show |||"},
    };
    for (const auto& [url, line] : cases) {
        recorder.lines.clear();
        EXPECT_TRUE(WeChatApi::handleOpenURL(base + url, recorder)) << url;
        EXPECT_EQ(recorder.lines, std::vector<std::string>{line}) << url;
    }
    // The scheme is matched without regard to case, although registerApp refuses the same
    // identifier in upper case.
    EXPECT_TRUE(WeChatApi::handleOpenURL("WX5D2E7A90C4B1F386://req?kind=content", recorder));
}

TEST_F(WeChatApiTest, MalformedReturnAddressesAreNotHandled) {
    ASSERT_TRUE(WeChatApi::registerApp(kAppId));
    const std::string base = std::string(kAppId) + "://";
    // An address is refused as a whole for one bad part. "1x" and a number too large for 32 bits
    // are not cut down to something readable, and a leading, trailing or doubled "&" counts as an
    // empty pair. The last title is 71680 plain letters, so its length is the only thing wrong
    // with it.
    const std::string cases[] = {
        "",
        "wx5d2e7a90c4b1f386",
        base,
        "wx0000000000000000://resp?kind=send&errcode=0",  // another application's scheme
        "http://resp?kind=send&errcode=0",
        "weixin://resp?kind=send&errcode=0",
        base + "resp",
        base + "resp?",
        base + "other?kind=send&errcode=0",
        base + "resp/?kind=send&errcode=0",
        base + "resp?errcode=0",  // no kind
        base + "req?title=x",
        base + "resp?kind=share&errcode=0",  // an unknown kind
        base + "req?kind=send",
        base + "resp?kind=send",  // no error code
        base + "resp?kind=send&errcode=",
        base + "resp?kind=send&errcode=1x",
        base + "resp?kind=send&errcode=99999999999",
        base + "resp?kind=send&errcode=%",  // bad escapes
        base + "resp?kind=send&errcode=%4",
        base + "resp?kind=send&errcode=%zz",
        base + "req?kind=show&title=%FF%FE",        // not UTF-8
        base + "req?kind=show&title=a b",           // a raw space
        base + "req?kind=show&title=\xe5\xa3\x81",  // raw non-ASCII
        base + "req?kind=show&title=a#frag",
        base + "req?kind=show&thumb=not*base64",
        base + "req?kind=content&kind=show",  // a repeated key
        base + "req?kind",
        base + "req?=content",
        base + "req?kind=content&",
        base + "req?&kind=content",
        base + "req?kind=content&&x=1",
        base + "req?kind=show&title=" + std::string(70 * 1024, 'a'),  // oversize
    };
    for (const auto& url : cases) {
        // The label is cut to 80 characters so that the oversize address does not flood the
        // output.
        EXPECT_FALSE(WeChatApi::handleOpenURL(url, recorder)) << url.substr(0, 80);
    }
    EXPECT_TRUE(recorder.lines.empty());

    WeChatApi::reset();
    // The other test accepts this very address; with no identifier registered there is no scheme
    // for it to match.
    EXPECT_FALSE(WeChatApi::handleOpenURL(base + "req?kind=content", recorder));
    EXPECT_TRUE(recorder.lines.empty());
}

}  // namespace
}  // namespace kit
