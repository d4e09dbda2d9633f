/*
 * Drives the share composer the way the browser and a user do, and judges it by its views, the
 * requests on the scripted transport, the ping reports, the HUD text and the stored binding.
 * share() hands over the picture and calls checkLoginStatus, which leads to the text sheet when a
 * binding exists and to the sign-in page otherwise. Publishing closes the composer first, then
 * uploads and shows the outcome in the HUD. Requests pass through queues, so drain() comes before
 * an upload is looked up. The composer is kept between calls of share(), and with it the text and
 * login of earlier showings.
 */
#include "ShareViews/SinaWeiboShareViewController.h"

#include "ShareViews/NavigationShareDetailViewController.h"
#include "ShareViews/SinaWeiboAuthorizeView.h"
#include "ShareViews/SinaWeiboBinding.h"
#include "SinaWeiboFixture.h"
#include "StoredBinding.h"
#include "kit/base/Date.h"
#include "kit/base/Error.h"
#include "kit/components/ProgressHUD.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace talvex::test {
namespace {

// The link as it stands in the share text, up to its random ending. Its host comes from the web
// site address in the fixture's settings, so the two must change together.
constexpr const char* kLink = "http://site.test/proxy/ipro.php?f=dl&r=iPhone_share&w=sina&";

// The browser the composer lies over: it records every close.
class Owner : public kit::ViewController, public SinaWeiboShareViewControllerDelegate {
  public:
    void SinaWeiboShareViewControllerCloseBtnClicked() override { ++closes; }
    // A count instead of a flag, so that a test can tell one close from two.
    int closes = 0;
};

class SinaWeiboShareViewControllerTest : public SinaWeiboFixture {
  protected:
    // The member initialisers have already run here, so owner exists although it is declared
    // further down. It must be on screen before share(), which takes the composer's frame from its
    // view.
    SinaWeiboShareViewControllerTest() { show(owner); }

    // What the browser does for a share, as it does it.
    void share(const std::string& url = "http://dl.test/download.php?id=7&v=1",
               std::optional<std::string> info = "蓝天白云") {
        // Made once and then reused, so edited text, the success flag and the client carry over to
        // the next showing. A test that needs a fresh composer resets the pointer first.
        if (!composer) composer = kit::make<SinaWeiboShareViewController>();
        composer->setDelegate(owner);
        // A closed composer has no superview and is added again. One that is still shown stays in
        // place and only gets new values and another login check.
        if (!composer->view()->superview()) {
            composer->view()->setFrame(owner->view()->bounds());
            owner->view()->addSubview(composer->view());
        }
        composer->setShareImageUrl(url);
        // This id comes back in the ping reports as wp_id=7.
        composer->setPicid("7");
        composer->setShareImage(picture);
        composer->setPicinfo(std::move(info));
        // Comes after the setters, because the share text is prepared from the values they pass.
        composer->checkLoginStatus();
        drain();
    }

    // The text field does not exist until the sheet has been built, so this may be called only
    // after a share with a login.
    std::string text() const { return composer->weibotTextfield()->text(); }
    bool isShown() const { return composer->view()->superview() != nullptr; }
    std::shared_ptr<kit::Button> publishButton() const { return composer->sharetopView()->shareBtn(); }

    // Publishes and answers the upload.
    void publish(int status, const std::string& body) {
        composer->postImageStatusButtonPressed();
        drain();
        // A failed ASSERT leaves this helper only. The failure is recorded, but the calling test
        // goes on with its next line.
        ASSERT_TRUE(lastTo("statuses/upload.json"));
        answer(*lastTo("statuses/upload.json"), status, body);
    }

    // The sign-in page is laid on the window, not inside the composer's view, so the search goes
    // through the window's subviews. Gives null when no page is open.
    std::shared_ptr<SinaWeiboAuthorizeView> signInPage() const {
        for (const auto& view : window->subviews())
            if (auto page = std::dynamic_pointer_cast<SinaWeiboAuthorizeView>(view)) return page;
        return nullptr;
    }

