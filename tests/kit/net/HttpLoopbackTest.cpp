/*
 * Runs the HTTP operations, the client, downloads and the shared cookie store against a real
 * server on a loopback port, through the libcurl transport. The server answers on threads of its
 * own while the test pumps the main loop, and handlers note what they receive in an Outcome or in
 * locals that the test then reads. Routes that must hold back an answer wait at a gate, so the
 * test decides the order of events. Starting and stopping the server follow a fixed order in the
 * fixture's constructor and destructor.
 */
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/net/CookieStore.h"
#include "kit/net/CurlTransport.h"
#include "kit/net/DownloadOperation.h"
#include "kit/net/HttpClient.h"
#include "kit/net/JsonOperation.h"
#include "kit/runtime/OperationQueue.h"
#include "kit/runtime/RunLoop.h"
#include "kit/storage/AppHome.h"
#include "kit/testing/Environment.h"

namespace kit {
namespace {

// The limit in seconds for a wait; a condition is passed along with it, so it bounds the wait and
// is not a fixed pause.
constexpr double kWait = 10;

// Held by shared_ptr in both the test and the handlers, so a late handler still writes to live
// memory. Success and failure raise the same counter, so an operation that reports twice shows up
// as 2.
struct Outcome {
    int calls = 0;
    bool onMainLoop = false;
    std::optional<HttpResponse> response;
    std::optional<Error> error;
    std::optional<Value> json;
    std::string body;
};

// A loopback server with the answers the tests need, and the libcurl transport.
class HttpLoopbackTest : public testing::Environment {
  protected:
    HttpLoopbackTest() {
        // Binding comes before the thread so that the port is known to url() at once, and the
        // routes are in place before the first request can arrive.
        port_ = server_.bind_to_any_port("127.0.0.1");
        addRoutes();
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the server's loop runs is ignored, and the join would then wait for good.
        EXPECT_TRUE(runUntil([this] { return server_.is_running(); }, 10));
    }

    ~HttpLoopbackTest() override {
        // The gate comes first: a handler still waiting there would hold up the server's stop
        // until its own limit ran out. The join comes last and cannot be left out, since
        // destroying a joinable thread ends the program.
        openGate();
        transport_.reset();  // closes the kept-alive connections, so the server need not wait for them
        server_.stop();
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    void openGate() {
        // The flag changes under the mutex, so a handler between its check and its sleep cannot
        // miss the wake-up. It is not reset, so later arrivals pass straight through.
        std::lock_guard lock(gateMutex_);
        gateOpen_ = true;
        gate_.notify_all();
    }

    // Holds a handler until the test opens the gate.
    void waitAtGate() {
        // The predicate covers stray wake-ups and a gate that is already open. Twenty seconds is
        // twice kWait, so an ordinary wait in a test gives up before the held handler does.
        std::unique_lock lock(gateMutex_);
        gate_.wait_for(lock, std::chrono::seconds(20), [this] { return gateOpen_; });
    }

    // Builds the operation without starting it, so a test can cancel it or watch its lifetime. The
    // handlers hold the outcome but not the operation.
    std::shared_ptr<JsonOperation> json(HttpRequest request, const std::shared_ptr<Outcome>& outcome) {
        return std::make_shared<JsonOperation>(
            std::move(request),
            [outcome](const HttpResponse& response, const std::optional<Value>& json) {
                ++outcome->calls;
                outcome->onMainLoop = RunLoop::main().isMainThread();
                outcome->response = response;
                outcome->json = json;
            },
            [outcome](const std::optional<HttpResponse>& response, const Error& error,
                      const std::optional<Value>& json) {
                ++outcome->calls;
                outcome->onMainLoop = RunLoop::main().isMainThread();
                outcome->response = response;
                outcome->error = error;
                outcome->json = json;
            },
            transport_);
    }

    std::shared_ptr<Outcome> fetchJson(HttpRequest request, double wait = kWait) {
        auto outcome = std::make_shared<Outcome>();
        // The operation is a temporary here, so from the end of this statement the test no longer
        // holds it and the running transfer has to keep it alive. If the wait fails, the outcome
        // comes back with zero calls.
        json(std::move(request), outcome)->start();
        EXPECT_TRUE(runUntil([&] { return outcome->calls > 0; }, wait));
        return outcome;
    }

    // These handlers serve the plain operations: they keep the body as text, parse nothing and
    // leave onMainLoop untouched.
    static HttpOperation::Success plainSuccess(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const HttpResponse& response, const std::string& body) {
            ++outcome->calls;
            outcome->response = response;
            outcome->body = body;
        };
    }
    static HttpOperation::Failure plainFailure(const std::shared_ptr<Outcome>& outcome) {
        return [outcome](const std::optional<HttpResponse>& response, const Error& error) {
            ++outcome->calls;
            outcome->response = response;
            outcome->error = error;
        };
    }

