/*
 * Passes each touch phase unchanged up the responder chain until an override keeps it; at the end
 * of the chain, where there is no next responder, it is dropped.
 */
#include "kit/ui/Responder.h"

namespace kit {

void Responder::touchesBegan(const Touches& touches) {
    if (auto next = nextResponder()) next->touchesBegan(touches);
}

void Responder::touchesMoved(const Touches& touches) {
    if (auto next = nextResponder()) next->touchesMoved(touches);
}

void Responder::touchesEnded(const Touches& touches) {
    if (auto next = nextResponder()) next->touchesEnded(touches);
}

void Responder::touchesCancelled(const Touches& touches) {
    if (auto next = nextResponder()) next->touchesCancelled(touches);
}

}  // namespace kit
