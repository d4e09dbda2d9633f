/*
 * Stores a bar button's title, action and per-state looks, where an absent map entry means that
 * nothing was set.
 */
#include "kit/ui/BarButtonItem.h"

#include "kit/graphics/Image.h"

namespace kit {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style)
    : title_(std::move(title)), style_(style) {}

void BarButtonItem::setAction(std::weak_ptr<void> target, Action action) {
    action_ = {std::move(target), std::move(action)};
}

void BarButtonItem::activate() {
    // A copy: the action may set another one.
    auto action = action_;
    // Sends the item itself as the sender to the action.
    action.send(*this);
}

// Each picture belongs to one exact pair of state and metrics; the lookup does not fall back to
// another state or metrics.
void BarButtonItem::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state,
                                       BarMetrics metrics) {
    if (image)
        backgroundImages_[{state, metrics}] = std::move(image);
    else
        backgroundImages_.erase({state, metrics});
}

std::shared_ptr<const Image> BarButtonItem::backgroundImage(unsigned state, BarMetrics metrics) const {
    auto it = backgroundImages_.find({state, metrics});
    return it == backgroundImages_.end() ? nullptr : it->second;
}

void BarButtonItem::setTitleTextAttributes(Value attributes, unsigned state) {
    // Null and empty attributes both remove the entry, so reading that state afterwards gives a
    // default Value, not an empty set.
    if (attributes.is_null() || attributes.empty())
        titleAttributes_.erase(state);
    else
        titleAttributes_[state] = std::move(attributes);
}

Value BarButtonItem::titleTextAttributes(unsigned state) const {
    auto it = titleAttributes_.find(state);
    return it == titleAttributes_.end() ? Value() : it->second;
}

}  // namespace kit