    std::shared_ptr<Owner> owner = kit::make<Owner>();
    std::shared_ptr<SinaWeiboShareViewController> composer;
    std::shared_ptr<const kit::Image> picture = kit::Image::fromPixels(4, 4, kit::Pixels(16, 0xff2266aau));
};

TEST_F(SinaWeiboShareViewControllerTest, MakingTheComposerAsksForTheNickOnlyWhenABindingHasNone) {
    struct Case {
        const char* name;
        bool bound, withNick;
        std::size_t nickRequests;
    };
    const Case cases[] = {{"no binding", false, false, 0},
                          {"binding and nick", true, true, 0},
                          {"binding alone", true, false, 1}};
    // Declared outside the loop so that the last composer is still alive when its nick request is
    // answered below.
    std::shared_ptr<SinaWeiboShareViewController> made;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SinaWeiboBinding::remove();
        if (c.bound) storeBinding(3600, c.withNick);
        // The transport keeps the requests of earlier rows, so each row looks at the increase and
        // not at the total.
        const std::size_t before = sentTo(std::string(kApi) + "users/show.json").size();
        made = kit::make<SinaWeiboShareViewController>();
        drain();
        EXPECT_EQ(sentTo(std::string(kApi) + "users/show.json").size() - before, c.nickRequests);
        // Making the composer builds no sheet: the view stays empty and clear until the login
        // check.
        EXPECT_TRUE(made->view()->subviews().empty());
        EXPECT_EQ(made->view()->backgroundColor(), kit::Color::clear());
    }
    answer(*lastTo("users/show.json"), 200, R"({"screen_name":"壁纸控小薇"})");
    EXPECT_EQ(SinaWeiboBinding::nick(), "壁纸控小薇");
}

TEST_F(SinaWeiboShareViewControllerTest, WithoutABindingTheSignInRunsAndEndsAsTheUserLeavesIt) {
    share();
    auto page = signInPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(composer->weibotTextfield());
    // Lets the page finish sliding in, so the tap finds the button at its final place.
    advance(SinaWeiboAuthorizeView::kSlideDuration);
    finger.tap(*page->backBtn());
    EXPECT_EQ(owner->closes, 1);
    EXPECT_FALSE(isShown());
    // Leaving the sign-in page sends no close report, unlike the back button of the sheet.
    EXPECT_TRUE(pings().empty());

    // A sign-in that fails closes the composer too, so no empty sheet stays over the browser.
    share();
    auto failing = signInPage();
    ASSERT_TRUE(failing);
    const std::string address = transport->request(transport->count() - 1).url;
    // The latest request is the load of the sign-in page. The redirect brings a state other than
    // the one sent out, so the code is not exchanged: no token request follows and nothing is
    // stored.
    transport->respond(transport->count() - 1, 302,
                       {{"Location", std::string(kRedirect) + "?code=c&state=forged"}}, "");
    drain();
    EXPECT_EQ(owner->closes, 2);
    EXPECT_FALSE(isShown());
    EXPECT_FALSE(lastTo("oauth2/access_token"));
    EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
}

TEST_F(SinaWeiboShareViewControllerTest, ACompletedSignInStoresTheBindingAsksForTheNickAndShowsTheSheet) {
    share();
    ASSERT_TRUE(signInPage());
    const std::string address = transport->request(transport->count() - 1).url;
    // Takes everything after the 6 characters of "state=", which works because state is the last
    // parameter of the address. The redirect must return this same value to be accepted.
    const std::string state = address.substr(address.find("state=") + 6);
    transport->respond(transport->count() - 1, 302,
                       {{"Location", std::string(kRedirect) + "?code=c&state=" + state}}, "");
    drain();
    answer(*lastTo("oauth2/access_token"), 200,
           R"({"access_token":"2.00new","uid":"2873619405","expires_in":0})");

    ASSERT_TRUE(composer->weibotTextfield());
    EXPECT_TRUE(isShown());
    EXPECT_EQ(owner->closes, 0);
    // A new client sees only what was stored, so this proves that the sign-in reached the defaults
    // and not just the composer's own client.
    auto restored = SinaWeiboBinding::makeClient({});
    EXPECT_EQ(restored->accessToken(), "2.00new");
    EXPECT_TRUE(restored->isLoggedIn());  // no lifetime: far-future expiry
    // The same composer asks for the nick once the sign-in is complete; when it was made there was
    // no binding to ask for.
    ASSERT_TRUE(lastTo("users/show.json"));
    EXPECT_EQ(transport->request(*lastTo("users/show.json")).url,
              "http://api.test/2/users/show.json?uid=2873619405");
    answer(*lastTo("users/show.json"), 200, R"({"screen_name":"壁纸控小薇"})");
    EXPECT_EQ(SinaWeiboBinding::nick(), "壁纸控小薇");
}

