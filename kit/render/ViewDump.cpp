/*
 * Builds a tree of values describing the application and its windows, with each view's node
 * holding those of its subviews. dumpScreen starts nodeOf at a window's origin, and nodeOf passes
 * screen positions down as it recurses while putContent adds what depends on the kind of view.
 * Geometry, opacity, background colour and scrolling come from the presentation values rather than
 * the plain ones. Hidden views are written too, with a flag.
 */
#include "kit/render/ViewDump.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

#include <cmath>

namespace kit {
namespace {

// Thousandths are plenty and keep float noise (0.800000011920929) out of the file.
double rounded(float value) {
    return std::round(double(value) * 1000) / 1000;
}

Value colorOf(Color c) {
    // Channels are scaled to 255 but not made whole, and alpha keeps its own scale: a channel of
    // 0.5 gives 127.5, an alpha of 0.5 stays 0.5.
    return Value::array({rounded(c.r * 255), rounded(c.g * 255), rounded(c.b * 255), rounded(c.a)});
}

void putImage(Value& node, const char* key, const std::shared_ptr<const Image>& image) {
    // Without a picture the key is left out altogether; with one, its origin stands for it.
    if (image) node[key] = image->origin();
}

void putCounts(Value& node, const std::optional<std::vector<int>>& counts) {
    // The key is written even without counts, holding an empty Value, which keeps that case apart
    // from a list with no entries.
    node["itemCounts"] = counts ? Value(*counts) : Value();
}

void putScrolling(Value& node, const ScrollView& scroll) {
    // Scrolling moves the origin of the bounds, so that origin is the content offset.
    Point offset = scroll.presentationBounds().origin;
    Size size = scroll.contentSize();
    EdgeInsets inset = scroll.presentationContentInset();
    node["contentOffset"] = Value::array({rounded(offset.x), rounded(offset.y)});
    node["contentSize"] = Value::array({rounded(size.width), rounded(size.height)});
    node["contentInset"] =
        Value::array({rounded(inset.top), rounded(inset.left), rounded(inset.bottom), rounded(inset.right)});
    if (const auto* grid = dynamic_cast<const CollectionView*>(&scroll))
        putCounts(node, grid->countsAtLastReload());
    if (const auto* table = dynamic_cast<const TableView*>(&scroll))
        putCounts(node, table->countsAtLastReload());
}

// What the view of its kind shows or holds.
void putContent(Value& node, const View& view) {
    // The window, control and scroll tests stand apart, so their keys add up with those of the
    // chain below. In that chain the first kind that matches wins, so a class derived from an
    // earlier one must be tested before it.
    if (const auto* window = dynamic_cast<const Window*>(&view))
        node["level"] = rounded(window->windowLevel());
    if (const auto* control = dynamic_cast<const Control*>(&view)) {
        node["enabled"] = control->isEnabled();
        node["selected"] = control->isSelected();
    }
    if (const auto* scroll = dynamic_cast<const ScrollView*>(&view)) putScrolling(node, *scroll);
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        node["text"] = label->text();
        node["textColor"] = colorOf(label->textColor());
    } else if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        putImage(node, "image", imageView->currentImage());
    } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
        node["text"] = button->currentTitle();
        putImage(node, "image", button->currentImage());
        putImage(node, "backgroundImage", button->currentBackgroundImage());
    } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
        node["text"] = field->text();
        node["placeholder"] = field->placeholder();
        putImage(node, "image", field->background());
    } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
        node["text"] = textView->text();
    }
}

// origin is the view's top left corner on screen, worked out by the caller; only the size is taken
// from the bounds.
Value nodeOf(const View& view, Point origin) {
    Rect bounds = view.presentationBounds();
    Value node = Value::object();
    node["class"] = view.className();
    node["frame"] = Value::array(
        {rounded(origin.x), rounded(origin.y), rounded(bounds.width()), rounded(bounds.height())});
    node["hidden"] = view.isHidden();
    node["alpha"] = rounded(view.presentationAlpha());
    node["tag"] = view.tag();
    node["backgroundColor"] = colorOf(view.presentationBackgroundColor());
    putContent(node, view);
    Value subviews = Value::array();
    // Subview frames are relative to the bounds, so a scrolled origin is taken off first. A view
    // at y 64 with bounds starting at y 100 puts its content at -36, and a subview at y 120 lands
    // at 84 on screen.
    Point content{origin.x - bounds.x(), origin.y - bounds.y()};
    for (const auto& subview : view.subviews()) {
        Point frame = subview->presentationFrame().origin;
        subviews.push_back(nodeOf(*subview, {content.x + frame.x, content.y + frame.y}));
    }
    node["subviews"] = std::move(subviews);
    return node;
}

const char* stateName(ApplicationState state) {
    switch (state) {
        case ApplicationState::Active:
            return "active";
        case ApplicationState::Inactive:
            return "inactive";
        case ApplicationState::Background:
            return "background";
    }
    // Reached only by a value outside the three named states.
    return "";
}

// The input with the keyboard: its class and where it stands on screen.
Value firstResponder() {
    auto input = Keyboard::shared().firstResponder();
    if (!input) return Value();
    Rect rect = input->convertRectToView(input->bounds(), nullptr);
    // The window's own position is added to get from window to screen: y 10 in a window at y 20
    // gives 30. An input outside any window keeps the converted rectangle.
    if (auto window = input->window()) rect = rect.offsetBy(window->frame().x(), window->frame().y());
    Value node = Value::object();
    node["class"] = input->className();
    node["frame"] =
        Value::array({rounded(rect.x()), rounded(rect.y()), rounded(rect.width()), rounded(rect.height())});
    return node;
}

Value applicationOf(const Application& application) {
    static const std::pair<RemoteNotificationType, const char*> types[] = {
        {RemoteNotificationTypeBadge, "badge"},
        {RemoteNotificationTypeSound, "sound"},
        {RemoteNotificationTypeAlert, "alert"}};
    Value pushTypes = Value::array();
    for (const auto& [type, name] : types)
        if (application.enabledRemoteNotificationTypes() & type) pushTypes.push_back(name);
    Value node = Value::object();
    node["state"] = stateName(application.applicationState());
    node["badge"] = application.applicationIconBadgeNumber();
    node["statusBarHidden"] = application.isStatusBarHidden();
    node["firstResponder"] = firstResponder();
    node["pushTypes"] = std::move(pushTypes);
    return node;
}

}  // namespace

// Windows keep the order in which Window::windows lists them.
Value dumpScreen() {
    Value windows = Value::array();
    for (const auto& window : Window::windows())
        windows.push_back(nodeOf(*window, window->presentationFrame().origin));
    Value dump = Value::object();
    dump["application"] = applicationOf(Application::shared());
    dump["windows"] = std::move(windows);
    return dump;
}

}  // namespace kit
