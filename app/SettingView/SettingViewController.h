#pragma once

#include "SettingView/SettingViewNavigationViewControllerDelegate.h"
#include "kit/base/Value.h"
#include "kit/sdk/SinaWeiboDelegate.h"
#include "kit/sdk/SinaWeiboRequestDelegate.h"
#include "kit/ui/AlertViewDelegate.h"
#include "kit/ui/TableViewDataSource.h"
#include "kit/ui/TableViewDelegate.h"
#include "kit/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class Button;
class Label;
class SinaWeibo;
class TableView;
class Timer;
}  // namespace kit

namespace talvex {

class SettingViewNavigationViewController;
class WallpaperModel;

// The settings screen: under its top bar a table of seven rows (two blank spacers, clearing the
// picture cache with its size, the microblog binding with the account's name, rating, feedback and
// about). The category menu presents it inside a navigation controller with a hidden bar; its back
// button closes that again.
class SettingViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public SettingViewNavigationViewControllerDelegate,
                              public kit::SinaWeiboDelegate,
                              public kit::SinaWeiboRequestDelegate,
                              public kit::AlertViewDelegate {
  public:
    enum Row { kSpacerRow = 0, kClearCacheRow, kSpacerRow2, kSinaRow, kScoreRow, kFeedbackRow, kAboutRow };
    static constexpr float kRowHeight = 45;
    static constexpr double kClearCachePoll = 0.5;
    static constexpr double kShowLoginGuard = 1.0;
    static constexpr int kLogoutAlertTag = 2;
    static constexpr const char* kUnbound = "未绑定";

    ~SettingViewController() override;
    void init() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Table.
    int numberOfSectionsInTableView(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    std::optional<float> heightForRowAtIndexPath(kit::TableView& tableView,
                                                 const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    // The top bar's back button: reports and closes the screen.
    void backBtnOnClick() override;
    // Escape presses the back button.
    bool accessibilityPerformEscape() override;

    // The size label takes the picture cache's disk size, when it exists.
    void updateCacheZise();
    // A byte count in decimal units: "999 bytes", "1.00 KB", "1.50 MB"; none at all reads "0 KB".
    static std::string convertbyteToKB_MB(std::int64_t bytes);
    void clearCacheTimerHandler(kit::Timer& timer);
    void clearCachesComplete();

    // A new microblog client with the stored binding; shows the stored nick or asks for it.
    void checkSinaStatus();
    void showend();
    void storeAuthData();
    void removeAuthData();

    void sinaweiboDidLogIn(kit::SinaWeibo& sinaweibo) override;
    void accessTokenInvalidOrExpired(kit::SinaWeibo& sinaweibo, const kit::Error& error) override;
    void didFinishLoadingWithResult(kit::SinaWeiboRequest* request, const kit::Value& result) override;
    void didFailWithError(kit::SinaWeiboRequest* request, const kit::Error& error) override;
    void clickedButtonAtIndex(kit::AlertView& alertView, int buttonIndex) override;

    const std::vector<std::string>& menuItems() const { return menuItems_; }
    const std::shared_ptr<kit::TableView>& tableview() const { return tableview_; }
    const std::shared_ptr<SettingViewNavigationViewController>& settingviewNVC() const {
        return settingviewNVC_;
    }
    // The top bar's back button.
    std::shared_ptr<kit::Button> backButton() const;
    const std::shared_ptr<kit::Label>& fileSizeLabel() const { return fileSizeLabel_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activity() const { return activity_; }
    const std::shared_ptr<kit::Label>& sinaName_lable() const { return sinaName_lable_; }
    const std::shared_ptr<kit::SinaWeibo>& sinaweibo() const { return sinaweibo_; }
    bool showLogin() const { return showLogin_; }
    bool isClearing() const { return clearCacheTimer_ != nullptr; }
    const std::optional<kit::Value>& userInfo() const { return userInfo_; }

  private:
    void decorate(kit::TableViewCell& cell, int row);
    void clearCache();
    void bindOrUnbind();
    void rate();
    void present(std::shared_ptr<kit::ViewController> screen);
    void requestNick();
    // Ends a clearing: the label takes the size read now, the spinner stops and the poll ends.
    void endClearing();
    void stopClearCacheTimer();

    std::shared_ptr<kit::TableView> tableview_;
    std::vector<std::string> menuItems_;
    std::shared_ptr<SettingViewNavigationViewController> settingviewNVC_;
    std::shared_ptr<kit::Label> fileSizeLabel_;
    std::shared_ptr<kit::ActivityIndicatorView> activity_;
    std::shared_ptr<kit::Timer> clearCacheTimer_;
    // Counts clearings, so that the loader's report of an earlier one ends nothing later.
    std::uint64_t clearing_ = 0;
    std::shared_ptr<WallpaperModel> mywallpaperModel_;
    std::shared_ptr<kit::Label> sinaName_lable_;
    std::shared_ptr<kit::SinaWeibo> sinaweibo_;
    bool showLogin_ = false;
    std::optional<kit::Value> userInfo_;
};

}  // namespace talvex
