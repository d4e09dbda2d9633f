/*
 * Runs HTTP transfers on one network thread that drives libcurl's multi interface. start() wraps a
 * request and its handlers in a Transfer and queues it under the engine's mutex; the loop in run()
 * takes the queue, sets up easy handles, lets libcurl work, reports what has ended and sleeps
 * until woken. Other threads leave work or cancellations and wake the loop, but do not touch the
 * handles while it runs. Handlers are called on the network thread with the mutex free. That
 * thread shares ownership of the engine, so it must be told to stop before the engine can go.
 */
#include "kit/net/CurlTransport.h"

#include "kit/net/CurlLibrary.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kit {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One request from start() to its end. It stays at one heap address while its unique_ptr moves
// from the queue to the active map, which matters because libcurl keeps pointers to it, to
// errorText and to the request's body.
struct Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    TransportRequest request;
    TransportHandlers handlers;
    int status = 0;
    HttpHeaders headers;
    bool responseSent = false;
    std::int64_t received = 0;
    curl_off_t uploaded = 0;
    // Set by a callback just before it makes libcurl abort; run() reports it in place of libcurl's
    // general write error.
    std::optional<Error> stopError;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    char errorText[CURL_ERROR_SIZE] = {};

    // Set up only once libcurl is loaded.
    ~Transfer() {
        // A transfer that was never set up has neither, and must not reach the dereference below,
        // since the library may have failed to load.
        if (!easy && !headerList) return;
        const CurlLibrary& curl = *CurlLibrary::get();
        // The easy handle refers to the header list, so it goes first.
        if (easy) curl.curl_easy_cleanup(easy);
        curl.curl_slist_free_all(headerList);
    }

    void touch() { lastActivity = SteadyClock::now(); }
    // The time-out limits silence, not the whole transfer: with a timeout of 30 s, data arriving
    // at second 25 moves the deadline to second 55. Zero or negative timeouts count as 1 ms.
    SteadyClock::time_point deadline() const {
        return lastActivity + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(std::max(request.timeout, 0.001)));
    }

    // Reached from the end of the headers, from the first data and from a successful finish,
    // whichever comes first; the flag keeps it to one call.
    void sendResponse() {
        if (responseSent) return;
        responseSent = true;
        if (handlers.response) handlers.response(status, headers);
    }
};

