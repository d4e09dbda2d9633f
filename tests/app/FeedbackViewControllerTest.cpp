/*
 * Runs the feedback form from typing to the outcome of its request, with taps and keys sent
 * through the fixture and answers given by hand. Sending first checks the text, then asks about a
 * missing contact, and then reports both texts as escaped query values in front of the client's
 * tail. The outcome appears in a progress HUD, and success also closes the form. Several tests
 * depend on the clock, because the error for a blank text, the scrolling and the fading of
 * messages take time.
 */
#include "HTTPService/PingbackService.h"
#include "SettingScreensFixture.h"
#include "SettingView/FeedbackView/FeedbackNavigationView/FeedbackNavigationViewController.h"
#include "SettingView/FeedbackView/FeedbackViewController.h"
#include "kit/components/ProgressHUD.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <utility>

namespace talvex::test {
namespace {

class FeedbackViewControllerTest : public SettingScreensFixture {
  protected:
    void open() {
        form = kit::make<FeedbackViewController>();
        present(form);
    }
    // Types into input the way a user does: a tap gives it the keyboard.
    void typeInto(kit::View& input, const std::string& text) {
        ASSERT_TRUE(finger.tap(input));
        drain();
        ASSERT_TRUE(kit::Keyboard::shared().type(text));
        drain();
    }
    // Sets the texts without the keyboard, so no editing callbacks are expected here; tests about
    // the placeholder type instead.
    void fill(const std::string& text, const std::string& contact) {
        form->myTextfield()->setText(text);
        form->myPhonenumTextfield()->setText(contact);
    }
    void send() {
        // Returns right after the tap has been handled and leaves the clock alone, so a test can
        // look at what shows before any delay has passed.
        ASSERT_TRUE(finger.tap(*form->feedbackNVC()->sendbtn()));
        drain();
    }
    // Gives positions in the list of sent requests instead of addresses, because answer() and
    // fail() take such a position.
    std::vector<std::size_t> feedbackRequests() const { return sentTo(std::string(kPing) + "feedback.gif?"); }
    // Asked for at the time of comparison, so that the expected address carries the same tail as
    // the one sent.
    static std::string tail() { return PingbackService::sharedPingbackService()->getHRV(); }
    bool placeholderShown() const { return !form->labeltext()->isHidden(); }

