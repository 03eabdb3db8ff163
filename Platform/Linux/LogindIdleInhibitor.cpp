#include "Platform/Linux/LogindIdleInhibitor.h"

#include "Platform/Linux/SdBusClock.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

// One method call made without waiting; the answer lands here when the bus
// is run (LogindIdleInhibitor::await). Destroying it drops a call still
// unanswered.
struct Call {
    bool done = false;
    int error = 0;  // negative errno of an error answer
    sd_bus_message* reply = nullptr;
    sd_bus_slot* slot = nullptr;

    Call() = default;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        sd_bus_slot_unref(slot);
        sd_bus_message_unref(reply);
    }

    static int answered(sd_bus_message* message, void* userdata, sd_bus_error* /*error*/) {
        auto* call = static_cast<Call*>(userdata);
        call->done = true;
        if (sd_bus_message_is_method_error(message, nullptr)) {
            const int code = sd_bus_message_get_errno(message);
            call->error = code > 0 ? -code : -EIO;
        } else {
            call->reply = sd_bus_message_ref(message);
        }
        return 0;
    }
};

}  // namespace

LogindIdleInhibitor::LogindIdleInhibitor(MainQueue& queue, double callTimeout)
    : mainQueue_(queue.poster()), callTimeout_(callTimeout), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    worker_.emplace();
}

LogindIdleInhibitor::~LogindIdleInhibitor() {
    alive_.expire();
    stopping_.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    // The job under way leaves its wait at once; those queued are dropped.
    worker_.reset();
    // Without a word to any bus: closing the descriptor ends the lock, and
    // leaving the session bus ends the screen saver's inhibition.
    lock_.reset();
    if (session_) sd_bus_close_unref(session_);
}

uint64_t LogindIdleInhibitor::supersede() {
    const uint64_t request = ++requests_;
    latest_.store(request);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    return request;
}

bool LogindIdleInhibitor::superseded(uint64_t request) const { return stopping_.load() || latest_.load() != request; }

uint64_t LogindIdleInhibitor::deadline() const {
    return SdBusClock::nowMicroseconds() + static_cast<uint64_t>(callTimeout_ * 1e6);
}

void LogindIdleInhibitor::hold(bool display, std::function<void(int)> completion) {
    const uint64_t request = supersede();
    worker_->post([this, request, display, completion = std::move(completion)]() mutable {
        if (superseded(request)) return;
        releaseHeld(request);
        if (superseded(request)) return;
        const int code = takeLock(request);
        mainQueue_.post([this, alive = alive_.guard(), request, code, completion = std::move(completion)] {
            if (alive && requests_ == request) completion(code);
        });
        if (code == 0 && display && !superseded(request)) inhibitScreenSaver(request);
    });
}

void LogindIdleInhibitor::release() {
    const uint64_t request = supersede();
    worker_->post([this, request] {
        if (!superseded(request)) releaseHeld(request);
    });
}

int LogindIdleInhibitor::await(sd_bus* bus, const bool& done, uint64_t deadline, uint64_t request) {
    while (!done) {
        if (superseded(request)) return -ECANCELED;
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0) return r;
        if (r > 0) continue;
        if (SdBusClock::nowMicroseconds() >= deadline) return -ETIMEDOUT;
        const int events = sd_bus_get_events(bus);
        if (events < 0) return events;
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(events), 0}, {wake_.get(), POLLIN, 0}};
        if (::poll(fds, 2, SdBusClock::pollTimeout(bus, deadline)) < 0 && errno != EINTR) return -errno;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t drained = ::read(wake_.get(), &count, sizeof count);
        }
    }
    return 0;
}

int LogindIdleInhibitor::takeLock(uint64_t request) {
    const uint64_t until = deadline();
    sd_bus* bus = nullptr;
    int r = sd_bus_open_system(&bus);
    if (r < 0) return r;
    int fd = -1;
    {
        Call call;
        r = sd_bus_call_method_async(bus, &call.slot, kLogin, kLoginPath, kLoginManager, "Inhibit", Call::answered,
                                     &call, "ssss", kWhat, kWho, kWhy, "block");
        if (r >= 0) r = await(bus, call.done, until, request);
        if (r >= 0) r = call.error;
        if (r >= 0) r = sd_bus_message_read(call.reply, "h", &fd);
        // The descriptor belongs to the message: keep a copy of our own.
        if (r >= 0) {
            fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            r = fd < 0 ? -errno : 0;
        }
    }
    // The lock lives in its descriptor, not in the connection. Unflushed:
    // once logind answered nothing is left to send, and a bus that did not
    // answer is not waited for; a lock still in flight goes with it unread.
    sd_bus_close_unref(bus);
    if (r < 0) return r;
    lock_.reset(fd);
    return 0;
}

void LogindIdleInhibitor::inhibitScreenSaver(uint64_t request) {
    // Optional: not every session has a screen saver service, nor a bus.
    const uint64_t until = deadline();
    sd_bus* session = nullptr;
    if (sd_bus_open_user(&session) < 0) return;
    session_ = session;
    {
        Call call;
        int r = sd_bus_call_method_async(session_, &call.slot, kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit",
                                         Call::answered, &call, "ss", kWho, kWhy);
        if (r >= 0) r = await(session_, call.done, until, request);
        if (r >= 0) r = call.error;
        uint32_t cookie = 0;
        if (r >= 0 && sd_bus_message_read(call.reply, "u", &cookie) > 0) screenSaverCookie_ = cookie;
    }
    if (!screenSaverCookie_) session_ = sd_bus_close_unref(session_);
}

void LogindIdleInhibitor::releaseHeld(uint64_t request) {
    lock_.reset();
    if (screenSaverCookie_ && session_) {
        // Waited for up to its answer, its bound or a newer request only:
        // leaving the bus below ends the inhibition as well.
        Call call;
        if (sd_bus_call_method_async(session_, &call.slot, kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit",
                                     Call::answered, &call, "u", *screenSaverCookie_) >= 0)
            await(session_, call.done, deadline(), request);
    }
    screenSaverCookie_.reset();
    if (session_) session_ = sd_bus_close_unref(session_);
}