    void addRoutes() {
        // The test dictates the whole answer through the query. The status must be there as a
        // number, since stoi throws otherwise.
        server_.Get("/answer", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.get_param_value("status"));
            res.set_content(req.get_param_value("body"), req.get_param_value("type").c_str());
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request has arrived while its
            // answer is still held back.
            ++slowArrived_;
            waitAtGate();
            res.set_content("{}", "application/json");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            // The target is a path without a host, so the client has to resolve it against the
            // address it asked for. The encoded body reads {"hop":2}.
            res.set_redirect("/answer?status=200&type=application/json&body=%7B%22hop%22%3A2%7D", 302);
        });
        server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The cookie reported is the one that came with this request, while the one set below
            // takes effect from the next request on. A first call therefore reports none and a
            // second one "session=abc".
            Value echo = {{"query", req.get_param_value("q")},
                          {"cacheControl", req.get_header_value("Cache-Control")},
                          {"cookie", req.get_header_value("Cookie")}};
            res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_content(echo.dump(), "application/json");
        });
        // Redirects to "to" with "status"; "/seen" notes what reached it.
        auto hop = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("status")));
        };
        server_.Get("/hop", hop);
        server_.Post("/hop", hop);
        auto seen = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(seenMutex_);
                // The parts are joined by single spaces and a missing header counts as empty text,
                // so a GET without Authorization gives "GET  kept " with two spaces in the middle
                // and one before the empty body.
                seen_.push_back(req.method + " " + req.get_header_value("Authorization") + " " +
                                req.get_header_value("X-Kept") + " " + req.body);
            }
            res.set_content("{}", "application/json");
        };
        server_.Get("/seen", seen);
        server_.Post("/seen", seen);
        server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            Value echo = {{"body", req.body}, {"type", req.get_header_value("Content-Type")}};
            res.set_content(echo.dump(), "application/json");
        });
        server_.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
            // The body is 128 KiB in two pieces, and a chunked answer announces no length. The
            // offset counts the bytes already sent: at 0 the piece is all 'a', at 65536 it is all
            // 'b', and the second piece ends the answer.
            res.set_chunked_content_provider(
                "image/jpeg", [this](std::size_t offset, httplib::DataSink& sink) {
                    std::string piece(64 * 1024, char('a' + offset / (64 * 1024)));
                    if (offset == 64 * 1024)
                        waitAtGate();  // the second half waits until the test has seen the first
                    sink.write(piece.data(), piece.size());
                    if (offset >= 64 * 1024) sink.done();
                    return true;
                });
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            // The header promises 1000 bytes and 500 arrive, so the client can tell a cut
            // connection from a complete answer.
            res.set_content_provider(1000, "image/jpeg",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= 500) return false;  // drops the connection half way
                                         std::string half(500, 'x');
                                         sink.write(half.data(), half.size());
                                         return true;
                                     });
        });
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json",
                                             [](std::size_t offset, httplib::DataSink& sink) {
                                                 std::string piece(1 << 20, ' ');
                                                 sink.write(piece.data(), piece.size());
                                                 // The answer is ended only past the limit plus 1
                                                 // MiB, so it is too large in any case. It still ends
                                                 // by itself, so a client that missed the limit would
                                                 // fail the test instead of reading for ever.
                                                 if (offset > CurlTransport::kMaxAnswerBytes + (1 << 20))
                                                     sink.done();
                                                 return true;
                                             });
        });
    }

    std::shared_ptr<CurlTransport> transport_ = std::make_shared<CurlTransport>();
    httplib::Server server_;
    int port_ = 0;
    // The thread starts in the constructor's body and not here, because the gate, the counter and
    // the list below are built after this member and the handlers use them.
    std::thread thread_;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool gateOpen_ = false;
    // Raised on the server's threads and read by the test, hence atomic.
    std::atomic<int> slowArrived_{0};
    std::mutex seenMutex_;
    std::vector<std::string> seen_;
};

