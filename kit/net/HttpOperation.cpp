/*
 * Carries one request through a chain of transfers, one Hop for each redirect followed, and ends
 * it once. main sends the first Hop; the transport then calls hopResponse, hopData and
 * hopComplete, and hopComplete either ends the operation or passes to redirect, which may send the
 * next Hop. end runs the virtual conclude off the main thread, then posts the returned handler and
 * finish to the main loop. drop replaces end when a transfer is let go unreported. ended_, guarded
 * by mutex_, settles which of a competing cancel, completion or drop wins.
 */
#include "kit/net/HttpOperation.h"

#include <atomic>
#include <mutex>
#include <set>

#include "kit/base/Format.h"
#include "kit/base/Log.h"
#include "kit/net/CookieStore.h"
#include "kit/net/CurlLibrary.h"
#include "kit/runtime/Dispatch.h"
#include "kit/runtime/RunLoop.h"

namespace kit {

namespace {

// The body of a redirecting answer is kept only in case the redirect is refused.
constexpr std::size_t kMaxRedirectBody = 1 << 20;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// location read against base, as an absolute address.
std::optional<std::string> resolve(const std::string& base, const std::string& location) {
    const CurlLibrary* curl = CurlLibrary::get();
    if (!curl) return std::nullopt;
    CURLU* url = curl->curl_url();
    std::optional<std::string> result;
    char* text = nullptr;
    // Setting a URL on a handle that already holds one makes libcurl resolve it as a relative
    // reference: path "/a/b" with location "c" gives "/a/c". CURLU_URLENCODE lets a location with
    // raw spaces through by encoding them.
    if (curl->curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl->curl_url_set(url, CURLUPART_URL, location.c_str(), CURLU_URLENCODE) == CURLUE_OK &&
        curl->curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        result = text;
    }
    // The text belongs to libcurl and has been copied into result by now; it is still null when a
    // step failed, which curl_free accepts.
    curl->curl_free(text);
    curl->curl_url_cleanup(url);
    return result;
}

// Scheme and port count as well as the host, so a redirect from http to https on one host already
// leaves the origin.
bool sameOrigin(const Url& a, const Url& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// Fields that prove who is asking: they go to no other site than the one they were meant for.
bool isCredentialField(const std::string& name) {
    return sameFieldName(name, "Authorization") || sameFieldName(name, "Proxy-Authorization");
}

// The request that follows a redirect: 301, 302 and 303 turn a POST into a GET without body.
HttpRequest redirected(const HttpRequest& from, const std::string& address, int status) {
    HttpRequest next(address);
    next.setTimeoutInterval(from.timeoutInterval());
    next.setRedirectHandler(from.redirectHandler());
    // On 301, 302 and 303 any method but GET and HEAD becomes a GET, so a DELETE answered with 302
    // is followed by a GET. 307 and 308 repeat the method and body unchanged.
    bool keepsBody = status == 307 || status == 308 || from.method() == "GET" || from.method() == "HEAD";
    // An address that does not parse counts as leaving the origin, so credentials are not copied
    // in that case either.
    bool leavesOrigin = !next.url() || !from.url() || !sameOrigin(*from.url(), *next.url());
    next.setMethod(keepsBody ? from.method() : "GET");
    for (const auto& [name, value] : from.headers()) {
        bool bodyField = sameFieldName(name, "Content-Type") || sameFieldName(name, "Content-Length");
        if ((!keepsBody && bodyField) || sameFieldName(name, "Cookie"))
            continue;  // the store adds the new host's own
        if (leavesOrigin && isCredentialField(name)) continue;
        next.setValue(value, name);
    }
    if (keepsBody) next.setBody(from.body());
    return next;
}

// A body (a form with a secret, an upload) goes to no other site than the one it was meant for.
bool resendsBodyElsewhere(const HttpRequest& from, const HttpRequest& next) {
    // Reads both URLs without a check, so redirect must first make sure that next has one.
    return !next.body().empty() && !sameOrigin(*from.url(), *next.url());
}

}  // namespace

// One request on the wire, held by the transfer's handlers. When the transport lets them go without
// reporting the end (it was shut down), the operation is dropped with it.
struct HttpOperation::Hop {
    Hop(std::weak_ptr<HttpOperation> operation, HttpRequest request, int redirects)
        : operation(std::move(operation)), request(std::move(request)), redirects(redirects) {}
    // The three transport handlers share the Hop, so it dies when the last of them is released. If
    // hopComplete has not run by then, no outcome will come and the operation must be ended here,
    // or it would never finish.
    ~Hop() {
        if (ended) return;
        if (auto o = operation.lock()) o->drop();
    }