    std::shared_ptr<FeedbackViewController> form;
};

// On 7.0 the content starts 30 points lower but keeps the full height of the view, and the bar is
// taller. The two text fields have the same frames inside the content on both systems; the text
// inset and the placeholder differ.
TEST_F(FeedbackViewControllerTest, TheFormIsLaidOutForEachSystemVersion) {
    struct Case {
        std::string version;
        float contentTop;
        kit::EdgeInsets textInset;
        kit::Rect placeholder;
        float bar;
    };
    const Case cases[] = {
        {"6.1", 0, {5, 2, 5, 2}, {35, 90, 266, 30}, 43.5f},
        {"7.0", 30, {-1, 2, 48, 2}, {32, 82, 266, 30}, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        setSystemVersion(c.version);
        root.reset();
        open();
        const float height = form->view()->frame().height();
        EXPECT_EQ(form->mainScrollView()->frame(), (kit::Rect{0, 0, 320, height}));
        EXPECT_EQ(form->myContentView()->frame(), (kit::Rect{0, c.contentTop, 320, height}));
        EXPECT_EQ(form->myTextfield()->frame(), (kit::Rect{27, 80, 266, 150}));
        EXPECT_EQ(form->myTextfield()->contentInset(), c.textInset);
        EXPECT_EQ(form->myPhonenumTextfield()->frame(), (kit::Rect{27, 275, 266, 30}));
        EXPECT_EQ(form->myPhonenumTextfield()->placeholder(), " QQ/手机/E-mail");
        EXPECT_EQ(form->labeltext()->frame(), c.placeholder);
        EXPECT_EQ(form->labeltext()->text(), "请输入反馈信息");
        EXPECT_EQ(form->labeltext()->textColor(), kit::Color::fromRGB(153, 153, 153, 1));
        EXPECT_FALSE(form->labeltext()->isUserInteractionEnabled());
        EXPECT_EQ(form->feedbackNVC()->view()->frame(), (kit::Rect{0, 0, 320, c.bar}));
        EXPECT_EQ(form->feedbackNVC()->titleTextField()->text(), "意见反馈");
        // The last subview is the topmost one, so the bar stays above the form when the form
        // scrolls under it.
        EXPECT_EQ(form->view()->subviews().back(), form->feedbackNVC()->view());
    }
}

TEST_F(FeedbackViewControllerTest, ThePlaceholderFollowsTheEdits) {
    open();
    ASSERT_TRUE(placeholderShown());
    typeInto(*form->myTextfield(), "好");
    EXPECT_FALSE(placeholderShown());
    // Deleting the only character empties the text, which brings the placeholder back.
    ASSERT_TRUE(kit::Keyboard::shared().deleteBackward());
    EXPECT_TRUE(placeholderShown());

    // Deleting a selection of several characters that empties the text leaves it hidden.
    kit::Keyboard::shared().type("ab");
    EXPECT_FALSE(placeholderShown());
    // The editing callback is called by hand with the range of both characters and an empty
    // replacement, which stands for deleting the selection "ab". It must allow the change.
    EXPECT_EQ(form->shouldChangeTextInRange(*form->myTextfield(), {0, 2}, ""), true);
    form->myTextfield()->setText("");
    EXPECT_FALSE(placeholderShown());
    // ... until the contact field ends editing.
    typeInto(*form->myPhonenumTextfield(), "1");
    EXPECT_FALSE(placeholderShown());
    // The end of editing in the contact field makes the form look at the text again, and the text
    // is empty by now.
    ASSERT_TRUE(form->myPhonenumTextfield()->resignFirstResponder());
    EXPECT_TRUE(placeholderShown());
}

TEST_F(FeedbackViewControllerTest, TheContactFieldScrollsTheFormUpWhileItEditsAndATapEndsTheEditing) {
    open();
    form->myTextfield()->setText("text");
    ASSERT_TRUE(finger.tap(*form->myPhonenumTextfield()));
    advance(1);
    EXPECT_EQ(form->mainScrollView()->contentOffset(), (kit::Point{0, 200}));
    // The tap lands below both inputs, the lower of which ends at 305 in the content. It has to
    // end the editing and bring the offset back from 200 to 0.
    finger.tapAt({160, 400}, 1);
    advance(1);
    EXPECT_FALSE(form->myPhonenumTextfield()->isFirstResponder());
    EXPECT_EQ(form->mainScrollView()->contentOffset(), (kit::Point{0, 0}));
}

// Tab gives the keyboard to the next text input of the form, as a tap on it would: the text, then the
// contact (the form scrolls up for it), then the text again; the title and the placeholder never.
TEST_F(FeedbackViewControllerTest, TabMovesTheKeyboardBetweenTheTextAndTheContact) {
    open();
    typeInto(*form->myTextfield(), "好");
    // Raw pointers are enough, as the form outlives the loop and the comparison is about identity.
    const std::pair<kit::View*, float> steps[] = {{form->myPhonenumTextfield().get(), 200},
                                                  {form->myTextfield().get(), 0}};
    for (const auto& [input, offset] : steps) {
        desktop.press(kit::DesktopInput::Key::Tab);
        advance(1);
        EXPECT_EQ(kit::Keyboard::shared().firstResponder().get(), input);
        EXPECT_EQ(form->mainScrollView()->contentOffset(), (kit::Point{0, offset}));
    }
    // The third Tab leads from the text back to the contact, so "qq" must land there and leave the
    // text as it was.
    desktop.press(kit::DesktopInput::Key::Tab);
    ASSERT_TRUE(kit::Keyboard::shared().type("qq"));
    EXPECT_EQ(form->myTextfield()->text(), "好");
    EXPECT_EQ(form->myPhonenumTextfield()->text(), "qq");
}

TEST_F(FeedbackViewControllerTest, BlankTextShowsItsErrorHalfASecondLaterAndSendsNothing) {
    open();
    // A space, a line break and an ideographic space count as blank together. The contact is
    // filled in, so the question about a missing one cannot be what stops the sending.
    fill(" \n\u3000", "12345");
    send();
    advance(0.4);
    EXPECT_FALSE(hudVisible());
    // 0.4 + 0.1 completes the half second.
    advance(0.1);
    EXPECT_TRUE(hudVisible());
    EXPECT_EQ(hudText(), "没有填写反馈信息");
    EXPECT_EQ(hudIcon(), "hud_error");
    EXPECT_TRUE(feedbackRequests().empty());
}

TEST_F(FeedbackViewControllerTest, AMissingContactAsksFirst) {
    open();
    fill("好", " ");
    send();
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(alertMessage(), "联系方式未填写，填写联系方式方便我们联系你，可能会有神秘礼物赠送哦~");
    EXPECT_EQ(alertButtons(), (std::vector<std::string>{"返回填写", "不填写提交"}));
    tapAlertButton("返回填写");
    EXPECT_TRUE(feedbackRequests().empty());

    // The first button left the form and its texts in place, so the same form can be sent again.
    send();
    tapAlertButton("不填写提交");
    ASSERT_EQ(feedbackRequests().size(), 1u);
    // The contact counted as missing but still travels as typed: its one space becomes %20. The
    // text is written in GB 18030 bytes, BA C3 for 好.
    EXPECT_EQ(lastAddress(), std::string(kPing) + "feedback.gif?reason=%BA%C3&message=%20&" + tail());
}

TEST_F(FeedbackViewControllerTest, TheTextsTravelAsEscapedValuesBeforeTheClientTail) {
    struct Case {
        const char* text;
        const char* contact;
        const char* query;
    };
    // An unescaped & in the second text would end the reason early and add another message
    // parameter, and an unescaped # would cut off the rest of the query.
    const Case cases[] = {
        {"好", "a b", "reason=%BA%C3&message=a%20b"},
        // Delimiters inside the texts stay inside their values.
        {"x&message=y#z", "q=1+?", "reason=x%26message%3Dy%23z&message=q%3D1%2B%3F"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fill(c.text, c.contact);
        send();
        EXPECT_EQ(lastAddress(), std::string(kPing) + "feedback.gif?" + c.query + "&" + tail());
    }
    EXPECT_EQ(feedbackRequests().size(), 2u);  // the button stays usable while a request runs
}

TEST_F(FeedbackViewControllerTest, TextThatCannotBeEncodedIsNotSent) {
    open();
    fill("好看😀", "qq");
    send();
    EXPECT_TRUE(feedbackRequests().empty());
    // Read without moving the clock: unlike the error for a blank text, this one shows at once.
    EXPECT_EQ(hudText(), "发送失败,不支持表情符号.");
    EXPECT_EQ(hudIcon(), "hud_error");
}

// A root that notes whether the HUD showed when it appeared again.
class NotingRoot : public kit::ViewController {
  public:
    // Appearing happens while the form closes, so the note tells whether the message was already
    // up at that moment.
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        notes.push_back(kit::ProgressHUD::isVisible() ? "appears under the HUD" : "appears");
    }
    std::vector<std::string> notes;
};

TEST_F(FeedbackViewControllerTest, SuccessClosesTheFormBeforeItsMessageAndFailureKeepsTheTexts) {
    auto noting = kit::make<NotingRoot>();
    root = noting;
    show(root);
    open();
    fill("好", "qq");
    send();
    // A failure keeps the form on screen with both texts, which is what lets the second send below
    // go out without filling it again.
    failLast();
    EXPECT_EQ(hudText(), "发送失败,请检查网络连接");
    EXPECT_EQ(hudIcon(), "hud_error");
    EXPECT_TRUE(isPresented(navigation));
    EXPECT_EQ(form->myTextfield()->text(), "好");
    EXPECT_EQ(form->myPhonenumTextfield()->text(), "qq");

    advance(2);  // the error message has gone
    // Drops the notes from showing the root at the start, so that what follows comes from closing
    // the form alone.
    noting->notes.clear();
    send();
    // An empty 204 answer is enough for success; the body is not needed.
    answerLast("", 204);
    EXPECT_EQ(hudText(), "提交成功,谢谢您的反馈");
    EXPECT_EQ(hudIcon(), "hud_success");
    // Closing after success sends the same ping as the back button.
    EXPECT_EQ(pings().back(), "feedbackreturn.gif");
    EXPECT_EQ(noting->notes, std::vector<std::string>{"appears"});
    settle();
    EXPECT_FALSE(isPresented(navigation));
}

TEST_F(FeedbackViewControllerTest, TheOutcomeShowsWhenTheFormClosedBeforeTheAnswer) {
    struct Case {
        bool succeeds;
        const char* text;
        const char* icon;
    };
    const Case cases[] = {{true, "提交成功,谢谢您的反馈", "hud_success"},
                          {false, "发送失败,请检查网络连接", "hud_error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        fill("好", "qq");
        send();
        ASSERT_TRUE(finger.tap(*form->feedbackNVC()->backbtn()));
        settle();
        ASSERT_FALSE(isPresented(navigation));
        // Counted after the back button's own ping, so a higher number later could only come from
        // the answer.
        const std::size_t reports = pings().size();
        // The test gives up its own references while the request is still running. The message
        // must then appear without help from the form.
        form.reset();
        navigation.reset();
        if (c.succeeds)
            answer(feedbackRequests().back(), "", 204);
        else
            fail(feedbackRequests().back());
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(hudIcon(), c.icon);
        EXPECT_EQ(pings().size(), reports);  // nothing of the gone form runs again
        // Lets the message go before the next case, whose text would otherwise be compared against
        // a HUD left over from this one.
        advance(2);
    }
}

TEST_F(FeedbackViewControllerTest, TheBackButtonReportsAndCloses) {
    open();
    ASSERT_TRUE(finger.tap(*form->feedbackNVC()->backbtn()));
    settle();
    EXPECT_EQ(pings(), (std::vector<std::string>{"feedbackreturn.gif"}));
    EXPECT_FALSE(isPresented(navigation));
}

}  // namespace
}  // namespace talvex::test