// Threads of this process with the given name.
int threadsNamed(const std::string& name) {
    // Linux lists each thread as a folder whose "comm" file holds its name, cut to 15 characters,
    // so a longer name would not match. A thread that ends during the walk fails to open or read
    // and is not counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

// A bad status wins over everything else: the 500 answer has a type that is not accepted, yet it
// fails for its status, and the 404 answer still hands over its parsed body. The type matters only
// when there is something to read, so an empty body or a single space succeeds without a value.
TEST_F(HttpLoopbackTest, JsonAnswersByStatusTypeAndBody) {
    struct Case {
        const char* name;
        int status;
        const char* type;
        const char* body;
        std::optional<int> errorCode;  // none: success
        bool hasValue;
    };
    const Case cases[] = {
        {"json object", 200, "application/json", "{\"a\":1}", std::nullopt, true},
        {"text/json", 201, "text/json", "[1,2]", std::nullopt, true},
        {"javascript", 200, "text/javascript; charset=utf-8", "7", std::nullopt, true},
        {"empty body, any type", 200, "text/plain", "", std::nullopt, false},
        {"single space", 200, "text/plain", " ", std::nullopt, false},
        {"invalid json", 200, "application/json", "{\"a\":", ErrorCode::kInvalidJson, false},
        {"not found", 404, "application/json", "{\"e\":1}", ErrorCode::kBadServerResponse, true},
        {"server error", 500, "text/plain", "", ErrorCode::kBadServerResponse, false},
        {"plain text refused", 200, "text/plain", "{}", ErrorCode::kCannotDecodeContent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The type and body are percent-encoded because characters such as ';', '+' or '&' could
        // otherwise change meaning within the query.
        std::string address = url("/answer?status=" + std::to_string(c.status) +
                                  "&type=" + httplib::detail::encode_query_param(c.type) +
                                  "&body=" + httplib::detail::encode_query_param(c.body));
        auto outcome = fetchJson(HttpRequest(address));
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainLoop);
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(outcome->response->statusCode(), c.status);
        // Two empty optionals are equal, so a row without a code also demands that no error was
        // reported.
        EXPECT_EQ(outcome->error ? std::optional(outcome->error->code) : std::nullopt, c.errorCode);
        EXPECT_EQ(outcome->json.has_value(), c.hasValue);
    }
}

TEST_F(HttpLoopbackTest, TextHtmlIsReadOnceAdded) {
    std::string address = url("/answer?status=200&type=text/html&body=%7B%22a%22%3A1%7D");
    auto refused = fetchJson(HttpRequest(address));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ErrorCode::kCannotDecodeContent);

    // The list is static, so it is shared by all JSON operations. Adding the type twice must leave
    // one entry: three built-in types and this one make 4.
    JsonOperation::addAcceptableContentType("text/html");
    JsonOperation::addAcceptableContentType("text/html");
    EXPECT_EQ(JsonOperation::acceptableContentTypes().size(), 4u);
    auto accepted = fetchJson(HttpRequest(address));
    EXPECT_FALSE(accepted->error);
    ASSERT_TRUE(accepted->json);
    EXPECT_EQ(intValue(get(*accepted->json, "a")), 1);
}

TEST_F(HttpLoopbackTest, ShortTimeOutFailsWithTimedOut) {
    HttpRequest request(url("/slow"));
    // The gate stays shut for the whole test, so no answer can arrive within the 0.2 seconds; the
    // fixture's destructor opens it.
    request.setTimeoutInterval(0.2);
    auto outcome = fetchJson(request);
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ErrorCode::kTimedOut);
}

