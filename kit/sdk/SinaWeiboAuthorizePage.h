#pragma once

#include "kit/net/HttpRequest.h"

#include <functional>
#include <memory>

namespace kit {

// What the sign-in page tells the client that opened it.
class SinaWeiboAuthorizePageDelegate {
  public:
    virtual ~SinaWeiboAuthorizePageDelegate() = default;

    // Asked before the page's web view loads a request or follows a redirect; false stops it.
    // The client takes the answer of the sign-in from the redirect to its registered address.
    virtual bool authorizePageShouldLoad(const HttpRequest& request) = 0;
    // The user left the page.
    virtual void authorizePageDidCancel() = 0;
};

// The in-app sign-in page. The program provides it, in its own look, through a factory, since
// the kit knows nothing of the program's screens.
class SinaWeiboAuthorizePage {
  public:
    virtual ~SinaWeiboAuthorizePage() = default;

    // Puts the page over the window and loads request (the service's sign-in address).
    virtual void show(HttpRequest request) = 0;
    // Takes the page away again.
    virtual void hide() = 0;

    using Factory =
        std::function<std::shared_ptr<SinaWeiboAuthorizePage>(std::weak_ptr<SinaWeiboAuthorizePageDelegate>)>;
};

}  // namespace kit
