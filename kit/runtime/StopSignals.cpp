#include "kit/runtime/StopSignals.h"

#include "kit/runtime/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace kit {
namespace {

constexpr std::array<int, 2> kSignals{SIGTERM, SIGINT};
constexpr char kSignalled = 's';
constexpr char kEnd = 'e';

// Made once and never closed: a handler may still be writing while an instance goes.
struct Pipe {
    int read = -1;
    int write = -1;
};

const Pipe& signalPipe() {
    static const Pipe pipe = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return Pipe{};
        return Pipe{fds[0], fds[1]};
    }();
    return pipe;
}

// Whether a stop is delivered to the main loop; until then a signal ends the process. Lock-free, so the
// handler may read it.
std::atomic<bool> delivering{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Async-signal-safe: an exit, or one write with errno as it was.
void onSignal(int) {
    if (!delivering.load()) ::_exit(0);
    int saved = errno;
    (void)!::write(signalPipe().write, &kSignalled, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
    delivering = false;
    const Pipe& pipe = signalPipe();
    if (pipe.read < 0) return;
    // Whatever an earlier instance left unread is not a request to this one.
    char bytes[64];
    while (::read(pipe.read, bytes, sizeof bytes) > 0) {
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (::sigaction(kSignals[i], nullptr, &previous_[i]) != 0 || previous_[i].sa_handler == SIG_IGN)
            continue;
        installed_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

void StopSignals::deliverTo(std::function<void()> stop) {
    if (signalPipe().read < 0 || thread_.joinable()) return;
    stop_ = std::move(stop);
    thread_ = std::thread([this] { watch(); });
    delivering = true;
}

StopSignals::~StopSignals() {
    restore();
    delivering = false;
    if (!thread_.joinable()) return;
    (void)!::write(signalPipe().write, &kEnd, 1);
    thread_.join();
}

void StopSignals::watch() {
    const int fd = signalPipe().read;
    bool signalled = false;
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
        char bytes[64];
        ssize_t count = ::read(fd, bytes, sizeof bytes);
        for (ssize_t i = 0; i < count; ++i) {
            if (bytes[i] == kEnd) return;
            if (signalled) continue;
            signalled = true;
            restore();
            RunLoop::main().post(stop_);
        }
    }
}

// Puts back what the signals did before, once.
void StopSignals::restore() {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (!installed_[i]) continue;
        ::sigaction(kSignals[i], &previous_[i], nullptr);
        installed_[i] = false;
    }
}

}  // namespace kit
