// A JSON operation of a 100 KB answer on loopback: the time from the answer's last byte (the
// transport reporting the transfer complete) to the success handler on the main loop. The parse is
// timed where it runs, so what the client adds around it is reported directly: from the last byte to
// the parse, and from the parsed answer to the handler. Also: how often an idle network thread wakes.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kit/net/CurlTransport.h"
#include "kit/net/JsonOperation.h"
#include "kit/runtime/RunLoop.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

std::string answerBody() {
    kit::Value list = kit::Value::array();
    for (int i = 0; list.dump().size() < 100 * 1024; ++i) {
        list.push_back({{"aa", std::to_string(100000 + i)},
                        {"ae", "/thumb/" + std::to_string(i) + ".jpg"},
                        {"d", "1393675200"}});
    }
    return kit::Value{{"list_type", "0"}, {"wallpaper", list}, {"end", "0"}}.dump();
}

// A loopback server that gives the same answer to every request on a kept-alive connection.
class LoopbackServer {
  public:
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(fd_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/wallpapers.php?p=1"; }

  private:
    void serve() {
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(body_.size()) + "\r\n\r\n" + body_;
        while (true) {
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::thread([client, answer] {
                std::string request;
                char buffer[4096];
                while (true) {
                    ssize_t n = ::read(client, buffer, sizeof(buffer));
                    if (n <= 0) break;
                    request.append(buffer, std::size_t(n));
                    for (auto end = request.find("\r\n\r\n"); end != std::string::npos;
                         end = request.find("\r\n\r\n")) {
                        request.erase(0, end + 4);
                        for (std::size_t sent = 0; sent < answer.size();) {
                            ssize_t w = ::write(client, answer.data() + sent, answer.size() - sent);
                            if (w <= 0) break;
                            sent += std::size_t(w);
                        }
                    }
                }
                ::close(client);
            }).detach();
        }
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Notes when the wrapped transport reports a transfer complete: the answer's last byte is in.
class TimingTransport : public kit::Transport {
  public:
    std::shared_ptr<kit::TransportTask> start(kit::TransportRequest request,
                                              kit::TransportHandlers handlers) override {
        auto complete = std::move(handlers.complete);
        handlers.complete = [this, complete](std::optional<kit::Error> error) {
            lastByte = SteadyClock::now();
            complete(std::move(error));
        };
        return inner_->start(std::move(request), std::move(handlers));
    }
    std::atomic<SteadyClock::time_point> lastByte;

  private:
    std::shared_ptr<kit::Transport> inner_ = std::make_shared<kit::CurlTransport>();
};

// Notes when its answer is parsed (on the network thread), so that what the client adds around the
// parse can be told from what parsing on that thread rather than the main one costs.
class TimedJsonOperation : public kit::JsonOperation {
  public:
    using kit::JsonOperation::JsonOperation;
    std::atomic<SteadyClock::time_point> parseStart, parseEnd;

  protected:
    std::function<void()> conclude(const std::optional<kit::HttpResponse>& response,
                                   const std::optional<kit::Error>& error) override {
        parseStart = SteadyClock::now();
        auto deliver = kit::JsonOperation::conclude(response, error);
        parseEnd = SteadyClock::now();
        return deliver;
    }
};

// Fetches the server's answer once and runs the main loop until it is handled (handled: when); a
// failure skips the benchmark.
template <class Operation>
std::shared_ptr<Operation> fetchOne(benchmark::State& state, const LoopbackServer& server,
                                    const std::shared_ptr<kit::Transport>& transport,
                                    SteadyClock::time_point& handled) {
    bool done = false;
    auto operation = std::make_shared<Operation>(
        kit::HttpRequest(server.url()),
        [&](const kit::HttpResponse&, const std::optional<kit::Value>& json) {
            handled = SteadyClock::now();
            if (!json) state.SkipWithError("the answer is not JSON");
            done = true;
        },
        [&](const std::optional<kit::HttpResponse>&, const kit::Error& error,
            const std::optional<kit::Value>&) {
            state.SkipWithError(error.description.c_str());
            done = true;
        },
        transport);
    operation->start();
    while (!done) {
        if (!kit::RunLoop::main().runTurn()) kit::RunLoop::main().waitForWork(std::nullopt);
    }
    return operation;
}

void BM_JsonOperationLastByteToHandler(benchmark::State& state) {
    kit::RunLoop::main().adoptCurrentThread();
    std::string body = answerBody();
    LoopbackServer server(body);
    auto transport = std::make_shared<TimingTransport>();
    double parse = 0, aroundParse = 0;
    for (auto _ : state) {
        SteadyClock::time_point handled;
        auto operation = fetchOne<TimedJsonOperation>(state, server, transport, handled);
        auto seconds = [](SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); };
        state.SetIterationTime(seconds(handled - transport->lastByte.load()));
        parse += seconds(operation->parseEnd.load() - operation->parseStart.load());
        aroundParse += seconds(operation->parseStart.load() - transport->lastByte.load()) +
                       seconds(handled - operation->parseEnd.load());
    }
    double iterations = double(state.iterations());
    // The parse on the network thread, and what the client adds around it: last byte to the parse, and
    // the parsed answer's way to the handler on the main loop.
    state.counters["parse_us"] = benchmark::Counter(parse * 1e6 / iterations);
    state.counters["around_parse_us"] = benchmark::Counter(aroundParse * 1e6 / iterations);
}
BENCHMARK(BM_JsonOperationLastByteToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The network thread's context switches, each a wake-up: the thread named kThreadName of this process.
long networkThreadSwitches() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != kit::CurlTransport::kThreadName) continue;
        std::ifstream status(task.path() / "status");
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                switches += std::stol(line.substr(line.find(':') + 1));
        }
        return switches;
    }
    return -1;
}

// An idle network thread, with a kept-alive connection left from one answer: its wake-ups in 10 s.
void BM_NetworkThreadIdleWakeUps(benchmark::State& state) {
    kit::RunLoop::main().adoptCurrentThread();
    LoopbackServer server(R"({"ok":1})");
    auto transport = std::make_shared<kit::CurlTransport>();
    SteadyClock::time_point handled;
    fetchOne<kit::JsonOperation>(state, server, transport, handled);
    long wakeUps = 0;
    for (auto _ : state) {
        long before = networkThreadSwitches();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        wakeUps += networkThreadSwitches() - before;
    }
    state.counters["wakeups_per_10s"] = benchmark::Counter(double(wakeUps) / double(state.iterations()));
}
BENCHMARK(BM_NetworkThreadIdleWakeUps)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ParseAlone(benchmark::State& state) {
    std::string body = answerBody();
    for (auto _ : state) benchmark::DoNotOptimize(kit::parseJson(body));
}
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
