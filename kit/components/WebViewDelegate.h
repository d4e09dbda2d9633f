#pragma once

#include <optional>

namespace kit {

class HttpRequest;
class WebView;
struct Error;

// What a web view tells its delegate about its loads, on the main thread.
class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;

    // Asked before the view loads a request and before it follows each redirect, with the request it
    // would send. false refuses it: a refused redirect stops the load, which then fails with
    // WebView::FrameLoadInterrupted; a refused load leaves the view as it was. No value: it loads.
    virtual std::optional<bool> shouldStartLoadWithRequest(WebView& /*webView*/,
                                                           const HttpRequest& /*request*/) {
        return {};
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void didFailLoadWithError(WebView& /*webView*/, const Error& /*error*/) {}
};

}  // namespace kit