TEST_F(HttpLoopbackTest, CancelIsDeliveredOnceLaterWithCancelled) {
    auto outcome = std::make_shared<Outcome>();
    auto operation = json(HttpRequest(url("/slow")), outcome);
    operation->start();
    operation->cancel();
    // The second cancel must not cause a second report, which the call count further down would
    // show as 2.
    operation->cancel();
    EXPECT_EQ(outcome->calls, 0);  // never inside cancel
    ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }, kWait));
    openGate();
    // The condition is never true, so the loop runs for the full 0.3 seconds.
    runUntil([] { return false; }, 0.3);  // whatever the server still sends must not reach the handlers
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->error->code, ErrorCode::kCancelled);

    // The transport must still carry new requests after it has dropped one.
    auto finished = fetchJson(HttpRequest(url("/answer?status=200&type=application/json&body=1")));
    EXPECT_EQ(finished->calls, 1);
}

TEST_F(HttpLoopbackTest, CancelAfterTheEndChangesNothing) {
    auto outcome = std::make_shared<Outcome>();
    auto operation = json(HttpRequest(url("/answer?status=200&type=application/json&body=1")), outcome);
    operation->start();
    ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }, kWait));
    operation->cancel();
    // Runs what is waiting on the main loop, so that a second report caused by the late cancel
    // would be counted before the checks.
    drain();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(operation->isFinished());
}

TEST_F(HttpLoopbackTest, RedirectIsFollowed) {
    auto outcome = fetchJson(HttpRequest(url("/redirect")));
    EXPECT_FALSE(outcome->error);
    ASSERT_TRUE(outcome->json);
    EXPECT_EQ(intValue(get(*outcome->json, "hop")), 2);
    // The response carries the address finally reached, not the one first asked for.
    EXPECT_TRUE(outcome->response->url().starts_with(url("/answer?")));
}

// Credentials and bodies stay with the origin (scheme, host, port) they were meant for: the same
// server is another origin as "localhost".
TEST_F(HttpLoopbackTest, RedirectsToAnotherOriginDropCredentialsAndNeverResendABody) {
    struct Case {
        const char* method;
        const char* body;
        int status;
        bool sameOrigin;
        const char* seen;  // what reached /seen; empty: nothing did and the request failed
    };
    // After 302 and 303 a POST continues as a GET without its body, so another origin may be
    // asked. 307 and 308 keep method and body, so towards another origin the redirect is refused
    // if there is a body, while a POST without one goes through. Authorization is dropped for
    // another origin, and X-Kept travels along in each case.
    const Case cases[] = {
        {"GET", "", 302, true, "GET OAuth2 tok kept "},
        {"GET", "", 302, false, "GET  kept "},
        {"GET", "", 301, false, "GET  kept "},
        {"GET", "", 307, false, "GET  kept "},
        {"POST", "secret=s", 303, false, "GET  kept "},
        {"POST", "secret=s", 302, false, "GET  kept "},
        {"POST", "secret=s", 307, true, "POST OAuth2 tok kept secret=s"},
        {"POST", "secret=s", 308, true, "POST OAuth2 tok kept secret=s"},
        {"POST", "secret=s", 307, false, ""},
        {"POST", "secret=s", 308, false, ""},
        {"POST", "", 307, false, "POST  kept "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) +
                     (c.sameOrigin ? " same" : " other"));
        {
            std::lock_guard lock(seenMutex_);
            seen_.clear();
        }
        std::string target =
            c.sameOrigin ? url("/seen") : "http://localhost:" + std::to_string(port_) + "/seen";
        // The target goes into the query as it is; it contains no '&', so the server reads it back
        // whole.
        HttpRequest request(url("/hop?status=" + std::to_string(c.status) + "&to=" + target));
        request.setMethod(c.method);
        request.setValue("OAuth2 tok", "Authorization");
        request.setValue("kept", "X-Kept");
        // Looks at the first character: an empty text means that neither body nor content type is
        // set.
        if (*c.body) {
            request.setValue("application/x-www-form-urlencoded", "Content-Type");
            request.setBody(c.body);
        }
        auto outcome = std::make_shared<Outcome>();
        auto operation = std::make_shared<HttpOperation>(request, transport_);
        operation->setCompletion(plainSuccess(outcome), plainFailure(outcome));
        operation->start();
        ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }, kWait));
        // Taken only after the wait, because a handler on the server's side needs the same mutex
        // to record the request; holding it earlier would stall the answer.
        std::lock_guard lock(seenMutex_);
        if (*c.seen) {
            EXPECT_FALSE(outcome->error) << outcome->error->description;
            EXPECT_EQ(seen_, (std::vector<std::string>{c.seen}));
        } else {
            EXPECT_TRUE(seen_.empty());
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->code, ErrorCode::kBadServerResponse);
            // A refused redirect hands over the redirect's own answer, so the caller sees the 307
            // or 308.
            EXPECT_EQ(outcome->response->statusCode(), c.status);
        }
    }
}

