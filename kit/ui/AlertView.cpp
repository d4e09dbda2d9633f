/*
 * Builds an alert's views once from its texts and button titles, and lets one alert at a time onto
 * a shared window. Showing goes through enqueue, which either presents at once or appends to the
 * waiting queue. A tap reports to the completion, or to the delegate when there is none, and then
 * closes the alert; close hands the screen to the next waiting alert on a later run-loop turn. The
 * process-wide Alerts state holds strong references, so a showing or waiting alert lives on after
 * its caller lets go.
 */
#include "kit/ui/AlertView.h"

#include "kit/base/Make.h"
#include "kit/base/Text.h"
#include "kit/runtime/ProcessState.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/AlertViewDelegate.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string_view>

namespace kit {
namespace {

constexpr float kWidth = 270;
constexpr float kMargin = 16;
constexpr float kButtonHeight = 44;
// The least room kept free above and below the alert, so it never reaches the screen's edges.
constexpr float kScreenMargin = 20;

// The alert window: a dimmed backdrop over the screen, the showing alert on it, the waiting ones.
struct Alerts {
    std::shared_ptr<Window> window;
    std::shared_ptr<AlertView> showing;
    std::deque<std::shared_ptr<AlertView>> waiting;
};

Alerts& alerts() {
    static Alerts a;
    // The static initializer registers the reset once, on the first call. A reset drops the
    // window, the showing alert and the queue together, and the next show builds a new window.
    [[maybe_unused]] static const bool forgets = ProcessState::registerReset([] { a = Alerts{}; });
    return a;
}

std::shared_ptr<Window> alertWindow() {
    Alerts& a = alerts();
    if (a.window) return a.window;
    a.window = make<Window>();
    a.window->setWindowLevel(Window::LevelAlert);
    auto backdrop = make<View>(a.window->bounds());
    backdrop->setBackgroundColor(Color::black().withAlpha(0.4f));
    backdrop->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto tap = make<TapGestureRecognizer>();
    // The showing alert is looked up at the time of the tap, so one backdrop serves each alert in
    // turn.
    tap->addTarget(std::weak_ptr<void>(), [](GestureRecognizer&) {
        if (auto alert = alerts().showing) alert->tapBackground();
    });
    backdrop->addGestureRecognizer(tap);
    a.window->addSubview(backdrop);
    return a.window;
}

// How many lines a paragraph takes wrapped at width: characters are laid along a line and a line
// that overflows breaks after its last space, or before the character that did not fit, as the
// painter wraps.
int wrappedLines(std::string_view paragraph, const Font& font, float width) {
    // Each distinct character is measured once per call. The keys are views into paragraph, which
    // outlives the map.
    std::map<std::string_view, float> widths;
    auto widthOf = [&](std::string_view character) {
        auto it = widths.find(character);
        if (it == widths.end())
            it = widths.emplace(character, font.sizeOfText(std::string(character)).width).first;
        return it->second;
    };
    int lines = 1;
    float line = 0, sinceSpace = 0;
    bool hasSpace = false;
    for (std::size_t pos = 0; pos < paragraph.size();) {
        std::size_t start = pos;
        if (!decodeUtf8(paragraph, pos)) ++pos;  // a stray byte counts as one character
        std::string_view character = paragraph.substr(start, pos - start);
        float w = widthOf(character);
        // A space never starts a new line, even past the width; the character after it does.
        // sinceSpace restarts here to measure the word that may have to move down.
        if (character == " ") {
            line += w;
            sinceSpace = 0;
            hasSpace = true;
            continue;
        }
        // With width 50 and characters 10 wide, "aaa bbb" reaches 50 at the first b; the second
        // would make 60, so the line breaks after the space and the new one starts with the 10 of
        // the first b. The test line > 0 keeps a character wider than the whole width from
        // counting an empty line before it.
        if (line + w > width && line > 0) {
            ++lines;
            line = hasSpace ? sinceSpace : 0;
            sinceSpace = hasSpace ? sinceSpace : 0;
            // The space is used up: if the same word overflows again, it breaks before the
            // character that did not fit.
            hasSpace = false;
        }
        line += w;
        sinceSpace += w;
    }
    return lines;
}

// The height of text wrapped at width.
float textHeight(const std::string& text, const Font& font, float width) {
    if (text.empty()) return 0;
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        std::string_view paragraph(text.data() + start,
                                   (end == std::string::npos ? text.size() : end) - start);
        // An empty paragraph still counts as one line, so "a\n\nb" is three lines high.
        lines += wrappedLines(paragraph, font, width);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::ceil(float(lines) * font.lineHeight());
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)),
      message_(std::move(message)),
      delegate_(std::move(delegate)),
      hasCancel_(!cancelButtonTitle.empty()) {
    // The cancel button, when there is one, has to be index 0, as cancelButtonIndex reports; the
    // other buttons follow in the order given.
    if (hasCancel_) buttonTitles_.push_back(std::move(cancelButtonTitle));
    for (auto& other : otherButtonTitles) buttonTitles_.push_back(std::move(other));
}

void AlertView::init() {
    build();
    initCheck_.done();
}

// Title and message over the buttons: two buttons side by side (the cancel button left), otherwise one
// under the other with the cancel button last. The alert stays inside the screen whatever the texts
// hold: a text too long for it scrolls above the buttons, which always show.
void AlertView::build() {
    setBackgroundColor(Color::fromWhite(0.97f));
    layer().setCornerRadius(7);
    setClipsToBounds(true);
    auto texts = make<ScrollView>(Rect{0, 0, kWidth, 0});
    addSubview(texts);
    float textWidth = kWidth - 2 * kMargin;
    float y = 20;
    auto addLabel = [&](const std::string& text, std::shared_ptr<const Font> font) {
        if (text.empty()) return;
        float height = textHeight(text, *font, textWidth);
        auto label = make<Label>(Rect{kMargin, y, textWidth, height});
        label->setText(text);
        label->setFont(std::move(font));
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        texts->addSubview(label);
        y += height + 6;
    };
    addLabel(title_, Font::boldSystemFontOfSize(17));
    addLabel(message_, Font::systemFontOfSize(15));
    y += 14;

    int count = numberOfButtons();
    // Two buttons share one row of 44; three take 132.
    const float buttonsHeight = float(count == 2 ? 1 : count) * kButtonHeight;
    Rect screen = Screen::mainScreen().bounds();
    // On a screen 568 high with three buttons, 568 - 40 - 132 leaves 396 for the texts. Texts 500
    // high then scroll in a frame of 396, and the alert is 528 high with 20 free above and below.
    const float roomForTexts = std::max(0.0f, screen.height() - 2 * kScreenMargin - buttonsHeight);
    // The content size needs the full height, so it is set before y is cut down to the room there
    // is.
    texts->setContentSize({kWidth, y});
    y = std::min(y, roomForTexts);
    texts->setFrame({0, 0, kWidth, y});

    auto addButton = [&](int index, Rect frame) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(buttonTitles_[std::size_t(index)], ControlStateNormal);
        button->setTitleColor(Color::fromRGB(0, 122, 255), ControlStateNormal);
        button->titleLabel()->setFont(index == cancelButtonIndex() ? Font::boldSystemFontOfSize(17)
                                                                   : Font::systemFontOfSize(17));
        button->setTag(index);
        button->addTarget(
            self<AlertView>(), [this, index](Control&) { tapButtonAtIndex(index); },
            ControlEventTouchUpInside);
        addSubview(button);
    };
    if (count == 2) {
        addButton(0, {0, y, kWidth / 2, kButtonHeight});
        addButton(1, {kWidth / 2, y, kWidth / 2, kButtonHeight});
        y += kButtonHeight;
    } else {
        for (int i = hasCancel_ ? 1 : 0; i < count; ++i, y += kButtonHeight)
            addButton(i, {0, y, kWidth, kButtonHeight});
        if (hasCancel_) {
            addButton(0, {0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    setFrame({std::round((screen.width() - kWidth) / 2), std::round((screen.height() - y) / 2), kWidth, y});
}

void AlertView::show() {
    completion_ = nullptr;
    enqueue();
}

void AlertView::showWithCompletion(Completion completion) {
    completion_ = std::move(completion);
    enqueue();
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[std::size_t(index)];
}

void AlertView::enqueue() {
    // An alert already showing or waiting is not added again, so it holds at most one place in the
    // queue.
    if (visible_ || queued_) return;
    Alerts& a = alerts();
    if (!a.showing) {
        present();
        return;
    }
    queued_ = true;
    a.waiting.push_back(self<AlertView>());
}

void AlertView::present() {
    auto window = alertWindow();
    alerts().showing = self<AlertView>();
    visible_ = true;
    window->addSubview(self<AlertView>());
    window->setHidden(false);
}

void AlertView::close() {
    if (!visible_) return;
    // The superview and alerts().showing may hold the last references; without this one the alert
    // could be destroyed in the middle of close.
    auto keep = self<AlertView>();
    visible_ = false;
    removeFromSuperview();
    Alerts& a = alerts();
    a.showing.reset();
    if (a.waiting.empty()) {
        if (a.window) a.window->setHidden(true);
        return;
    }
    auto next = a.waiting.front();
    a.waiting.pop_front();
    // The window stays up between the two alerts. next has left the queue but keeps queued_ set
    // until it is presented, so a show() in between cannot queue it twice; the lambda's reference
    // keeps it alive.
    RunLoop::main().performAfter(0, next, [next] {
        // Another alert took the screen meanwhile: this one waits first in line.
        if (alerts().showing) {
            alerts().waiting.push_front(next);
            return;
        }
        next->queued_ = false;
        next->present();
    });
}

bool AlertView::accessibilityPerformEscape() {
    if (cancelButtonIndex() >= 0) tapButtonAtIndex(cancelButtonIndex());
    return true;
}

void AlertView::tapButtonAtIndex(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    auto keep = self<AlertView>();
    if (completion_) {
        // The callback runs before close, so an alert shown from inside it finds this one still
        // showing and joins the queue.
        auto completion = std::move(completion_);
        // With a cancel button, tapping it gives (true, 0) and the next button (false, 1). Without
        // one cancelButtonIndex is -1, so button 0 gives (false, 0).
        completion(index == cancelButtonIndex(), index);
    } else if (auto delegate = delegate_.lock()) {
        delegate->clickedButtonAtIndex(*this, index);
    }
    close();
}

void AlertView::tapBackground() {
    // An alert that reports to a delegate ignores taps beside it and stays open.
    if (!visible_ || !completion_) return;
    auto keep = self<AlertView>();
    auto completion = std::move(completion_);
    // The index is -1 when the alert has no cancel button, so a completion must check cancelled
    // before using it.
    completion(true, cancelButtonIndex());
    close();
}

std::shared_ptr<AlertView> AlertView::showingAlert() {
    return alerts().showing;
}

}  // namespace kit
