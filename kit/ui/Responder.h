#pragma once

#include "kit/base/Make.h"

#include <memory>
#include <vector>

namespace kit {

class Touch;
using Touches = std::vector<std::shared_ptr<Touch>>;

// Something that takes part in touch handling: views, view controllers. A responder that does not
// handle a touch passes it on to its next responder. Made with kit::make, which calls init().
class Responder : public std::enable_shared_from_this<Responder>, public Made {
  public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    // Each default passes the touches on to the next responder.
    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);

    // The escape action (the desktop's Escape key): go back from here as the control drawn for it would
    // (a back button, an alert's cancel button). True when this responder did; false passes it up the
    // responder chain.
    virtual bool accessibilityPerformEscape() { return false; }

    // This object as a T (a subclass or an interface it adopts, e.g. a delegate protocol); null when it
    // is not one. Works from init() on.
    template <class T>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> self() const {
        return std::dynamic_pointer_cast<const T>(shared_from_this());
    }
};

}  // namespace kit
