/*
 * Keeps a button's titles, colours and pictures in maps keyed by control state and shows the
 * current state's title, title colour and picture in a label and an image view. Setters store a
 * value and state changes arrive through stateDidChange(); both end in refresh(), which copies the
 * looked-up values to the subviews and requests layout. layoutSubviews() then centres picture and
 * title as one group. The subviews exist only once init() has run, and values set earlier are
 * stored and shown by it.
 */
#include "kit/ui/Button.h"

#include "kit/base/Make.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

Button::Button(ButtonType type) : type_(type) {}

void Button::init() {
    imageView_ = make<ImageView>();
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    titleLabel_ = make<Label>();
    titleLabel_->setFont(Font::systemFontOfSize(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
    addSubview(imageView_);
    addSubview(titleLabel_);
    refresh();
    initCheck_.done();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) {
    return make<Button>(type);
}

// A state without its own value shows the selected state's (for a highlighted selected button), else
// the normal state's.
template <class V>
const V* Button::lookUp(const std::map<unsigned, V>& values, unsigned state) {
    // Highlighted and selected together try that exact pair, then selected alone, then normal. An
    // entry counts as found even when it holds an empty title or a null picture, so storing one
    // blanks that state instead of falling back.
    for (unsigned candidate : {state, state & ControlStateSelected, unsigned(ControlStateNormal)}) {
        auto it = values.find(candidate);
        if (it != values.end()) return &it->second;
    }
    return nullptr;
}

void Button::setTitle(std::string title, unsigned state) {
    titles_[state] = std::move(title);
    refresh();
}

std::string Button::titleForState(unsigned state) const {
    const auto* title = lookUp(titles_, state);
    return title ? *title : std::string();
}

void Button::setTitleColor(Color color, unsigned state) {
    titleColors_[state] = color;
    refresh();
}

Color Button::titleColorForState(unsigned state) const {
    const auto* color = lookUp(titleColors_, state);
    return color ? *color : Color::white();
}

void Button::setTitleShadowColor(Color color, unsigned state) {
    titleShadowColors_[state] = color;
    refresh();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const {
    const auto* color = lookUp(titleShadowColors_, state);
    return color ? std::optional<Color>(*color) : std::nullopt;
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
    images_[state] = std::move(image);
    refresh();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const {
    const auto* image = lookUp(images_, state);
    return image ? *image : nullptr;
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    refresh();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const {
    const auto* image = lookUp(backgroundImages_, state);
    return image ? *image : nullptr;
}

void Button::stateDidChange() {
    refresh();
}

void Button::refresh() {
    // Setters may run before init() has built the subviews. The image view is made before the
    // label, so this one test covers both.
    if (!titleLabel_) return;
    std::string title = currentTitle();
    titleLabel_->setHidden(title.empty());
    titleLabel_->setText(std::move(title));
    titleLabel_->setTextColor(currentTitleColor());
    auto image = currentImage();
    // Must come before the move below, which leaves the local pointer empty.
    imageView_->setHidden(!image);
    imageView_->setImage(std::move(image));
    setNeedsLayout();
}

// The picture takes its room first and the title gets what is left of the width. In a 100 x 40
// button an 80 x 80 picture scales by min(1, 1.25, 0.5) to 40 x 40; a title 30 wide then makes x =
// (100 - 40 - 30) / 2 = 15 and starts at 55.
void Button::layoutSubviews() {
    Size box = bounds().size;
    Size imageSize;
    if (auto image = imageView_->image()) {
        imageSize = image->size();
        // A picture larger than the button shrinks to fit, keeping its proportions.
        float scale = std::min({1.0f, imageSize.width > 0 ? box.width / imageSize.width : 1.0f,
                                imageSize.height > 0 ? box.height / imageSize.height : 1.0f});
        imageSize = {imageSize.width * scale, imageSize.height * scale};
    }
    Size titleSize;
    if (!titleLabel_->text().empty()) {
        titleSize = titleLabel_->font()->sizeOfText(titleLabel_->text());
        titleSize = {std::min(titleSize.width, std::max(0.0f, box.width - imageSize.width)),
                     std::min(titleSize.height, box.height)};
    }
    float x = (box.width - imageSize.width - titleSize.width) / 2;
    imageView_->setFrame({x, (box.height - imageSize.height) / 2, imageSize.width, imageSize.height});
    titleLabel_->setFrame(
        {x + imageSize.width, (box.height - titleSize.height) / 2, titleSize.width, titleSize.height});
}

}  // namespace kit