    std::weak_ptr<HttpOperation> operation;
    HttpRequest request;
    int redirects;
    std::optional<HttpResponse> response;
    // Set for a redirect that names a Location; it keeps the body away from beginBody and
    // appendBody unless the redirect is refused.
    bool redirecting = false;
    std::string redirectBody;
    // The error from beginBody or appendBody. hopComplete prefers it to the transport's own, which
    // would only say that the transfer was stopped.
    std::optional<Error> stopError;
    std::atomic<bool> ended{false};  // the transport reported the end
};

HttpOperation::HttpOperation(HttpRequest request, std::shared_ptr<Transport> transport)
    : request_(std::move(request)), transport_(std::move(transport)) {}

HttpOperation::~HttpOperation() = default;

void HttpOperation::setCompletion(Success success, Failure failure) {
    std::lock_guard lock(mutex_);
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HttpOperation::setProgress(Progress progress) {
    std::lock_guard lock(mutex_);
    progress_ = std::move(progress);
}

std::optional<HttpResponse> HttpOperation::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

void HttpOperation::main() {
    // A cancel before the start has already ended the operation, and end sees to finish itself.
    if (isEnded()) return;
    if (!request_.url()) {
        end(std::nullopt, Error{ErrorCode::kBadUrl, "unsupported URL: " + request_.address()});
        return;
    }
    sendHop(request_, 0);
}

void HttpOperation::cancel() {
    Operation::cancel();
    // Taken before end, which clears task_. The task is cancelled outside the lock and only if
    // this call was the one that ended the operation; the completion that may follow finds ended_
    // set and changes nothing.
    std::shared_ptr<TransportTask> task;
    {
        std::lock_guard lock(mutex_);
        task = task_;
    }
    if (end(std::nullopt, Error{ErrorCode::kCancelled, "cancelled"}) && task) task->cancel();
}

bool HttpOperation::isEnded() {
    std::lock_guard lock(mutex_);
    return ended_;
}

void HttpOperation::sendHop(HttpRequest request, int redirects) {
    auto hop = std::make_shared<Hop>(weak_from_this(), std::move(request), redirects);
    const HttpRequest& r = hop->request;
    // Without the query, which may carry credentials.
    if (logLevel() >= LogLevel::Info)
        logInfo(r.method() + " " + r.url()->scheme() + "://" + r.url()->host() + ":" +
                std::to_string(r.url()->port()) + r.url()->path());
    TransportRequest wire{r.address(), r.method(), r.headers(), r.body(), r.timeoutInterval()};
    wire.headers.emplace_back("Cache-Control", "no-cache");
    wire.headers.emplace_back("Pragma", "no-cache");
    // A Cookie field set on the request itself wins over the store. redirected leaves that field
    // out, so later hops get here with the store's cookies for their own URL.
    if (!r.value("Cookie")) {
        auto cookies = CookieStore::shared().cookieHeader(*r.url());
        if (!cookies.empty()) wire.headers.emplace_back("Cookie", cookies);
    }
    auto self = shared_from_this();
    // Each handler holds the operation as well as the Hop, which keeps both alive while the
    // transport holds the transfer.
    TransportHandlers handlers{
        [self, hop](int status, HttpHeaders headers) { self->hopResponse(hop, status, std::move(headers)); },
        [self, hop](std::string_view bytes) { return self->hopData(hop, bytes); },
        [self, hop](std::optional<Error> error) { self->hopComplete(hop, std::move(error)); }};
    // Called without mutex_, since the handlers take it too. A cancel during the call could not
    // see the new task, so ended_ is checked again afterwards and the task is cancelled here if
    // the operation is already over.
    auto task = transport_->start(std::move(wire), std::move(handlers));
    {
        std::lock_guard lock(mutex_);
        if (!ended_) {
            task_ = task;
            return;
        }
    }
    task->cancel();
}

void HttpOperation::hopResponse(const std::shared_ptr<Hop>& hop, int statusCode, HttpHeaders headers) {
    if (isEnded()) return;
    // Done before the redirect check, so cookies set by a redirecting answer are in the store when
    // the next hop asks for them.
    CookieStore::shared().setCookies(*hop->request.url(), headers);
    hop->response.emplace(hop->request.address(), statusCode, std::move(headers));
    // A redirect status without a Location is treated as a final answer: its body goes to the
    // hooks, and conclude then reports it as a failure because it is not a 2xx.
    if (isRedirect(statusCode) && hop->response->value("Location")) {
        hop->redirecting = true;
        return;
    }
    hop->stopError = beginBody(*hop->response);
}

bool HttpOperation::hopData(const std::shared_ptr<Hop>& hop, std::string_view bytes) {
    // Returning false asks the transport to stop the transfer.
    if (hop->stopError || isEnded()) return false;
    if (hop->redirecting) {
        // A piece that would take the kept body past 1048576 bytes is left out, but the transfer
        // goes on, since the redirect may still be followed.
        if (hop->redirectBody.size() + bytes.size() <= kMaxRedirectBody) hop->redirectBody.append(bytes);
        return true;
    }
    hop->stopError = appendBody(bytes);
    if (hop->stopError) return false;
    Progress progress;
    std::int64_t received;
    {
        std::lock_guard lock(mutex_);
        received_ += std::int64_t(bytes.size());
        received = received_;
        progress = progress_;
    }
    // Called after the lock is released, so the handler may itself call cancel or response, which
    // take mutex_. Bodies of redirecting answers are not counted.
    if (progress) progress(received, hop->response->expectedContentLength().value_or(-1));
    return true;
}

void HttpOperation::hopComplete(const std::shared_ptr<Hop>& hop, std::optional<Error> error) {
    // Set first, so that releasing the Hop later does not drop an operation whose end was
    // reported, or whose next hop is already under way.
    hop->ended = true;
    if (hop->stopError) error = hop->stopError;
    // An answer of any status proves the server reachable, even if the transfer broke off
    // afterwards.
    if (hop->request.url()) noteReachable(*hop->request.url(), hop->response ? std::nullopt : error);
    if (!error && !hop->response) error = Error{ErrorCode::kBadServerResponse, "no answer"};
    if (error) {
        end(hop->response, error);
    } else if (hop->redirecting) {
        redirect(hop);
    } else {
        end(hop->response, std::nullopt);
    }
}

// A server that cannot be reached is said once, by its origin only (the path and query may carry
// credentials), until it answers again.
void HttpOperation::noteReachable(const Url& url, const std::optional<Error>& failure) {
    // Never destroyed: transfers may still end while static objects die.
    static auto* mutex = new std::mutex;
    static auto* unreachable = new std::set<std::string>;
    // A cancelled transfer tells nothing about the server, so the set stays as it is.
    if (failure && failure->code == ErrorCode::kCancelled) return;
    std::string origin = url.scheme() + "://" + url.host() + ":" + std::to_string(url.port());
    std::lock_guard lock(*mutex);
    if (!failure) {
        // insert reports true only for an origin not yet in the set, so repeated failures log one
        // warning until the erase above makes way for another.
        unreachable->erase(origin);
    } else if (unreachable->insert(origin).second) {
        logWarning("cannot reach " + origin + ": " + failure->description);
    }
}

void HttpOperation::redirect(const std::shared_ptr<Hop>& hop) {
    const HttpResponse& response = *hop->response;
    auto address = resolve(hop->request.address(), *response.value("Location"));
    HttpRequest next = redirected(hop->request, address.value_or(""), response.statusCode());
    if (!next.url()) {
        end(response, Error{ErrorCode::kBadUrl, "redirect to an unsupported URL"});
        return;
    }
    // Applies before the redirect handler is asked, so a handler never sees such a redirect. A
    // POST turned into a GET has lost its body and passes.
    if (resendsBodyElsewhere(hop->request, next)) {
        end(response, Error{ErrorCode::kBadServerResponse,
                            "not followed: the redirect would send the request's body to another site"});
        return;
    }
    // Without a handler redirects are followed at once on this thread, up to kMaxRedirects; with
    // one, the handler decides on the main loop.
    if (!hop->request.redirectHandler()) {
        if (hop->redirects >= HttpRequest::kMaxRedirects) {
            end(response, Error{ErrorCode::kTooManyRedirects, "too many HTTP redirects"});
        } else {
            sendHop(std::move(next), hop->redirects + 1);
        }
        return;
    }
    auto self = shared_from_this();
    RunLoop::main().post([self, hop, next = std::move(next)] {
        // The operation may have been cancelled while this waited in the main loop.
        if (self->isEnded()) return;
        auto answer = hop->request.redirectHandler()(next, *hop->response);
        if (answer) {
            self->sendHop(std::move(*answer), hop->redirects + 1);
            return;
        }
        // Refused: the redirecting answer is the final one.
        hop->stopError = self->beginBody(*hop->response);
        // The body held back so far is now handed over in one piece, as if it had just arrived.
        if (!hop->stopError && !hop->redirectBody.empty())
            hop->stopError = self->appendBody(hop->redirectBody);
        self->end(hop->response, hop->stopError);
    });
}

bool HttpOperation::end(std::optional<HttpResponse> response, std::optional<Error> error) {
    {
        std::lock_guard lock(mutex_);
        // The first caller wins; later ones deliver nothing and learn it from the false.
        if (ended_) return false;
        ended_ = true;
        response_ = response;
        task_.reset();
    }
    // self keeps the operation alive through both steps. finish comes after deliver, so the
    // handler has run by the time the operation counts as finished.
    auto conclude = [self = shared_from_this(), response = std::move(response), error = std::move(error)] {
        auto deliver = self->conclude(response, error);
        RunLoop::main().post([self, deliver = std::move(deliver)] {
            if (deliver) deliver();
            self->finish();
        });
    };
    // Off the main thread: where the transfer ended (a hop to another thread would delay every answer),
    // or on a worker when it ends on the main thread (cancelled, or a redirect refused there).
    if (RunLoop::main().isMainThread()) {
        Dispatch::global().async(std::move(conclude));
    } else {
        conclude();
    }
    return true;
}

void HttpOperation::drop() {
    // Declared outside the locked block so that the handler is destroyed after mutex_ is released;
    // what it holds may call back into the operation as it goes.
    Progress progress;
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        ended_ = true;
        task_.reset();
        progress = std::move(progress_);
    }
    // Nothing is delivered: what conclude hands back goes unrun, with whatever its handlers hold.
    conclude(std::nullopt, Error{ErrorCode::kCancelled, "dropped by the transport"});
    // Called directly rather than through the main loop, because no handler has to run before it.
    finish();
}

std::optional<Error> HttpOperation::beginBody(const HttpResponse&) {
    return std::nullopt;
}

std::optional<Error> HttpOperation::appendBody(std::string_view bytes) {
    body_.append(bytes);
    return std::nullopt;
}

std::function<void()> HttpOperation::conclude(const std::optional<HttpResponse>& response,
                                              const std::optional<Error>& error) {
    Success success;
    Failure failure;
    {
        // Moving both handlers out leaves the operation holding neither. The one not needed is
        // released when conclude returns, the other with the returned function.
        std::lock_guard lock(mutex_);
        success = std::move(success_);
        failure = std::move(failure_);
    }
    // Without an error there is always a response, since hopComplete turns a missing one into an
    // error. body_ is moved only here, after the transfer has ended; a cancel leaves it alone, as
    // the transport's thread may still be appending to it.
    if (!error && response->isSuccess()) {
        return [success = std::move(success), response = *response, body = std::move(body_)] {
            if (success) success(response, body);
        };
    }
    // An answer that came whole but is not a 2xx gets its error here: status 404 gives "Request
    // failed: (404)".
    Error failed =
        error ? *error
              : Error{ErrorCode::kBadServerResponse, format("Request failed: (%i)", response->statusCode())};
    return [failure = std::move(failure), response, failed] {
        if (failure) failure(response, failed);
    };
}

}  // namespace kit
