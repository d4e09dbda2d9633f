#pragma once

#include "kit/ui/View.h"

#include <memory>
#include <vector>

namespace kit {

class ViewController;

// A window: the root of a view tree on the screen. The application's window holds the root screen;
// the progress HUD and alerts have windows of their own at higher levels. Windows start hidden.
class Window : public View {
  public:
    static constexpr float LevelNormal = 0;
    static constexpr float LevelStatusBar = 1000;
    static constexpr float LevelAlert = 2000;

    Window();  // the screen's bounds
    explicit Window(Rect frame);
    void init() override;

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    // Puts the controller's view in the window, under the window's other subviews, and tells it that it
    // appears when the window shows.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    float windowLevel() const { return level_; }
    void setWindowLevel(float level) { level_ = level; }

    // The visible windows from back to front (by level, then by the order they were shown).
    static std::vector<std::shared_ptr<Window>> windows();
    static std::shared_ptr<Window> keyWindow();

    std::shared_ptr<Responder> nextResponder() const override { return nullptr; }

  private:
    std::shared_ptr<ViewController> rootViewController_;
    float level_ = LevelNormal;
    unsigned long shownOrder_ = 0;
    InitCheck initCheck_{this};
};

}  // namespace kit