std::string trimmed(std::string_view text) {
    while (!text.empty() &&
           (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return std::string(text);
}

// libcurl calls this once per header line, line end included. Returning anything but the line's
// length aborts the transfer.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    t->touch();
    if (line.starts_with("HTTP/")) {
        auto space = line.find(' ');
        int status = 0;
        if (space != std::string_view::npos)
            std::from_chars(line.data() + space + 1, line.data() + line.size(), status);
        t->status = status;
        // Each status line starts a new answer, so the fields of an interim one are not mixed into
        // the next: after "HTTP/1.1 100 Continue", a "HTTP/1.1 200 OK" sets status 200 and an
        // empty list.
        t->headers.clear();
    } else if (trimmed(line).empty()) {
        if (t->status < 200) return line.size();  // an interim answer: the real one follows
        auto length = headerValue(t->headers, "Content-Length");
        std::int64_t announced = 0;
        // Refuses a too large answer before the receiver hears of it. A length that does not
        // parse, or overflows 64 bits, is let through here and left to the count in onData.
        if (length &&
            std::from_chars(length->data(), length->data() + length->size(), announced).ec == std::errc() &&
            announced > CurlTransport::kMaxAnswerBytes) {
            t->stopError = Error{ErrorCode::kAnswerTooLarge, "the answer is larger than 50 MiB"};
            return 0;
        }
        t->sendResponse();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t->headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return line.size();
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t length = size * count;
    t->touch();
    t->sendResponse();
    // Counted here: libcurl cannot stop an answer of unknown length by itself.
    t->received += std::int64_t(length);
    // An answer of exactly the limit passes. The piece that crosses it is not handed on, so the
    // receiver gets at most the limit.
    if (t->received > CurlTransport::kMaxAnswerBytes) {
        t->stopError = Error{ErrorCode::kAnswerTooLarge, "the answer is larger than 50 MiB"};
        return 0;
    }
    // A receiver that returns false still gets its complete call, with kCancelled; a transfer
    // cancelled through its task ends without one.
    if (t->handlers.data && !t->handlers.data(std::string_view(data, length))) {
        t->stopError = Error{ErrorCode::kCancelled, "stopped by the receiver"};
        return 0;
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl calls this also when nothing moves, so only a changed count is activity. Without it
    // a long upload would time out while still sending, as no answer arrives to touch the
    // transfer.
    if (uploaded != t->uploaded) {
        t->uploaded = uploaded;
        t->touch();
    }
    return 0;
}

Error errorOf(CURLcode code, const Transfer& t) {
    // The text libcurl wrote for this transfer is more exact than the general one for the code,
    // but it may be empty.
    std::string description = t.errorText[0] ? t.errorText : CurlLibrary::get()->curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return {ErrorCode::kTimedOut, "The request timed out."};
        case CURLE_URL_MALFORMAT:
            return {ErrorCode::kBadUrl, description};
        case CURLE_UNSUPPORTED_PROTOCOL:
            return {ErrorCode::kUnsupportedUrl, description};
        case CURLE_COULDNT_RESOLVE_HOST:
            return {ErrorCode::kCannotFindHost, description};
        case CURLE_COULDNT_CONNECT:
            return {ErrorCode::kCannotConnectToHost, description};
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return {ErrorCode::kConnectionLost, description};
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return {ErrorCode::kBadServerResponse, description};
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return {ErrorCode::kSecureConnectionFailed, description};
        default:
            return {ErrorCode::kUnknown, description};
    }
}

}  // namespace

// The mutex guards incoming, cancelled, stopping and nextId. The transport and the network thread
// own the engine together; tasks only refer to it.
struct CurlTransport::Engine {
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::set<std::uint64_t> cancelled;
    bool stopping = false;
    std::uint64_t nextId = 1;
    // Wakes a network thread that has no libcurl.
    std::condition_variable changed;

    // Made by the network thread, once it has loaded libcurl; from then on other threads wake it.
    std::atomic<CURLM*> multi = nullptr;
    // The network thread's own.
    const CurlLibrary* curl = nullptr;
    // Used without the lock: by the network thread while it runs, and by shutDown() or the
    // destructor once it has ended.
    std::map<std::uint64_t, std::unique_ptr<Transfer>> active;
    std::thread thread;
    bool detached = false;

    // Cancels one transfer; holds the engine weakly, so it may outlive the transport.
    struct Task : TransportTask {
        Task(std::weak_ptr<Engine> engine, std::uint64_t id) : engine(std::move(engine)), id(id) {}
        void cancel() override {
            if (auto e = engine.lock()) e->cancel(id);
        }
        std::weak_ptr<Engine> engine;
        std::uint64_t id;
    };

    ~Engine() {
        if (!multi) return;
        const CurlLibrary& library = *CurlLibrary::get();
        // Each easy handle must leave the multi handle before it is cleaned up, and the multi
        // handle is cleaned up after them all.
        for (auto& [id, t] : active) library.curl_multi_remove_handle(multi, t->easy);
        active.clear();
        library.curl_multi_cleanup(multi);
    }

    // Any thread: the network thread looks at its work again.
    void wake() {
        // No wakeup is lost: callers change the shared state first, so if multi is still null
        // here, the loop has yet to take the lock and will see the change. A wakeup sent while the
        // loop is not polling makes its next poll return at once.
        if (CURLM* m = multi.load()) CurlLibrary::get()->curl_multi_wakeup(m);
        changed.notify_all();
    }

    // The thread holds the engine until it ends.
    static void launch(const std::shared_ptr<Engine>& engine) {
        engine->thread = std::thread([engine] {
            pthread_setname_np(pthread_self(), kThreadName);
            engine->run();
        });
    }

    // Ends the thread; false when it can only be told to end: the last owner of an operation may let
    // the transport go on the network thread itself, which then cannot wait for its own end.
    bool stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake();
        // After a first stop the thread is no longer joinable, so a second call, such as the
        // destructor's after shutDown(), only returns the earlier outcome.
        if (thread.joinable()) {
            if (thread.get_id() != std::this_thread::get_id()) {
                thread.join();
            } else {
                thread.detach();
                detached = true;
            }
        }
        return !detached;
    }

    // Ends the thread and drops every transfer unreported.
    void shutDown() {
        if (!stop()) return;  // called on the network thread: the transfers go with the engine
        std::vector<std::unique_ptr<Transfer>> waiting;
        {
            std::lock_guard lock(mutex);
            waiting.swap(incoming);
            cancelled.clear();
        }
        std::map<std::uint64_t, std::unique_ptr<Transfer>> running;
        running.swap(active);
        if (multi)
            for (auto& [id, t] : running) curl->curl_multi_remove_handle(multi, t->easy);
        // Released last: the handlers may hold the only owners of this transport.
    }

    // A transfer handed in once the engine has stopped is dropped unreported.
    std::uint64_t add(std::unique_ptr<Transfer> transfer) {
        std::uint64_t id;
        {
            std::lock_guard lock(mutex);
            id = nextId++;
            transfer->id = id;
            if (!stopping) incoming.push_back(std::move(transfer));
        }
        // A refused transfer goes here, outside the lock: its handlers may hold this transport.
        transfer.reset();
        wake();
        return id;
    }

    // Only leaves a note, as the handles belong to the network thread. Headers or data may still
    // be delivered until the loop takes the note up.
    void cancel(std::uint64_t id) {
        {
            std::lock_guard lock(mutex);
            cancelled.insert(id);
        }
        wake();
    }

    // Takes the mutex itself, so it must not be called with the mutex held.
    bool isCancelled(std::uint64_t id) {
        std::lock_guard lock(mutex);
        return cancelled.contains(id);
    }

    void setUp(Transfer& t) {
        CURL* e = t.easy = curl->curl_easy_init();
        const TransportRequest& r = t.request;
        curl->curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl->curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl->curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl->curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
        curl->curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl->curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl->curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // libcurl calls the progress function only when this is off.
        curl->curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        // A redirect is handed to the receiver as an answer like others.
        curl->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl->curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl->curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
        // A kept-alive connection's next request must not wait for the last one's acknowledgement.
        curl->curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
        curl->curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        // Never 0, which libcurl would read as its own default: a timeout of 0 gives max(0, 0.001)
        // * 1000 = 1 ms.
        curl->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(r.timeout, 0.001) * 1000));
        curl->curl_easy_setopt(e, CURLOPT_USERAGENT, "Talvex");
        for (const auto& [name, value] : r.headers)
            t.headerList = curl->curl_slist_append(t.headerList, (name + ": " + value).c_str());
        // A name with nothing after the colon makes libcurl leave out its own field, so a large
        // body is sent without waiting for a 100 answer.
        t.headerList = curl->curl_slist_append(t.headerList, "Expect:");
        curl->curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        if (r.method == "GET") {
            curl->curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (r.method == "HEAD") {
            curl->curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else {
            // POSTFIELDS below already makes the request a POST; for PUT, DELETE and the like only
            // the method's word is replaced.
            if (r.method != "POST") curl->curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            curl->curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
            // libcurl does not copy the body; it reads it from the request, which lives as long as
            // the transfer.
            curl->curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
        }
    }

    // Ends a transfer and reports it, unless it was cancelled meanwhile.
    void finish(std::uint64_t id, std::optional<Error> error) {
        auto it = active.find(id);
        if (it == active.end()) return;
        // Taken out of the map but kept alive here until complete returns, so the handler finds
        // the engine already rid of this transfer.
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        curl->curl_multi_remove_handle(multi, t->easy);
        if (isCancelled(id)) return;
        if (!error) t->sendResponse();
        if (t->handlers.complete) t->handlers.complete(std::move(error));
    }

    void run() {
        curl = CurlLibrary::get();
        if (curl) multi = curl->curl_multi_init();
        if (!multi) return refuseAll();
        while (true) {
            std::vector<std::unique_ptr<Transfer>> added;
            std::set<std::uint64_t> dropped;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                added.swap(incoming);
                // Only notes for active transfers are acted on here; one that is still in added is
                // caught by the isCancelled check below.
                for (auto id : cancelled) {
                    if (active.contains(id)) dropped.insert(id);
                }
            }
            for (auto id : dropped) {
                curl->curl_multi_remove_handle(multi, active[id]->easy);
                active.erase(id);
            }
            for (auto& t : added) {
                if (isCancelled(t->id)) continue;
                setUp(*t);
                curl->curl_multi_add_handle(multi, t->easy);
                active[t->id] = std::move(t);
            }
            // Must come after the new transfers are in active: a note for one that was in neither
            // collection would be forgotten and the transfer would run on.
            forgetCancelled();

            int running = 0;
            curl->curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl->curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl->curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
                // Read before finish(), which removes the easy handle and with it the message.
                CURLcode code = message->data.result;
                std::optional<Error> error;
                if (code != CURLE_OK) error = t->stopError ? *t->stopError : errorOf(code, *t);
                finish(t->id, std::move(error));
            }

            // Asleep until work comes (a wakeup), a socket is ready, libcurl's own timer or a
            // transfer's time-out is due: an idle network thread never wakes.
            auto now = SteadyClock::now();
            auto wait = std::chrono::milliseconds(std::numeric_limits<int>::max());
            // Collected first, because finish() erases from the map being walked.
            std::vector<std::uint64_t> timedOut;
            for (auto& [id, t] : active) {
                auto deadline = t->deadline();
                if (deadline <= now) {
                    timedOut.push_back(id);
                } else {
                    // Rounded up: with 0.4 ms left, rounding down would give a wait of 0 and spin
                    // until the deadline.
                    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
                }
            }
            for (auto id : timedOut) finish(id, Error{ErrorCode::kTimedOut, "The request timed out."});
            // The handlers took time and may have started or cancelled transfers, so the wait
            // worked out above is out of date.
            if (!timedOut.empty()) continue;
            curl->curl_multi_poll(multi, nullptr, 0, int(wait.count()), nullptr);
        }
    }

    // Without libcurl every transfer fails, saying why, until the engine stops.
    void refuseAll() {
        const Error error{ErrorCode::kUnknown, "no network: " + CurlLibrary::failure()};
        std::unique_lock lock(mutex);
        while (!stopping) {
            std::vector<std::unique_ptr<Transfer>> refused;
            refused.swap(incoming);
            // Handlers may start another transfer, and add() takes this mutex.
            lock.unlock();
            for (auto& t : refused)
                if (!isCancelled(t->id) && t->handlers.complete) t->handlers.complete(error);
            // Destroying the handlers may release the transport, whose destructor locks the mutex
            // in stop(), so it happens before locking again.
            refused.clear();
            lock.lock();
            changed.wait(lock, [&] { return stopping || !incoming.empty(); });
        }
    }

    // Cancellations of transfers that are gone need no remembering.
    void forgetCancelled() {
        std::lock_guard lock(mutex);
        std::erase_if(cancelled, [&](std::uint64_t id) {
            // The queue is checked too: a transfer may have been added and cancelled since this
            // round took its work.
            return !active.contains(id) &&
                   std::ranges::none_of(incoming, [&](const auto& t) { return t->id == id; });
        });
    }
};

CurlTransport::CurlTransport() : engine_(std::make_shared<Engine>()) {
    Engine::launch(engine_);
}

CurlTransport::~CurlTransport() {
    // Waits for the network thread, and so for a handler it is running, unless called on that
    // thread. Unfinished transfers are not reported.
    engine_->stop();
}

void CurlTransport::shutDown() {
    auto engine = engine_;  // this transport may go with the handlers the engine lets go
    engine->shutDown();
}

std::shared_ptr<TransportTask> CurlTransport::start(TransportRequest request, TransportHandlers handlers) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->handlers = std::move(handlers);
    auto id = engine_->add(std::move(transfer));
    // Letting the task go does not cancel the transfer; only cancel() does.
    return std::make_shared<Engine::Task>(engine_, id);
}

}  // namespace kit
