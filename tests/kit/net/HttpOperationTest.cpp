/*
 * Drives HTTP operations against a scripted transport, so no socket is opened and the test decides
 * when and how a request ends. An operation is started, its request shows up in the transport
 * under an index counted from 0, and the test answers that index with respond() or fail().
 * Handlers run on a later turn, so results are checked after drain() or advance() has let queued
 * work run. Where the JSON helper is used, both handlers report into one shared Outcome.
 */
#include <gtest/gtest.h>

#include "kit/base/Log.h"
#include "kit/net/JsonOperation.h"
#include "kit/net/ScriptedTransport.h"
#include "kit/runtime/OperationQueue.h"
#include "kit/testing/Environment.h"

namespace kit {
namespace {

// Success and failure add to the same counter, so calls == 1 together with errorCode tells both
// that exactly one handler ran and which one. An empty errorCode after a call means success.
struct Outcome {
    int calls = 0;
    std::optional<int> errorCode;
    std::optional<Value> json;
};

class HttpOperationTest : public testing::Environment {
  protected:
    // The handlers hold the Outcome by shared_ptr, so it stays valid when a test drops the
    // operation right after start().
    std::shared_ptr<JsonOperation> json(HttpRequest request, const std::shared_ptr<Outcome>& outcome) {
        return std::make_shared<JsonOperation>(
            std::move(request),
            [outcome](const HttpResponse&, const std::optional<Value>& json) {
                ++outcome->calls;
                outcome->json = json;
            },
            [outcome](const std::optional<HttpResponse>&, const Error& error, const std::optional<Value>&) {
                ++outcome->calls;
                outcome->errorCode = error.code;
            },
            transport_);
    }

    // googletest builds a new fixture for each test, so request indices start again from 0.
    std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
};

TEST_F(HttpOperationTest, UnparseableAddressIsNeverSentAndFailsOnTheNextTurn) {
    auto outcome = std::make_shared<Outcome>();
    json(HttpRequest("http://host/with space"), outcome)->start();
    // Still zero after start(): even an immediate failure must not call back into the caller
    // before start() has returned.
    EXPECT_EQ(outcome->calls, 0);
    drain();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->errorCode, ErrorCode::kBadUrl);
    EXPECT_EQ(transport_->count(), 0u);
}

TEST_F(HttpOperationTest, RequestCarriesItsMethodHeadersBodyTimeOutAndNoCacheFields) {
    HttpRequest request("http://example.com/a?b=1");
    request.setMethod("POST");
    request.setValue("x", "X-Test");
    request.setBody("t=1");
    request.setTimeoutInterval(6);
    json(request, std::make_shared<Outcome>())->start();
    // Stops the test here if nothing was sent, as request(0) would have no entry to read.
    ASSERT_EQ(transport_->count(), 1u);
    auto sent = transport_->request(0);
    EXPECT_EQ(sent.url, "http://example.com/a?b=1");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.body, "t=1");
    EXPECT_EQ(sent.timeout, 6);
    // The field was set as "X-Test" and is looked up as "x-test", so the lookup must ignore case.
    EXPECT_EQ(headerValue(sent.headers, "x-test"), "x");
    // The test sets neither of these two fields; they must be added on the way to the transport.
    EXPECT_EQ(headerValue(sent.headers, "Cache-Control"), "no-cache");
    EXPECT_EQ(headerValue(sent.headers, "Pragma"), "no-cache");
    // A request that sets no timeout gets 60.
    EXPECT_EQ(HttpRequest("http://example.com/").timeoutInterval(), 60);
    transport_->fail(0, {ErrorCode::kCancelled, ""});
}

TEST_F(HttpOperationTest, AServerThatCannotBeReachedIsLoggedOnceByItsOriginUntilItAnswers) {
    std::vector<std::string> lines;
    // The sink writes into a local vector by reference, so it must be removed before the test
    // returns.
    setLogSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) lines.emplace_back(line);
    });
    const Error refused{ErrorCode::kCannotConnectToHost, "Could not connect to server"};
    auto send = [&](const std::string& address) {
        json(HttpRequest(address), std::make_shared<Outcome>())->start();
        // The index of the request just started. This relies on start() reaching the transport
        // before it returns.
        return transport_->count() - 1;
    };
    // The path and query, with its token, must stay out of the log line: only scheme, host and
    // port are expected in it.
    transport_->fail(send("http://down.test:8080/a?access_token=SECRET"), refused);
    transport_->fail(send("http://down.test:8080/b"), refused);
    transport_->fail(send("https://other.test/c"), refused);
    // A cancelled transfer says nothing about the server. Four failures therefore give two lines,
    // one for each origin, with port 443 filled in for the https address that names none.
    transport_->fail(send("http://down.test:8080/d"), {ErrorCode::kCancelled, "cancelled"});
    drain();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"cannot reach http://down.test:8080: Could not connect to server",
                                        "cannot reach https://other.test:443: Could not connect to server"}));
    // An answer, even an error status, says the server is back: its next failure is said again.
    transport_->respond(send("http://down.test:8080/e"), 500, {}, "");
    // The 500 before this cleared the origin's state, so this failure adds the third line.
    transport_->fail(send("http://down.test:8080/f"), refused);
    drain();
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "cannot reach http://down.test:8080: Could not connect to server");
    setLogSink(nullptr);
}

TEST_F(HttpOperationTest, TimeOutPassesOnTheManualClock) {
    auto outcome = std::make_shared<Outcome>();
    HttpRequest request("http://example.com/date.php?");
    request.setTimeoutInterval(4);
    json(request, outcome)->start();
    advance(3.9);
    EXPECT_EQ(outcome->calls, 0);
    // 3.9 + 0.1 reaches the limit of 4 on the manual clock, so no real time is spent waiting.
    advance(0.1);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->errorCode, ErrorCode::kTimedOut);
}

