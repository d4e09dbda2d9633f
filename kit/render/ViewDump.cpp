#include "kit/render/ViewDump.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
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

void putImage(Value& node, const char* key, const std::shared_ptr<const Image>& image) {
    if (image) node[key] = image->origin();
}

Value nodeOf(const View& view, Point origin) {
    Rect bounds = view.presentationBounds();
    Value node = Value::object();
    node["class"] = view.className();
    node["frame"] = Value::array(
        {rounded(origin.x), rounded(origin.y), rounded(bounds.width()), rounded(bounds.height())});
    node["hidden"] = view.isHidden();
    node["alpha"] = rounded(view.presentationAlpha());
    if (const auto* window = dynamic_cast<const Window*>(&view))
        node["level"] = rounded(window->windowLevel());
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        node["text"] = label->text();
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
    Value subviews = Value::array();
    Point content{origin.x - bounds.x(), origin.y - bounds.y()};
    for (const auto& subview : view.subviews()) {
        Point frame = subview->presentationFrame().origin;
        subviews.push_back(nodeOf(*subview, {content.x + frame.x, content.y + frame.y}));
    }
    node["subviews"] = std::move(subviews);
    return node;
}

}  // namespace

Value dumpScreen() {
    Value windows = Value::array();
    for (const auto& window : Window::windows())
        windows.push_back(nodeOf(*window, window->presentationFrame().origin));
    Value dump = Value::object();
    dump["windows"] = std::move(windows);
    return dump;
}

}  // namespace kit
