/*
 * Shows the microblog sign-in page in a web view that slides up over the application's window.
 * Once installed as the client's page factory, it is created with a weak delegate, and show starts
 * the load. The delegate is asked about each load, which is how it sees the redirect carrying the
 * answer. The back button, the escape gesture and an opened push notification all lead to cancel,
 * which tells the delegate and then hides the page. A failed load puts up an error panel whose
 * refresh button starts the sign-in again.
 */
#include "ShareViews/SinaWeiboAuthorizeView.h"

#include "AppNames.h"
#include "SearchView/SearchDataErrorViewController.h"
#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/components/WebView.h"
#include "kit/graphics/Image.h"
#include "kit/sdk/SinaWeibo.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <algorithm>

namespace talvex {
namespace {

// The application's window: the key one unless a HUD or an alert holds the key in a window of its own
// above, which would take the page away with it.
std::shared_ptr<kit::Window> applicationWindow() {
    auto key = kit::Window::keyWindow();
    if (key && key->windowLevel() == kit::Window::LevelNormal) return key;
    std::shared_ptr<kit::Window> found;
    // Keeps the last normal-level window in the list; null when there is none.
    for (const auto& window : kit::Window::windows())
        if (window->windowLevel() == kit::Window::LevelNormal) found = window;
    return found;
}

}  // namespace

// Sets the factory for the whole client class, so it has to run before a sign-in needs a page.
void SinaWeiboAuthorizeView::install() {
    kit::SinaWeibo::setAuthorizePageFactory([](std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> delegate) {
        return kit::make<SinaWeiboAuthorizeView>(std::move(delegate));
    });
}

SinaWeiboAuthorizeView::SinaWeiboAuthorizeView(std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> delegate)
    : kit::View(kit::Screen::mainScreen().bounds()), delegate_(std::move(delegate)) {}

// Covers a page released without hide; after hide there is nothing left to remove.
SinaWeiboAuthorizeView::~SinaWeiboAuthorizeView() {
    stopObserving();
}

void SinaWeiboAuthorizeView::init() {
    kit::View::init();
    const float width = bounds().width(), height = bounds().height();
    const bool ios7 = kit::Device::currentDevice().fromSeven();
    const float barHeight = ios7 ? 72 : 43.5f;
    setBackgroundColor(kit::Color::white());

    if (ios7) {
        barBackground_ = kit::make<kit::View>(kit::Rect{0, 0, width, barHeight});
        barBackground_->setBackgroundColor(kit::Color::white());
    } else {
        barBackground_ = kit::make<kit::ImageView>(kit::Image::named("topbg-big"));
        barBackground_->setFrame({0, 0, width, barHeight});
    }
    addSubview(barBackground_);

    webView_ = kit::make<kit::WebView>(kit::Rect{0, barHeight, width, height - barHeight});
    webView_->setDelegate(self<kit::WebViewDelegate>());
    addSubview(webView_);

    spinner_ = kit::make<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::Gray);
    // Centred in the web view and not on the screen: at 320 x 568 with the 72-point bar that is
    // (160, 72 + 496 / 2) = (160, 320).
    spinner_->setCenter({width / 2, barHeight + (height - barHeight) / 2});
    addSubview(spinner_);

    backBtn_ = kit::Button::buttonWithType(kit::ButtonType::Custom);
    backBtn_->setFrame({0.5f, ios7 ? 27 : -1.5f, 47.5f, 47.5f});
    backBtn_->setImage(kit::Image::named("shareBackBtn"), kit::ControlStateNormal);
    backBtn_->setImage(kit::Image::named("shareBackBtn_h"), kit::ControlStateHighlighted);
    backBtn_->addTarget(self<SinaWeiboAuthorizeView>(), &SinaWeiboAuthorizeView::backBtnOnClick,
                        kit::ControlEventTouchUpInside);
    // Added after the web view and the spinner. didFailLoadWithError looks up this button's place
    // to insert the error panel, so the order matters.
    addSubview(backBtn_);

    titleLabel_ = kit::make<kit::Label>(kit::Rect{0, ios7 ? 38.5f : 10, width, 25});
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setBackgroundColor(kit::Color::clear());
    titleLabel_->setText("新浪微博授权");
    addSubview(titleLabel_);
}