TEST_F(HttpOperationTest, OperationNobodyKeepsStillCompletesAndThenLetsItsHandlersGo) {
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    int calls = 0;
    {
        auto operation =
            std::make_shared<HttpOperation>(HttpRequest("http://example.com/ping.gif?"), transport_);
        operation->setCompletion([held, &calls](const HttpResponse&, const std::string&) { calls += *held; },
                                 nullptr);
        operation->start();
    }
    // From here the completion handler owns the only reference to the int. If watch has not
    // expired, the operation is still alive although the test no longer holds it.
    held.reset();
    EXPECT_FALSE(watch.expired());
    transport_->respond(0, 200, {}, "");
    drain();
    // The handler adds the held 7, so 7 means it ran once; a second run would give 14.
    EXPECT_EQ(calls, 7);
    EXPECT_TRUE(watch.expired());
}

TEST_F(HttpOperationTest, CancelFailsOncePendingOperationsAndStopsTheTransfer) {
    auto outcome = std::make_shared<Outcome>();
    auto operation = json(HttpRequest("http://example.com/wallpapers.php?"), outcome);
    operation->start();
    operation->cancel();
    operation->cancel();
    // The transfer is stopped at once, but the failure is delivered on a later turn.
    EXPECT_EQ(outcome->calls, 0);
    EXPECT_EQ(transport_->state(0), ScriptedTransport::State::Cancelled);
    // An answer arriving after the cancel must not reach the success handler or add a second call.
    transport_->respond(0, 200, {{"Content-Type", "application/json"}}, "{}");
    drain();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->errorCode, ErrorCode::kCancelled);
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(HttpOperationTest, QueueCancelsWaitingAndRunningOperations) {
    OperationQueue queue;
    // With one slot, the second operation is still waiting when the queue is cancelled.
    queue.setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<Outcome>();
    auto waiting = std::make_shared<Outcome>();
    queue.add(json(HttpRequest("http://example.com/1"), running));
    queue.add(json(HttpRequest("http://example.com/2"), waiting));
    drain();
    EXPECT_EQ(transport_->count(), 1u);
    queue.cancelAllOperations();
    drain();
    EXPECT_EQ(running->errorCode, ErrorCode::kCancelled);
    EXPECT_EQ(waiting->errorCode, ErrorCode::kCancelled);
    // Both error codes are set, so a sum of 2 means one call each. The count below stays 1 because
    // the waiting operation was never sent.
    EXPECT_EQ(running->calls + waiting->calls, 2);
    EXPECT_EQ(transport_->count(), 1u);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST_F(HttpOperationTest, RedirectsAreFollowedUpToTen) {
    for (int hops : {10, 11}) {
        SCOPED_TRACE(hops);
        auto outcome = std::make_shared<Outcome>();
        // Both rounds share the transport, so indices are taken relative to the requests already
        // recorded.
        std::size_t first = transport_->count();
        json(HttpRequest("http://example.com/r0"), outcome)->start();
        for (int i = 0; i < hops; ++i) {
            transport_->respond(first + i, 302, {{"Location", "/r" + std::to_string(i + 1)}}, "moved");
        }
        // With 10 hops the requests run from first to first + 10, and this answers the last one.
        // With 11 the operation must end in an error, and this 200 must not turn it into a
        // success.
        transport_->respond(first + hops, 200, {{"Content-Type", "application/json"}}, "[]");
        drain();
        EXPECT_EQ(outcome->calls, 1);
        // The relative Location "/r1" is resolved against the address that was redirected.
        EXPECT_EQ(transport_->request(first + 1).url, "http://example.com/r1");
        EXPECT_EQ(outcome->errorCode, hops > 10 ? std::optional(ErrorCode::kTooManyRedirects) : std::nullopt);
    }
}

TEST_F(HttpOperationTest, SeeOtherTurnsAPostIntoAGetWithoutBody) {
    HttpRequest request("http://example.com/collect.php?");
    request.setMethod("POST");
    request.setBody("t=00");
    request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    json(request, std::make_shared<Outcome>())->start();
    transport_->respond(0, 303, {{"Location", "http://other.example.com/done"}}, "");
    // The redirect is followed inside respond(), without a drain(). The next request also drops
    // Content-Type, since it no longer has a body to describe.
    ASSERT_EQ(transport_->count(), 2u);
    auto next = transport_->request(1);
    EXPECT_EQ(next.url, "http://other.example.com/done");
    EXPECT_EQ(next.method, "GET");
    EXPECT_EQ(next.body, "");
    EXPECT_FALSE(headerValue(next.headers, "Content-Type"));
    transport_->fail(1, {ErrorCode::kCancelled, ""});
}

TEST_F(HttpOperationTest, ProgressReportsReceivedAndExpectedBytes) {
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    auto operation = std::make_shared<HttpOperation>(HttpRequest("http://example.com/p.jpg"), transport_);
    operation->setProgress(
        [&](std::int64_t received, std::int64_t expected) { seen.emplace_back(received, expected); });
    operation->start();
    // The final 4 is the chunk size: ten bytes arrive as 4, 4 and 2, which gives running totals of
    // 4, 8 and 10. The expected size comes from Content-Length.
    transport_->respond(0, 200, {{"Content-Length", "10"}}, "0123456789", 4);
    drain();
    std::vector<std::pair<std::int64_t, std::int64_t>> expected{{4, 10}, {8, 10}, {10, 10}};
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace kit
