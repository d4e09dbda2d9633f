#pragma once

#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class AlertViewDelegate;
class Button;
class Label;
class Window;

// A modal message with buttons over everything, in a window of its own above the HUD's. One alert
// shows at a time; an alert shown meanwhile waits and shows on the turn after the showing one has gone.
// A tap on a button tells the delegate (or the completion) and closes the alert.
class AlertView : public View {
  public:
    // The button that was tapped; cancelled for the cancel button or, with a completion, a tap on the
    // dimmed background around the alert.
    using Completion = std::function<void(bool cancelled, int buttonIndex)>;

    // An empty cancel title means no cancel button.
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    void init() override;

    void show();
    // Shows the alert with a completion instead of the delegate.
    void showWithCompletion(Completion completion);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    bool isVisible() const { return visible_; }

    // What the user's taps do; also for tests and the automation driver.
    void tapButtonAtIndex(int index);
    void tapBackground();
    // Escape is the cancel button; without one the alert stays and the screens under it hear nothing.
    bool accessibilityPerformEscape() override;

    // The alert on screen now.
    static std::shared_ptr<AlertView> showingAlert();

  private:
    void enqueue();
    void present();
    void close();
    void build();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    bool hasCancel_;
    Completion completion_;
    bool visible_ = false;
    bool queued_ = false;
    InitCheck initCheck_{this};
};

}  // namespace kit