TEST_F(SinaWeiboShareViewControllerTest, TheSheetIsLaidOutForEachSystemAndScreen) {
    struct Case {
        const char* version;
        bool fourInch;
        // The text and bar depend on the system version alone. On the taller screen the strip,
        // counter and separator move down by 88 points, the difference between 568 and 480 (231 to
        // 319, 241 to 329). The box moves by 91 (232 to 323, 230 to 321), so its place cannot be
        // derived from the strip's.
        kit::Rect text, bar, strip, box, counter, separator;
        bool toolbar;
        float buttonsY;  // of the back button; the publish button lies 4.5 points lower
    };
    // clang-format off
    const Case cases[] = {
        {"6.1", false, {10, 50, 300, 175}, {0, 0, 320, 48.5f}, {0, 231, 320, 33}, {10, 232, 140, 33},
         {205, 241, 100, 15}, {272, 231, 0.5f, 33}, false, -1.5f},
        {"6.1", true, {10, 50, 300, 175}, {0, 0, 320, 48.5f}, {0, 319, 320, 33}, {10, 323, 140, 33},
         {205, 329, 100, 15}, {272, 319, 0.5f, 33}, false, -1.5f},
        {"7.0", false, {10, 81.5f, 300, 141.5f}, {0, 0, 320, 72}, {0, 231, 320, 33}, {10, 230, 140, 33},
         {205, 241, 100, 15}, {272, 231, 0.5f, 33}, true, 27},
        {"7.0", true, {10, 81.5f, 300, 141.5f}, {0, 0, 320, 72}, {0, 319, 320, 33}, {10, 321, 140, 33},
         {205, 329, 100, 15}, {272, 319, 0.5f, 33}, true, 27},
    };
    // clang-format on
    storeBinding();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.fourInch ? " 4-inch" : " 3.5-inch"));
        // The device is set before the owner is made and shown, because the composer takes its
        // size from the owner's view. The composer is reset too, so that its sheet is laid out
        // anew for this row.
        useDevice(c.version, c.fourInch);
        owner = kit::make<Owner>();
        show(owner);
        composer.reset();
        share();
        const float height = c.fourInch ? 568 : 480;
        EXPECT_EQ(composer->view()->frame(), (kit::Rect{0, 0, 320, height}));
        EXPECT_EQ(composer->backdrop()->frame(), (kit::Rect{0, 0, 320, height}));
        // The cast succeeds only for a toolbar, which is the backdrop expected on 7.0 and not on
        // 6.1.
        EXPECT_EQ(bool(std::dynamic_pointer_cast<kit::Toolbar>(composer->backdrop())), c.toolbar);
        EXPECT_EQ(composer->weibotTextfield()->frame(), c.text);
        EXPECT_EQ(composer->sharetopView()->view()->frame(), c.bar);
        EXPECT_EQ(composer->strip()->frame(), c.strip);
        EXPECT_EQ(composer->checkbox()->frame(), c.box);
        EXPECT_EQ(composer->txtNum_label()->frame(), c.counter);
        EXPECT_EQ(composer->separator()->frame(), c.separator);
        EXPECT_EQ(composer->sharetopView()->titleLabel()->text(), "分享到新浪微博");
        EXPECT_EQ(publishButton()->titleForState(kit::ControlStateNormal), "发布");
        // With the back button at -1.5 the publish button lies at 3; with it at 27, at 31.5.
        EXPECT_EQ(publishButton()->frame(), (kit::Rect{266.5f, c.buttonsY + 4.5f, 38, 39}));
        EXPECT_EQ(publishButton()->titleColorForState(kit::ControlStateNormal),
                  kit::Color::fromRGB(0, 127, 255));
        EXPECT_EQ(publishButton()->titleColorForState(kit::ControlStateHighlighted),
                  kit::Color::fromRGB(151, 217, 255));
        EXPECT_EQ(composer->sharetopView()->backBtn()->frame(), (kit::Rect{0.5f, c.buttonsY, 47.5f, 47.5f}));
        EXPECT_TRUE(composer->checkbox()->isSelected());
        EXPECT_EQ(composer->checkbox()->imageForState(kit::ControlStateSelected)->origin(),
                  "guanzhu_check_checked");
        // The sheet opens with the keyboard on the text. Other tests rely on this when they type
        // straight after share().
        EXPECT_EQ(kit::Keyboard::shared().firstResponder(), composer->weibotTextfield());
        EXPECT_EQ(composer->view()->alpha(), 1);
        // The sheet's pieces lie in the order given, later ones above.
        const auto& order = composer->view()->subviews();
        ASSERT_EQ(order.size(), 7u);
        EXPECT_EQ(order[0], composer->backdrop());
        EXPECT_EQ(order[6], composer->txtNum_label());
    }
}

