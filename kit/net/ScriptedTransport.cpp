/*
 * Stands in for the network by storing each started request as an exchange that waits for
 * respond(), fail(), a cancel or its time-out. Whichever ends it first moves the state out of
 * Pending under mutex_ and takes the handlers away, so complete runs at most once and later
 * outcomes are ignored. Handlers are called with mutex_ released, because they may start, cancel
 * or inspect requests on the same transport and the mutex is not recursive.
 */
#include "kit/net/ScriptedTransport.h"

#include <algorithm>

#include "kit/runtime/RunLoop.h"

namespace kit {

// Shared by the transport's list and the task's cancel closure. state and handlers change under
// mutex_; request stays as it was at the start, so it is read without the lock.
struct ScriptedTransport::Exchange {
    TransportRequest request;
    TransportHandlers handlers;
    State state = State::Pending;
};

namespace {

class ScriptedTask : public TransportTask {
  public:
    ScriptedTask(std::weak_ptr<ScriptedTransport> transport, std::function<void()> cancel)
        : transport_(std::move(transport)), cancel_(std::move(cancel)) {}
    void cancel() override {
        if (transport_.lock()) cancel_();
    }

  private:
    std::weak_ptr<ScriptedTransport> transport_;
    std::function<void()> cancel_;
};

}  // namespace

std::shared_ptr<TransportTask> ScriptedTransport::start(TransportRequest request,
                                                        TransportHandlers handlers) {
    auto exchange = std::make_shared<Exchange>(Exchange{std::move(request), std::move(handlers)});
    double timeout = exchange->request.timeout;
    {
        std::lock_guard lock(mutex_);
        exchanges_.push_back(exchange);
    }
    std::weak_ptr<ScriptedTransport> weakSelf = shared_from_this();
    std::weak_ptr<Exchange> weakExchange = exchange;
    auto scheduleTimeOut = [weakSelf, weakExchange, timeout] {
        // The timer is left in place when the exchange ends; timeOut() then finds it no longer
        // pending. The weak pointers keep the timer from extending the life of the transport or
        // the exchange.
        RunLoop::main().performAfter(timeout, nullptr, [weakSelf, weakExchange] {
            auto self = weakSelf.lock();
            auto exchange = weakExchange.lock();
            if (self && exchange) self->timeOut(exchange);
        });
    };
    if (RunLoop::main().isMainThread()) {
        scheduleTimeOut();
    } else {
        // The timer is set on the main thread, so for a start from another thread the time-out
        // counts from when the loop runs this post.
        RunLoop::main().post(scheduleTimeOut);
    }
    return std::make_shared<ScriptedTask>(weakSelf, [this, exchange] {
        std::lock_guard lock(mutex_);
        if (exchange->state != State::Pending) return;
        // Cancelling is silent: the handlers are dropped without a call to complete.
        exchange->state = State::Cancelled;
        exchange->handlers = {};
    });
}

std::size_t ScriptedTransport::count() const {
    std::lock_guard lock(mutex_);
    return exchanges_.size();
}

std::shared_ptr<ScriptedTransport::Exchange> ScriptedTransport::exchange(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < exchanges_.size() ? exchanges_[index] : nullptr;
}

TransportRequest ScriptedTransport::request(std::size_t index) const {
    auto e = exchange(index);
    return e ? e->request : TransportRequest{};
}

ScriptedTransport::State ScriptedTransport::state(std::size_t index) const {
    auto e = exchange(index);
    // Taken after exchange() has returned, as that call locks the same mutex. An unknown index
    // reads as Failed.
    std::lock_guard lock(mutex_);
    return e ? e->state : State::Failed;
}

std::optional<std::size_t> ScriptedTransport::find(const std::string& url) const {
    std::lock_guard lock(mutex_);
    // The test comes before the decrement, so the unsigned index stops after 0: with three
    // exchanges it visits 2, 1, 0.
    for (std::size_t i = exchanges_.size(); i-- > 0;) {
        if (exchanges_[i]->request.url == url) return i;
    }
    return std::nullopt;
}

std::size_t ScriptedTransport::pendingCount() const {
    std::lock_guard lock(mutex_);
    return std::size_t(
        std::ranges::count_if(exchanges_, [](const auto& e) { return e->state == State::Pending; }));
}

void ScriptedTransport::failPending(const Error& error) {
    for (std::size_t i = 0; i < count(); ++i)
        if (state(i) == State::Pending) fail(i, error);
}

void ScriptedTransport::respond(std::size_t index, int statusCode, HttpHeaders headers, std::string body,
                                std::size_t chunkSize) {
    auto e = exchange(index);
    if (!e) return;
    // Each report is made only while the exchange is still pending, so a cancel from a handler holds.
    auto pending = [&]() -> TransportHandlers {
        std::lock_guard lock(mutex_);
        // Returns a copy, so a handler that cancels clears only the stored ones and not the
        // function being run. An empty complete tells the caller to stop.
        return e->state == State::Pending ? e->handlers : TransportHandlers{};
    };
    auto handlers = pending();
    if (!handlers.complete) return;
    if (handlers.response) handlers.response(statusCode, std::move(headers));
    std::string_view rest = body;
    // For ten bytes, a chunkSize of 4 gives pieces of 4, 4 and 2, and 0 gives one piece of 10.
    std::size_t piece = chunkSize == 0 ? std::max<std::size_t>(rest.size(), 1) : chunkSize;
    while (!rest.empty()) {
        handlers = pending();
        if (!handlers.complete) return;
        if (handlers.data && !handlers.data(rest.substr(0, piece))) {
            // This ends as Failed, not Cancelled, and complete is called with the error, so the
            // receiver hears of its own stop.
            fail(index, Error{ErrorCode::kCancelled, "stopped by the receiver"});
            return;
        }
        rest.remove_prefix(std::min(piece, rest.size()));
    }
    {
        std::lock_guard lock(mutex_);
        if (e->state != State::Pending) return;
        e->state = State::Answered;
        handlers = std::move(e->handlers);
    }
    handlers.complete(std::nullopt);
}

void ScriptedTransport::fail(std::size_t index, Error error) {
    auto e = exchange(index);
    if (!e) return;
    TransportHandlers handlers;
    {
        std::lock_guard lock(mutex_);
        if (e->state != State::Pending) return;
        e->state = State::Failed;
        handlers = std::move(e->handlers);
    }
    if (handlers.complete) handlers.complete(std::move(error));
}

void ScriptedTransport::timeOut(const std::shared_ptr<Exchange>& e) {
    TransportHandlers handlers;
    {
        std::lock_guard lock(mutex_);
        if (e->state != State::Pending) return;
        e->state = State::TimedOut;
        // Moving the handlers out lets go of what they hold when this call returns, though the
        // exchange itself stays in the list.
        handlers = std::move(e->handlers);
    }
    if (handlers.complete) handlers.complete(Error{ErrorCode::kTimedOut, "The request timed out."});
}

}  // namespace kit