TEST_F(HttpLoopbackTest, RedirectHandlerIsAskedAtEachHop) {
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        std::vector<std::string> asked;
        HttpRequest request(url("/redirect"));
        request.setRedirectHandler(
            [&](const HttpRequest& next, const HttpResponse& response) -> std::optional<HttpRequest> {
                EXPECT_TRUE(RunLoop::main().isMainThread());
                EXPECT_EQ(response.statusCode(), 302);
                asked.push_back(next.address());
                // An empty result stops at this hop: the 302 becomes the response and the
                // operation fails. Returning the request lets it go on to the 200.
                if (!allow) return std::nullopt;
                return next;
            });
        auto outcome = fetchJson(request);
        // The route redirects once, so the handler must be asked exactly once; the answer reached
        // afterwards is no hop.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].starts_with(url("/answer?")));
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(outcome->response->statusCode(), allow ? 200 : 302);
        EXPECT_EQ(outcome->error.has_value(), !allow);
    }
}

TEST_F(HttpLoopbackTest, DownloadStreamsIntoThePartFileThenRenames) {
    auto path = AppHome::documents() / "welcomePics" / "12.jpg";
    AppHome::makeDirectories(path.parent_path());
    auto part = path;
    // Appending with += gives "12.jpg.part" beside the target, whereas / would make a name inside
    // it.
    part += ".part";
    struct Result {
        int calls = 0, status = 0;
        std::int64_t written = 0;
        std::optional<Error> error;
    } result;
    // The handler refers to locals of the test, so the test must stay in scope until it has run;
    // the wait for result.calls sees to that.
    auto download = std::make_shared<DownloadOperation>(
        HttpRequest(url("/stream")), path,
        [&](int status, std::int64_t written, const std::optional<Error>& error) {
            ++result.calls;
            result.status = status;
            result.written = written;
            result.error = error;
        },
        transport_);
    download->start();
    // The first half lies in the part file before the second half has been sent.
    ASSERT_TRUE(runUntil([&] { return AppHome::fileSize(part).value_or(0) == 64 * 1024; }, kWait));
    // The final name must not appear while the data is incomplete, so whoever finds it finds the
    // whole file.
    EXPECT_FALSE(AppHome::exists(path));
    openGate();
    ASSERT_TRUE(runUntil([&] { return result.calls > 0; }, kWait));
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.status, 200);
    // Two pieces of 64 KiB make 131072 bytes, and the file must have the same size as the number
    // reported.
    EXPECT_EQ(result.written, 128 * 1024);
    EXPECT_EQ(AppHome::fileSize(path), 128u * 1024);
    EXPECT_FALSE(AppHome::exists(part));
}

TEST_F(HttpLoopbackTest, DownloadFailingHalfWayLeavesNoFile) {
    auto path = AppHome::documents() / "broken.jpg";
    auto part = path;
    part += ".part";
    int calls = 0;
    std::optional<Error> failure;
    auto download = std::make_shared<DownloadOperation>(
        HttpRequest(url("/broken")), path,
        [&](int, std::int64_t, const std::optional<Error>& error) {
            ++calls;
            failure = error;
        },
        transport_);
    download->start();
    ASSERT_TRUE(runUntil([&] { return calls > 0; }, kWait));
    ASSERT_TRUE(failure);
    // The missing 500 bytes count as a lost connection. Both names must be gone afterwards, so
    // that no half picture is left behind.
    EXPECT_EQ(failure->code, ErrorCode::kConnectionLost);
    EXPECT_FALSE(AppHome::exists(path));
    EXPECT_FALSE(AppHome::exists(part));
}