TEST_F(SinaWeiboShareViewControllerTest, TheShareTextFollowsTheTemplate) {
    storeBinding();
    const std::regex number("[0-9]{1,5}");
    struct Case {
        std::optional<std::string> info;
        std::string begins;
    };
    // The two loading messages, "loading..." and "loading failed", count as no description, just
    // like a missing one. The text then begins with the space that would have followed the
    // description.
    const Case cases[] = {
        {"蓝天白云", "蓝天白云 #精美壁纸分享# @Talvex壁纸 "},
        {"加载中...", " #精美壁纸分享# @Talvex壁纸 "},
        {"加载失败", " #精美壁纸分享# @Talvex壁纸 "},
        {std::nullopt, " #精美壁纸分享# @Talvex壁纸 "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.begins);
        // Each row needs an address of its own: for the same address the composer keeps its text,
        // and the row would see the one before.
        share("http://dl.test/" + std::to_string(n++), c.info);
        const std::string prefix = c.begins + kLink + "?r=";
        ASSERT_TRUE(text().starts_with(prefix)) << text();
        // regex_match has to cover the whole rest, so this also shows that nothing follows the
        // number.
        EXPECT_TRUE(std::regex_match(text().substr(prefix.size()), number)) << text();
        composer->closeWindow();
    }
}

// Whether the text is kept depends on the picture's address: the same address brings back the
// edited text, another one replaces it.
TEST_F(SinaWeiboShareViewControllerTest, AnEditedTextStaysForTheSamePictureUntilAPostSucceeds) {
    storeBinding();
    share("http://dl.test/a");
    const std::string first = text();
    kit::Keyboard::shared().type("!");
    EXPECT_EQ(text(), first + "!");

    composer->closeWindow();
    share("http://dl.test/a");
    EXPECT_EQ(text(), first + "!");  // closed with the back button: kept

    composer->closeWindow();
    share("http://dl.test/b");
    EXPECT_NE(text(), first + "!");
    EXPECT_TRUE(text().starts_with("蓝天白云 #精美壁纸分享#"));

    // After a successful post every showing prepares the text anew, until the back button.
    publish(200, R"({"id":1})");
    share("http://dl.test/b");
    kit::Keyboard::shared().type("?");
    // Shown again without closeWindow(), which would end the state under test. The address is
    // unchanged, yet the typed "?" is gone, because a successful post makes each showing prepare
    // the text anew.
    share("http://dl.test/b");
    EXPECT_FALSE(text().ends_with("?"));
    composer->closeWindow();
    // Closing clears the success flag, so from here on an edit to the same picture is kept again,
    // as the "#" below shows.
    EXPECT_FALSE(composer->shareSuccess());
    share("http://dl.test/b");
    kit::Keyboard::shared().type("#");
    const std::string edited = text();
    composer->closeWindow();
    share("http://dl.test/b");
    EXPECT_EQ(text(), edited);
}

