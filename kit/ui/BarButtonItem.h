#pragma once

#include "kit/base/Value.h"
#include "kit/ui/BarStyle.h"
#include "kit/ui/TargetAction.h"

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace kit {

class Image;

enum class BarButtonItemStyle { Plain, Bordered, Done };

// A button of a navigation bar: a title and an action.
class BarButtonItem {
  public:
    using Action = TargetAction<BarButtonItem>::Action;

    BarButtonItem(std::string title, BarButtonItemStyle style);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    BarButtonItemStyle style() const { return style_; }

    // The action runs while target lives; an empty target means none (always runs).
    void setAction(std::weak_ptr<void> target, Action action);
    // target->method(sender) or target->method().
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    void setAction(const std::shared_ptr<T>& target, M method) {
        action_ = TargetAction<BarButtonItem>::of(target, method);
    }
    // What a tap on the item does.
    void activate();

    // Pictures and title attributes per control state and bar metrics; an empty picture or value
    // clears them.
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state, BarMetrics metrics);
    std::shared_ptr<const Image> backgroundImage(unsigned state, BarMetrics metrics) const;
    void setTitleTextAttributes(Value attributes, unsigned state);
    Value titleTextAttributes(unsigned state) const;

  private:
    std::string title_;
    BarButtonItemStyle style_;
    TargetAction<BarButtonItem> action_;
    std::map<std::pair<unsigned, BarMetrics>, std::shared_ptr<const Image>> backgroundImages_;
    std::map<unsigned, Value> titleAttributes_;
};

}  // namespace kit