TEST_F(HttpLoopbackTest, AnswerAboveTheLimitFails) {
    // Fifty megabytes through a sanitised build on a busy machine can take a while.
    auto outcome = fetchJson(HttpRequest(url("/huge")), 6 * kWait);
    // The answer comes in chunks without an announced length, so the limit can only be applied to
    // the bytes as they arrive.
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ErrorCode::kAnswerTooLarge);
}

TEST_F(HttpLoopbackTest, BaseClientGetsAnAbsoluteAddressUnchangedAndRelativePathsBelowItsBase) {
    HttpClient client(url("/"), transport_);
    auto absolute = std::make_shared<Outcome>();
    // The escapes must arrive as written: encoding them again would turn %E5 into %25E5, and the
    // server would no longer read one character from the three bytes.
    client.getPath(url("/echo?q=%E5%A3%81"), {}, plainSuccess(absolute), plainFailure(absolute));
    auto relative = std::make_shared<Outcome>();
    // Here the client joins the path to its base and encodes the value. Left as it is, the '&' in
    // "a b&c" would end the parameter after "a b".
    client.getPath("echo", {{"q", "a b&c"}}, plainSuccess(relative), plainFailure(relative));
    ASSERT_TRUE(runUntil([&] { return absolute->calls > 0 && relative->calls > 0; }, kWait));
    ASSERT_FALSE(absolute->error);
    EXPECT_EQ(absolute->response->url(), url("/echo?q=%E5%A3%81"));
    // An answer that does not parse becomes an empty value, so the comparisons below fail instead
    // of reading through an empty optional.
    auto echoed = parseJson(absolute->body).value_or(Value());
    EXPECT_EQ(stringValue(get(echoed, "query")), "壁");
    EXPECT_EQ(stringValue(get(echoed, "cacheControl")), "no-cache");
    ASSERT_FALSE(relative->error);
    EXPECT_EQ(stringValue(get(parseJson(relative->body).value_or(Value()), "query")), "a b&c");
}