TEST_F(SinaWeiboShareViewControllerTest, TheCounterCountsUtf16UnitsAndStopsPublishingAbove140) {
    storeBinding();
    share();
    struct Case {
        std::string text;
        const char* counter;
        bool enabled;
    };
    // Each of these emoji takes two UTF-16 units, so 70 of them use up all 140. Counting code
    // points would leave 70, and counting the 4 UTF-8 bytes of each would give -140.
    std::string emoji;
    for (int i = 0; i < 70; ++i) emoji += "😀";
    const Case cases[] = {
        {"", "140", true},           {std::string(140, 'a'), "0", true},
        {emoji, "0", true},          {std::string(141, 'a'), "-1", false},
        {emoji + "字", "-1", false}, {std::string(139, 'a'), "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        // Typed, as the user types: the text-change notification updates the counter.
        composer->weibotTextfield()->setText("");
        // Returns counter and button to their empty state before typing. Two rows in a row expect
        // "-1", and without this a counter left over from the first could pass for the second.
        composer->valueChanged();
        kit::Keyboard::shared().type(c.text);
        EXPECT_EQ(composer->txtNum_label()->text(), c.counter);
        // Exactly 140 units, counter "0", can still be published; the button goes off from "-1".
        EXPECT_EQ(publishButton()->isEnabled(), c.enabled);
        EXPECT_EQ(composer->txtNum_label()->textColor(), c.enabled ? kit::Color::black() : kit::Color::red());
    }
}

TEST_F(SinaWeiboShareViewControllerTest, TapsOnTheSheetHideTheKeyboardAndTheFollowBoxTogglesWithOneReport) {
    storeBinding();
    share();
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    ASSERT_TRUE(finger.tap(*composer->checkbox()));
    EXPECT_FALSE(composer->checkbox()->isSelected());
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());  // a button keeps its own tap
    finger.tap(*composer->checkbox());
    EXPECT_TRUE(composer->checkbox()->isSelected());
    // Two taps, one report: clearing the box is reported, ticking it again is not.
    EXPECT_EQ(pings(), (std::vector<std::string>{"shareattentioncancel.gif?wp_id=7"}));

    // With the keyboard up, a tap on the sheet only hides the keyboard; it does not close the
    // composer.
    finger.tapAt({160, 450});
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_TRUE(isShown());
    finger.tapAt({160, 450}, 2);  // two fingers: nothing
    EXPECT_TRUE(isShown());

    // A tap on the share text brings the keyboard back and keeps it.
    ASSERT_TRUE(finger.tap(*composer->weibotTextfield()));
    EXPECT_EQ(kit::Keyboard::shared().firstResponder(), composer->weibotTextfield());
    finger.tap(*composer->weibotTextfield());
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
}

TEST_F(SinaWeiboShareViewControllerTest, PublishingUploadsThePictureClosesAndShowsTheOutcome) {
    struct Case {
        int status;
        const char* body;
        const char* hud;
        bool follows;
    };
    // Only error code 20019, repeated content, has a message of its own. Another code and an empty
    // 502 answer both end in the general one, and the follow request goes out after a success
    // only.
    const Case cases[] = {
        {200, R"({"id":4100000000000001})", "分享成功", true},
        {400, R"({"error":"Repeat content!","error_code":20019})", "分享失败,不可以重复分享同样的内容",
         false},
        {400, R"({"error":"Text too long","error_code":20012})", "分享失败，请重试", false},
        {502, "", "分享失败，请重试", false},
    };
    storeBinding();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hud);
        const int closes = owner->closes;
        share();
        // Called directly instead of through publish(), to look at the moment between the press
        // and the upload: the composer is already closed and the HUD already shows progress while
        // no answer has come.
        composer->postImageStatusButtonPressed();
        EXPECT_EQ(owner->closes, closes + 1);
        EXPECT_FALSE(isShown());
        EXPECT_EQ(hudText(), "分享中...");
        EXPECT_EQ(kit::ProgressHUD::sharedView()->maskType(), kit::ProgressHUDMaskTypeBlack);
        drain();
        auto upload = transport->request(*lastTo("statuses/upload.json"));
        EXPECT_EQ(upload.method, "POST");
        // The blank line before and the line break after the text make this match the whole form
        // field, not just a part of it. The text field can still be read after the composer has
        // closed.
        EXPECT_NE(upload.body.find("name=\"status\"\r\n\r\n" + text() + "\r\n"), std::string::npos);
        EXPECT_NE(upload.body.find("name=\"pic\"; filename=\"file.jpg\"\r\nContent-Type: image/jpeg"),
                  std::string::npos);
        EXPECT_EQ(kit::headerValue(upload.headers, "Authorization"), "OAuth2 2.00tok");

        // Counted before the answer, since the request of the first row stays in the list for the
        // later ones.
        const std::size_t follows = sentTo(std::string(kApi) + "friendships/create.json").size();
        answer(*lastTo("statuses/upload.json"), c.status, c.body);
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_EQ(sentTo(std::string(kApi) + "friendships/create.json").size(),
                  follows + (c.follows ? 1 : 0));
        // Waits out the message and its fade, so the next row starts without a HUD on screen.
        advance(kit::ProgressHUD::MessageDuration + kit::ProgressHUD::FadeDuration);
        EXPECT_FALSE(kit::ProgressHUD::isVisible());
    }
    auto follow = transport->request(*lastTo("friendships/create.json"));
    EXPECT_EQ(follow.body, "screen_name=Talvex%E5%A3%81%E7%BA%B8");
    // A follow that fails stays silent: the share itself has succeeded, and no new message
    // appears.
    answer(*lastTo("friendships/create.json"), 400, R"({"error":"Already followed","error_code":20506})");
    EXPECT_FALSE(kit::ProgressHUD::isVisible());
    // One report for each press, whatever the server answers.
    EXPECT_EQ(pings(), std::vector<std::string>(4, "sharepublish.gif?wp_id=7"));
}

