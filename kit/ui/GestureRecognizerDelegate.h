#pragma once

#include <optional>

namespace kit {

class GestureRecognizer;
class Touch;

// What a gesture recogniser asks its delegate; no value means "does not answer" (the recogniser then
// takes the touch, and does not recognise together with another one).
class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;

    virtual std::optional<bool> shouldReceiveTouch(GestureRecognizer& /*recognizer*/, Touch& /*touch*/) {
        return {};
    }
    virtual std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(
        GestureRecognizer& /*recognizer*/, GestureRecognizer& /*other*/) {
        return {};
    }
};

}  // namespace kit