// Without a normal-level window it returns before anything is observed or loaded.
void SinaWeiboAuthorizeView::show(kit::HttpRequest request) {
    auto window = applicationWindow();
    if (!window) return;
    const kit::Rect area = window->bounds();
    // Starts one full height down, just out of sight, and slides up to fill the window.
    setFrame({0, area.height(), area.width(), area.height()});
    window->addSubview(self<kit::View>());
    kit::View::animate(kSlideDuration, [this, area] { setFrame(area); });

    // Opening a push notification cancels the sign-in, so that the page does not stay on top of
    // what the notification opens.
    pushObserver_ = kit::NotificationCenter::defaultCenter().addObserver(
        self<SinaWeiboAuthorizeView>(), &SinaWeiboAuthorizeView::cancel,
        kRemoteNotificationOpenedNotification);

    // The copy must be taken before the request is moved into the web view; the refresh button
    // needs it.
    signInRequest_ = request;
    spinner_->startAnimating();
    webView_->loadRequest(std::move(request));
}

void SinaWeiboAuthorizeView::hide() {
    // Both the client and cancel may call this, so only the first call acts. The flag is not
    // lowered here, so a page serves for one showing.
    if (hiding_) return;
    hiding_ = true;
    stopObserving();
    spinner_->stopAnimating();
    const kit::Rect frame = this->frame();
    // The completion runs after the slide, when the page may already be gone, so it holds the page
    // weakly.
    std::weak_ptr<SinaWeiboAuthorizeView> weak = self<SinaWeiboAuthorizeView>();
    kit::View::animate(
        kSlideDuration,
        [this, frame] {
            setFrame({frame.x(), frame.height(), frame.width(), frame.height()});
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}

void SinaWeiboAuthorizeView::backBtnOnClick() {
    cancel();
}

bool SinaWeiboAuthorizeView::accessibilityPerformEscape() {
    backBtn_->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    return true;
}

void SinaWeiboAuthorizeView::cancel() {
    // A second tap during the slide must not tell the delegate twice.
    if (hiding_) return;
    if (auto delegate = delegate_.lock()) delegate->authorizePageDidCancel();
    hide();  // the client has hidden the page already, unless it has gone
}

void SinaWeiboAuthorizeView::stopObserving() {
    // The exchange empties the member as it removes the observer, so the destructor's call after
    // hide finds nothing.
    if (pushObserver_)
        kit::NotificationCenter::defaultCenter().removeObserver(*std::exchange(pushObserver_, {}));
}

std::optional<bool> SinaWeiboAuthorizeView::shouldStartLoadWithRequest(kit::WebView&,
                                                                       const kit::HttpRequest& request) {
    auto delegate = delegate_.lock();
    // Without a delegate the load goes ahead. A refused load comes back as FrameLoadInterrupted,
    // which didFailLoadWithError ignores.
    return !delegate || delegate->authorizePageShouldLoad(request);
}

void SinaWeiboAuthorizeView::webViewDidStartLoad(kit::WebView&) {
    spinner_->startAnimating();
}

void SinaWeiboAuthorizeView::webViewDidFinishLoad(kit::WebView&) {
    spinner_->stopAnimating();
}

void SinaWeiboAuthorizeView::didFailLoadWithError(kit::WebView&, const kit::Error& error) {
    // 102: a load the page stopped itself, such as the redirect that carried the answer.
    if (error.code == kit::WebView::FrameLoadInterrupted) return;
    spinner_->stopAnimating();
    // The panel is made once and kept for later failures. Its top at 50 reaches 72 - 50 = 22
    // points into the system 7 bar.
    if (!errorView_) {
        errorView_ = kit::make<SearchDataErrorViewController>();
        const kit::Rect own = errorView_->view()->frame();
        errorView_->view()->setFrame({0, 50, own.width(), own.height()});
        errorView_->showAtCenter();
        errorView_->setDelegate(self<SearchDataErrorViewControllerDelegate>());
    }
    if (!errorView_->view()->superview()) {
        // Below the back button and the title: from iOS 7 on the panel's top reaches into the bar.
        const auto& views = subviews();
        // The subviews from init are background 0, web view 1, spinner 2, back button 3 and title
        // 4. The panel goes in at 3 and moves the button to 4, so it covers the web view but the
        // button can still be tapped.
        const auto below = std::size_t(std::ranges::find(views, backBtn_) - views.begin());
        insertSubviewAtIndex(errorView_->view(), below);
    }
}

// Loads the first request again, not the page that failed, so the sign-in starts over. The panel
// only leaves the view; errorView_ keeps it, and the superview test lets it be shown again.
void SinaWeiboAuthorizeView::SearchDataErrorViewRefreshBtnOnClick() {
    spinner_->startAnimating();
    if (signInRequest_) webView_->loadRequest(*signInRequest_);
    if (errorView_) errorView_->view()->removeFromSuperview();
}

}  // namespace talvex
