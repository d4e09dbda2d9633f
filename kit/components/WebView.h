#pragma once

#include "kit/net/HttpRequest.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

class HttpOperation;
class Label;
class WebViewDelegate;
struct Error;

// Shows a web page's text plainly. It loads through the kit's HTTP client (the shared transport and
// cookie store), asks its delegate before the load and before each redirect it would follow, and tells
// it when a load starts (on the turn after loadRequest), finishes or fails. Any answer of the server
// counts as a page; a transfer that fails is a failure with the transfer's error code. Main thread only.
class WebView : public View {
  public:
    // The code of the failure of a load whose redirect the delegate refused.
    static constexpr int FrameLoadInterrupted = 102;

    WebView();
    explicit WebView(Rect frame);
    ~WebView() override;
    void init() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Loads request, unless the delegate refuses it; a load under way is dropped without a report.
    void loadRequest(HttpRequest request);
    // Loads the current request again.
    void reload();
    bool isLoading() const { return loading_; }
    // The request of the page shown or loading, as the redirects followed so far have changed it.
    const std::optional<HttpRequest>& request() const { return request_; }
    // The text of the page last loaded.
    const std::string& pageText() const;
    const std::shared_ptr<Label>& textLabel() const { return label_; }

  private:
    bool mayLoad(const HttpRequest& request);
    void begin(HttpRequest request);
    void cancelLoad();
    std::optional<HttpRequest> redirect(unsigned load, const HttpRequest& next);
    void finish(unsigned load, const std::optional<Error>& error, std::string body);
    void fail(const Error& error);

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<Label> label_;
    std::optional<HttpRequest> request_;
    std::shared_ptr<HttpOperation> operation_;
    // Counts loads, so that what arrives for a load that has been replaced or stopped is dropped.
    unsigned load_ = 0;
    bool loading_ = false;
};

}  // namespace kit
