/*
 * Fetches a page over HTTP and shows its plain text in a label, with a delegate that may refuse
 * requests and hears how loads go. A request passes mayLoad, then begin, which starts a PageLoad;
 * its redirects come back through redirect and its end through finish. Each load carries the value
 * load_ had when it began, and cancelLoad raises the counter, so late callbacks are dropped. The
 * callbacks hold the view weakly, so a load under way does not keep it alive.
 */
#include "kit/components/WebView.h"

#include "kit/base/Error.h"
#include "kit/base/Make.h"
#include "kit/components/WebViewDelegate.h"
#include "kit/components/WebViewText.h"
#include "kit/net/HttpOperation.h"
#include "kit/runtime/RunLoop.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"

#include <functional>
#include <utility>

namespace kit {
namespace {

// A page larger than this is refused rather than held in memory.
constexpr std::size_t kMaxPageBytes = 4 << 20;
constexpr float kTextMargin = 8;

// Loads a page: every answer of the server, whatever its status, is a page.
class PageLoad : public HttpOperation {
  public:
    using Done = std::function<void(const std::optional<Error>& error, std::string body)>;

    PageLoad(HttpRequest request, Done done) : HttpOperation(std::move(request)), done_(std::move(done)) {}

  protected:
    std::optional<Error> appendBody(std::string_view bytes) override {
        // The size is checked before the bytes are added, so the body held never exceeds the
        // limit; a page of exactly 4,194,304 bytes still passes.
        if (body().size() + bytes.size() > kMaxPageBytes)
            return Error{ErrorCode::kAnswerTooLarge, "the page is too large"};
        return HttpOperation::appendBody(bytes);
    }

    std::function<void()> conclude(const std::optional<HttpResponse>& response,
                                   const std::optional<Error>& error) override {
        std::optional<Error> failure = error;
        // An end with neither an error nor a response must not pass for an empty page, so it
        // becomes a failure.
        if (!failure && !response) failure = Error{ErrorCode::kBadServerResponse, "no answer"};
        return
            [done = done_, failure, body = std::move(body())]() mutable { done(failure, std::move(body)); };
    }

  private:
    Done done_;
};

}  // namespace

WebView::WebView() = default;

WebView::WebView(Rect frame) : View(frame) {}

WebView::~WebView() {
    if (operation_) operation_->cancel();
}

void WebView::init() {
    View::init();
    setBackgroundColor(Color::white());
    Rect area = bounds();
    // The margin comes off both sides, so a view 320 wide gives a label of 304. Views narrower
    // than 16 get a width of 0, not a negative one.
    label_ = make<Label>(Rect{kTextMargin, kTextMargin, std::max(0.0f, area.width() - 2 * kTextMargin),
                              std::max(0.0f, area.height() - 2 * kTextMargin)});
    label_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    label_->setFont(Font::systemFontOfSize(14));
    label_->setBackgroundColor(Color::clear());
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(LineBreakMode::WordWrap);
    addSubview(label_);
}

const std::string& WebView::pageText() const {
    return label_->text();
}

void WebView::loadRequest(HttpRequest request) {
    // The delegate is asked before anything is cancelled, so a refusal leaves a running load and
    // its request untouched.
    if (mayLoad(request)) begin(std::move(request));
}

void WebView::reload() {
    if (request_) loadRequest(*request_);
}

bool WebView::mayLoad(const HttpRequest& request) {
    auto delegate = this->delegate();
    // Only an explicit false refuses; no delegate, or a delegate that gives no value, lets the
    // load go on.
    return !delegate || delegate->shouldStartLoadWithRequest(*this, request).value_or(true);
}

void WebView::begin(HttpRequest request) {
    cancelLoad();
    // Read after cancelLoad has raised the counter, so this number belongs to the new load alone.
    unsigned load = load_;
    auto weak = std::weak_ptr<WebView>(self<WebView>());
    request.setRedirectHandler(
        [weak, load](const HttpRequest& next, const HttpResponse&) -> std::optional<HttpRequest> {
            auto self = weak.lock();
            return self ? self->redirect(load, next) : std::nullopt;
        });
    request_ = request;
    loading_ = true;
    operation_ = std::make_shared<PageLoad>(
        std::move(request), [weak, load](const std::optional<Error>& error, std::string body) {
            if (auto self = weak.lock()) self->finish(load, error, std::move(body));
        });
    // The delegate hears of the start on a later turn of the run loop. If the load has been
    // replaced or stopped by then, the number no longer matches and nothing is reported.
    RunLoop::main().post([weak, load] {
        auto self = weak.lock();
        if (!self || self->load_ != load) return;
        if (auto delegate = self->delegate()) delegate->webViewDidStartLoad(*self);
    });
    operation_->start();
}

// Stops the load under way, if any, without a report.
void WebView::cancelLoad() {
    ++load_;
    loading_ = false;
    if (auto operation = std::exchange(operation_, nullptr)) operation->cancel();
}

std::optional<HttpRequest> WebView::redirect(unsigned load, const HttpRequest& next) {
    if (load != load_) return std::nullopt;
    if (!mayLoad(next)) {
        // Cancelling comes before the report, so the delegate finds isLoading false and the
        // dropped transfer can no longer reach finish. request_ keeps the last request that was
        // allowed.
        cancelLoad();
        fail(Error{FrameLoadInterrupted, "Frame load interrupted"});
        return std::nullopt;
    }
    request_ = next;
    return next;
}

void WebView::finish(unsigned load, const std::optional<Error>& error, std::string body) {
    if (load != load_) return;
    // The load's state is cleared before the delegate is called, so a delegate that starts a new
    // load from its callback does not have that load's state overwritten.
    operation_.reset();
    loading_ = false;
    if (error) {
        fail(*error);
        return;
    }
    // The text is set before the report, so the delegate can read the new page through pageText.
    // After a failure the label keeps the earlier text.
    label_->setText(plainTextOfPage(body));
    if (auto delegate = this->delegate()) delegate->webViewDidFinishLoad(*this);
}

void WebView::fail(const Error& error) {
    if (auto delegate = this->delegate()) delegate->didFailLoadWithError(*this, error);
}

}  // namespace kit