TEST_F(SinaWeiboShareViewControllerTest, ABlankTextIsPostedAsTheTagAndAClearedBoxFollowsNobody) {
    storeBinding();
    share();
    // U+3000 is the full-width space, so blankness is not limited to ASCII white space. A text of
    // nothing else is replaced by the tag.
    composer->weibotTextfield()->setText(" \n\u3000");
    // The box starts ticked, so a single click clears it.
    composer->checkboxClicked();
    publish(200, R"({"id":1})");
    auto upload = transport->request(*lastTo("statuses/upload.json"));
    EXPECT_NE(upload.body.find("name=\"status\"\r\n\r\n#Talvex壁纸#\r\n"), std::string::npos);
    EXPECT_TRUE(sentTo(std::string(kApi) + "friendships/create.json").empty());
}

TEST_F(SinaWeiboShareViewControllerTest, ThePicturesDownloadedBytesAreUploadedAsTheyAre) {
    storeBinding();
    share();
    // The length counts 4 leading bytes and 8 letters. This is no complete picture, so finding it
    // unchanged in the body shows that given bytes are passed on and not encoded again from the
    // image.
    const std::string original("\xff\xd8\xff\xe0original", 12);
    composer->setShareImageData(original);
    publish(200, R"({"id":1})");
    auto upload = transport->request(*lastTo("statuses/upload.json"));
    EXPECT_NE(upload.body.find("Content-Type: image/jpeg\r\n\r\n" + original + "\r\n"), std::string::npos);
}

TEST_F(SinaWeiboShareViewControllerTest, WithoutThePictureNothingIsSent) {
    storeBinding();
    share();
    // Taken away after the sheet is up, so the failure comes at the press. It is decided without
    // the server: no upload is sent, but the composer closes and the HUD reports the failure.
    composer->setShareImage(nullptr);
    composer->postImageStatusButtonPressed();
    drain();
    EXPECT_FALSE(lastTo("statuses/upload.json"));
    EXPECT_EQ(hudText(), "分享失败，请重试");
    EXPECT_EQ(owner->closes, 1);
}

TEST_F(SinaWeiboShareViewControllerTest, ARejectedTokenEndsTheUploadDropsTheBindingAndTheNextShareSignsIn) {
    storeBinding();
    share();
    // A 401 clears three things: the stored binding, the nick and the credentials of the
    // composer's own client. If the client kept its login, it would disagree with the emptied
    // store.
    publish(401, R"({"error":"expired_token","error_code":21327})");
    EXPECT_EQ(hudText(), "分享失败，请重试");
    EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
    EXPECT_FALSE(SinaWeiboBinding::hasNick());
    EXPECT_FALSE(composer->sinaweibo()->isLoggedIn());

    // The error message still shows in the HUD's own window: the page goes over the browser all the same.
    share();
    EXPECT_TRUE(kit::ProgressHUD::isVisible());
    EXPECT_TRUE(signInPage());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
}