TEST_F(HttpLoopbackTest, PostSendsAFormBody) {
    HttpClient client(url("/"), transport_);
    auto outcome = std::make_shared<Outcome>();
    client.postPath(url("/form?r=1"), {{"t", "0a1b ff"}}, plainSuccess(outcome), plainFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome->calls > 0; }, kWait));
    ASSERT_FALSE(outcome->error);
    auto echoed = parseJson(outcome->body).value_or(Value());
    // The space is sent as %20, not as '+', and the r=1 from the address does not slip into the
    // body.
    EXPECT_EQ(stringValue(get(echoed, "body")), "t=0a1b%20ff");
    EXPECT_EQ(stringValue(get(echoed, "type")), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST_F(HttpLoopbackTest, CookiesGoBackToTheirHostUntilDeleted) {
    // The shared store outlives a single test, so cookies left by an earlier one have to go before
    // the first request.
    CookieStore::shared().removeAll();
    auto first = fetchJson(HttpRequest(url("/echo")));
    EXPECT_EQ(stringValue(get(*first->json, "cookie")), "");
    auto second = fetchJson(HttpRequest(url("/echo")));
    EXPECT_EQ(stringValue(get(*second->json, "cookie")), "session=abc");
    // The store matches hosts, not ports, so the bare address is enough. The second answer had set
    // the cookie anew, and the third request must still go out without it.
    CookieStore::shared().deleteCookiesForHost("127.0.0.1");
    auto third = fetchJson(HttpRequest(url("/echo")));
    EXPECT_EQ(stringValue(get(*third->json, "cookie")), "");
}

// At the end of the program: nothing reports again, and the network thread is gone.
TEST_F(HttpLoopbackTest, ShutDownJoinsTheThreadAndDropsEveryTransferUnreported) {
    auto pending = std::make_shared<Outcome>();
    // A weak pointer watches without keeping: once the block below has ended, the transfer alone
    // decides how long the operation lives.
    std::weak_ptr<JsonOperation> inFlight;
    {
        auto operation = json(HttpRequest(url("/slow")), pending);
        inFlight = operation;
        operation->start();
    }
    // The request must have reached the server before the shutdown, so that a transfer in flight
    // is what gets dropped.
    ASSERT_TRUE(runUntil([&] { return slowArrived_ > 0; }, kWait));
    // Counted once the thread has carried a transfer: it names itself when it starts.
    int threadsBefore = threadsNamed(CurlTransport::kThreadName);
    ASSERT_GE(threadsBefore, 1);
    transport_->shutDown();
    // The count must fall by one as soon as shutDown() returns, which shows that it joined the
    // thread. Comparing with the earlier count allows for other threads of that name.
    EXPECT_EQ(threadsNamed(CurlTransport::kThreadName), threadsBefore - 1);
    // The transfer's handlers held the operation; they are gone without having run.
    EXPECT_TRUE(inFlight.expired());

    auto late = std::make_shared<Outcome>();
    std::weak_ptr<JsonOperation> refused;
    {
        auto operation = json(HttpRequest(url("/answer?status=200&type=application/json&body=1")), late);
        refused = operation;
        // Starting on a transport that is shut down must drop the operation at once, without a
        // report; it is checked before the main loop runs again.
        operation->start();
    }
    EXPECT_TRUE(refused.expired());
    // Releasing the server and running the loop gives a stray report the chance to arrive before
    // the counts are checked.
    openGate();
    drain();
    EXPECT_EQ(pending->calls, 0);
    EXPECT_EQ(late->calls, 0);
    transport_->shutDown();  // a second time changes nothing
}

// An owner that keeps its request, directly or in a queue, and that the request's handlers hold (a
// model and its details request): once the transport drops the transfer at its shutdown, the handlers go
// without having run, and the owner with them.
TEST_F(HttpLoopbackTest, ShutDownLetsTheHandlersOfDroppedTransfersGo) {
    // The owner holds the operation, the operation its handlers and the handlers the owner. Such a
    // ring does not free itself, so the owner dies only if the handlers are let go.
    struct Owner {
        std::shared_ptr<Operation> kept;
        OperationQueue queue;
    };
    // Kept apart from the owner, so the count can still be read after the owner has been
    // destroyed.
    auto calls = std::make_shared<int>(0);
    std::weak_ptr<Owner> keeping, queueing;
    {
        auto owner = std::make_shared<Owner>();
        owner->kept = std::make_shared<JsonOperation>(
            HttpRequest(url("/slow")),
            [owner, calls](const HttpResponse&, const std::optional<Value>&) { ++*calls; },
            [owner, calls](const std::optional<HttpResponse>&, const Error&, const std::optional<Value>&) {
                ++*calls;
            },
            transport_);
        owner->kept->start();
        keeping = owner;
    }
    {
        auto owner = std::make_shared<Owner>();
        // Here the queue holds the operation and the owner holds the queue, so the ring is one
        // step longer and the queue has to let go as well.
        owner->queue.add(std::make_shared<DownloadOperation>(
            HttpRequest(url("/slow")), home() / "picture.jpg",
            [owner, calls](int, std::int64_t, const std::optional<Error>&) { ++*calls; }, transport_));
        queueing = owner;
    }
    // Both requests must be at the server, so that the shutdown meets two transfers in flight.
    ASSERT_TRUE(runUntil([&] { return slowArrived_ >= 2; }, kWait));
    transport_->shutDown();
    EXPECT_TRUE(keeping.expired());
    EXPECT_TRUE(queueing.expired());
    openGate();
    drain();
    EXPECT_EQ(*calls, 0);
}

TEST_F(HttpLoopbackTest, UnreachableServerFailsWithItsOwnCode) {
    // Nothing is expected to listen on port 1, so the loopback connection is refused at once. That
    // has to give its own code and not the one for a time-out.
    auto outcome = fetchJson(HttpRequest("http://127.0.0.1:1/nothing"));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, ErrorCode::kCannotConnectToHost);
    EXPECT_FALSE(outcome->error->description.empty());
}

}  // namespace
}  // namespace kit
