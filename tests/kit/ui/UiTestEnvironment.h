#pragma once

#include "kit/base/Make.h"
#include "kit/testing/Environment.h"
#include "kit/ui/Application.h"
#include "kit/ui/TouchSynthesizer.h"
#include "kit/ui/Window.h"

#include <memory>

namespace kit::testing {

// A test environment with a visible key window on the screen and a finger that moves on virtual time.
class UiTestEnvironment : public Environment {
  protected:
    UiTestEnvironment() : touches([this](double seconds) { advance(seconds); }) {
        Application::reset();
        window = make<Window>();
        window->makeKeyAndVisible();
    }
    ~UiTestEnvironment() override { Application::reset(); }

    std::shared_ptr<Window> window;
    TouchSynthesizer touches;
};

}  // namespace kit::testing
