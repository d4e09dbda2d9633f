#pragma once

#include "SearchView/SearchDataErrorViewControllerDelegate.h"
#include "kit/components/WebViewDelegate.h"
#include "kit/net/HttpRequest.h"
#include "kit/runtime/NotificationCenter.h"
#include "kit/sdk/SinaWeiboAuthorizePage.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>

namespace kit {
class ActivityIndicatorView;
class Button;
class Label;
class WebView;
}  // namespace kit

namespace talvex {

class SearchDataErrorViewController;

// The microblog sign-in page in the program's look: a title bar with a back button and the title
// "新浪微博授权" over the service's sign-in page, with a spinner while it loads. It is laid over the
// key window (not presented, so the screen beneath is not told of it) and slides in and out over
// kSlideDuration. Leaving it with the back button, or opening a push notification while it shows,
// cancels the sign-in. A page that fails to load shows the error panel, whose refresh button loads the
// sign-in address again.
class SinaWeiboAuthorizeView : public kit::View,
                               public kit::SinaWeiboAuthorizePage,
                               public kit::WebViewDelegate,
                               public SearchDataErrorViewControllerDelegate {
  public:
    static constexpr double kSlideDuration = 0.5;

    // Makes this page the one every microblog client opens.
    static void install();

    explicit SinaWeiboAuthorizeView(std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> delegate);
    ~SinaWeiboAuthorizeView() override;
    void init() override;

    void show(kit::HttpRequest request) override;
    void hide() override;

    void backBtnOnClick();
    // Escape presses the back button.
    bool accessibilityPerformEscape() override;

    std::optional<bool> shouldStartLoadWithRequest(kit::WebView& webView,
                                                   const kit::HttpRequest& request) override;
    void webViewDidStartLoad(kit::WebView& webView) override;
    void webViewDidFinishLoad(kit::WebView& webView) override;
    void didFailLoadWithError(kit::WebView& webView, const kit::Error& error) override;
    void SearchDataErrorViewRefreshBtnOnClick() override;

    const std::shared_ptr<kit::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    // Made on the first load error.
    const std::shared_ptr<SearchDataErrorViewController>& errorView() const { return errorView_; }

  private:
    void cancel();
    void stopObserving();

    std::weak_ptr<kit::SinaWeiboAuthorizePageDelegate> delegate_;
    std::shared_ptr<kit::View> barBackground_;
    std::shared_ptr<kit::Button> backBtn_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::WebView> webView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<SearchDataErrorViewController> errorView_;
    // The sign-in address, loaded again by the error panel's refresh button.
    std::optional<kit::HttpRequest> signInRequest_;
    std::optional<kit::NotificationCenter::Token> pushObserver_;
    bool hiding_ = false;
};

}  // namespace talvex
