#pragma once

#include "kit/ui/ScrollViewDelegate.h"
#include "kit/ui/TextInput.h"

#include <optional>
#include <string>

namespace kit {

class TextView;

// What a text view asks its delegate besides the scroll view's callbacks.
class TextViewDelegate : public virtual ScrollViewDelegate {
  public:
    // The user is about to replace range (of the text as it is now) with text (empty: a deletion);
    // false refuses the edit, no answer allows it.
    virtual std::optional<bool> shouldChangeTextInRange(TextView& /*textView*/, TextRange /*range*/,
                                                        const std::string& /*replacementText*/) {
        return {};
    }
};

}  // namespace kit