TEST_F(SinaWeiboShareViewControllerTest, ANickAnswerAfterARejectedTokenStoresNothing) {
    // Stored without a nick, so that making the composer sends the request whose late answer is
    // tested.
    storeBinding(3600, false);
    share();
    ASSERT_TRUE(lastTo("users/show.json"));
    // The index is kept because the answer is given only after the upload has been rejected. By
    // then the client holds no credentials, and the name must not be stored without a binding.
    const std::size_t nick = *lastTo("users/show.json");
    publish(401, R"({"error":"invalid_access_token","error_code":21332})");
    answer(nick, 200, R"({"screen_name":"壁纸控小薇"})");
    EXPECT_FALSE(SinaWeiboBinding::hasNick());
    EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
}

TEST_F(SinaWeiboShareViewControllerTest, AStoredBindingPastItsExpiryFailsThePublishWithoutSending) {
    // An expiry 60 seconds in the past. The sheet still opens; the press is what finds the login
    // expired, drops the binding and fails without a request.
    storeBinding(-60);
    share();
    ASSERT_TRUE(composer->weibotTextfield());  // the expiry is not compared to show the sheet
    // publish() cannot be used here, as it asserts that an upload was sent.
    composer->postImageStatusButtonPressed();
    EXPECT_EQ(hudText(), "分享中...");
    drain();
    EXPECT_FALSE(lastTo("statuses/upload.json"));
    EXPECT_EQ(hudText(), "分享失败，请重试");
    EXPECT_TRUE(defaults().objectForKey(SinaWeiboBinding::kAuthDataKey).is_null());
}

// Escape presses the back button drawn over the browser: the sheet's, or the sign-in page's, whatever
// has the keyboard.
TEST_F(SinaWeiboShareViewControllerTest, EscapePressesTheBackButtonOfTheSheetOrOfTheSignInPage) {
    struct Case {
        const char* name;
        bool bound;
        std::vector<std::string> pings;
    };
    // Escape acts like the visible back button, reports included: the sheet sends its close
    // report, the sign-in page sends none.
    const Case cases[] = {{"sheet", true, {"shareclose.gif?wp_id=7"}}, {"sign-in page", false, {}}};
    int closes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bound) storeBinding();
        share();
        advance(SinaWeiboAuthorizeView::kSlideDuration);
        ASSERT_EQ(signInPage() != nullptr, !c.bound);
        if (c.bound) {
            // Puts the keyboard on the text field, to show that the field does not swallow the
            // key.
            ASSERT_TRUE(composer->weibotTextfield()->becomeFirstResponder());
        }
        // Reports add up over the rows, so only those after this mark are compared.
        const auto before = pings().size();
        desktop.press(kit::DesktopInput::Key::Escape);
        advance(1);
        EXPECT_EQ(owner->closes, ++closes);
        EXPECT_FALSE(isShown());
        EXPECT_FALSE(signInPage());
        const auto reports = pings();
        EXPECT_EQ(std::vector<std::string>(reports.begin() + std::ptrdiff_t(before), reports.end()), c.pings);
        // Both steps are needed for the sign-in row: a kept composer would still hold its
        // logged-in client, and a kept binding would log in the next one.
        composer.reset();
        defaults().removeObjectForKey(SinaWeiboBinding::kAuthDataKey);
    }
}

TEST_F(SinaWeiboShareViewControllerTest, TheBackButtonReportsAndCloses) {
    storeBinding();
    share();
    // Goes through a real tap, so the test also covers the button's place on screen and its
    // wiring, not just the close method.
    ASSERT_TRUE(finger.tap(*composer->sharetopView()->backBtn()));
    EXPECT_EQ(owner->closes, 1);
    EXPECT_FALSE(isShown());
    EXPECT_EQ(pings(), (std::vector<std::string>{"shareclose.gif?wp_id=7"}));
}

}  // namespace
}  // namespace talvex::test
