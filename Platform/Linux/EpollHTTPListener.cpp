#include "Platform/Linux/EpollHTTPListener.h"

#include "IslandCore/API/APILimits.h"
#include "IslandCore/API/HTTPSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>

namespace {

constexpr uint64_t kWakeTag = 1;
constexpr uint64_t kListenerTag = 2;

std::chrono::steady_clock::duration seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

EpollHTTPListener::EpollHTTPListener(MainQueue& queue, double readTimeout)
    : queue_(queue),
      readTimeout_(seconds(readTimeout)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &event);
    thread_ = std::thread([this] { run(); });
}

EpollHTTPListener::~EpollHTTPListener() {
    send({Command::Kind::quit, 0, {}, -1});
    if (thread_.joinable()) thread_.join();
}

// ---- main thread

int EpollHTTPListener::listenBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (in >> value && value > 0) return value;
    return SOMAXCONN;
}

void EpollHTTPListener::post(std::function<void(Handlers&)> delivery) {
    AliveToken::Guard life = alive_.guard();
    queue_.post([life, handlers = handlers_, delivery = std::move(delivery)] {
        if (life) delivery(*handlers);
    });
}

std::error_code EpollHTTPListener::listen(uint16_t port, Handlers handlers) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return {errno, std::system_category()};
    // Lets a restart bind while old connections sit in TIME_WAIT. Never
    // SO_REUSEPORT: another program must not be able to share the port.
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), listenBacklog()) != 0)
        return {errno, std::system_category()};
    *handlers_ = std::move(handlers);
    send({Command::Kind::adoptListener, 0, {}, fd.release()});
    return {};
}

void EpollHTTPListener::stopListening() { send({Command::Kind::stopListening, 0, {}, -1}); }

void EpollHTTPListener::finish(ConnectionID id, std::string bytes) {
    send({Command::Kind::finish, id, std::move(bytes), -1});
}

void EpollHTTPListener::write(ConnectionID id, std::string bytes) {
    send({Command::Kind::write, id, std::move(bytes), -1});
}

void EpollHTTPListener::cancel(ConnectionID id) { send({Command::Kind::cancel, id, {}, -1}); }

void EpollHTTPListener::send(Command command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_.get(), &one, sizeof one);
}

// ---- I/O thread

void EpollHTTPListener::run() {
    epoll_event events[64];
    while (true) {
        const int count = ::epoll_wait(epoll_.get(), events, 64, nextTimeoutMillis());
        if (count < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag) {
                uint64_t value;
                [[maybe_unused]] const auto n = ::read(wake_.get(), &value, sizeof value);
                continue;
            }
            if (tag == kListenerTag) {
                acceptAll();
                continue;
            }
            if (!connections_.contains(tag)) continue;
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) readable(tag);
            if (connections_.contains(tag) && (events[i].events & EPOLLOUT)) flush(tag);
        }
        {
            std::lock_guard lock(mutex_);
            if (std::ranges::any_of(commands_, [](const Command& c) { return c.kind == Command::Kind::quit; })) break;
        }
        // A quit that arrives after the look above comes with the commands.
        if (runCommands()) break;
        expireDeadlines();
    }
    // Quitting: every socket closes with the thread; nobody is told any more.
    connections_.clear();
    deadlines_.clear();
    closing_ = 0;
    listener_.reset();
    std::lock_guard lock(mutex_);
    for (Command& command : commands_)
        if (command.kind == Command::Kind::adoptListener) ::close(command.fd);
    commands_.clear();
}

bool EpollHTTPListener::runCommands() {
    std::vector<Command> commands;
    {
        std::lock_guard lock(mutex_);
        commands.swap(commands_);
    }
    for (Command& command : commands) {
        switch (command.kind) {
        case Command::Kind::adoptListener: {
            listener_.reset(command.fd);
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = kListenerTag;
            ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &event);
            break;
        }
        case Command::Kind::stopListening: listener_.reset(); break;
        case Command::Kind::finish: {
            const auto it = connections_.find(command.id);
            if (it == connections_.end() || it->second.isClosing()) break;
            Connection& c = it->second;
            c.output += command.bytes;
            c.state = Connection::State::finishing;
            c.reportGone = false;  // the main thread is done with it
            ++closing_;
            setDeadline(command.id, c, Clock::now() + seconds(kFinishSeconds));
            flush(command.id);
            break;
        }
        case Command::Kind::write: {
            const auto it = connections_.find(command.id);
            if (it == connections_.end() || it->second.state != Connection::State::handedOver) break;
            it->second.output += command.bytes;
            if (it->second.output.size() - it->second.written > APILimits::maxUnsentStreamBytes) {
                close(command.id);
                break;
            }
            flush(command.id);
            break;
        }
        case Command::Kind::cancel: {
            const auto it = connections_.find(command.id);
            if (it == connections_.end()) break;
            it->second.reportGone = false;  // the main thread ended it
            close(command.id);
            break;
        }
        case Command::Kind::quit: return true;
        }
    }
    return false;
}

void EpollHTTPListener::acceptAll() {
    while (listener_.valid()) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd =
            ::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // EAGAIN, or out of descriptors: try again at the next event
        }
        if (closing_ >= kMaxClosing) {
            const auto drained = std::ranges::find_if(
                connections_, [](const auto& entry) { return entry.second.state == Connection::State::draining; });
            if (drained != connections_.end()) close(drained->first);
        }
        if (connections_.size() - closing_ >= APILimits::maxConnections || closing_ >= kMaxClosing) {
            ::close(fd);  // unanswered
            continue;
        }
        const ConnectionID id = nextID_++;
        Connection& c = connections_[id];
        c.fd.reset(fd);
        c.callerPort = ntohs(peer.sin_port);
        // Counted from acceptance: the whole request must be in within the limit.
        setDeadline(id, c, Clock::now() + readTimeout_);
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = id;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event);
    }
}

void EpollHTTPListener::readable(ConnectionID id) {
    Connection& c = connections_.at(id);
    char chunk[kReadChunk];
    const ssize_t n = ::recv(c.fd.get(), chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        // End of input or an error.
        if (c.state == Connection::State::handedOver && n == 0 && !c.peerClosed) {
            // The request was handed over and its answer may still be on its
            // way: stop reading, report the hang-up, keep the socket briefly.
            c.peerClosed = true;
            setDeadline(id, c, Clock::now() + seconds(kAnswerGraceSeconds));
            updateInterest(id, c);
            reportGone(id);
            return;
        }
        if (c.state == Connection::State::finishing && n == 0) {
            c.peerClosed = true;  // keep writing the answer
            updateInterest(id, c);
            return;
        }
        close(id);
        return;
    }
    if (c.state != Connection::State::reading) return;  // after the request: read and discarded
    c.input.append(chunk, static_cast<size_t>(n));
    HTTPParseResult result = HTTPSupport::parse(c.input);
    if (result.isIncomplete()) return;
    c.state = Connection::State::handedOver;
    c.reportGone = true;
    setDeadline(id, c, std::nullopt);  // held by the main thread from here
    std::string().swap(c.input);
    if (HTTPRequest* request = std::get_if<HTTPRequest>(&result.value)) {
        const uint16_t callerPort = c.callerPort;
        post([id, request = std::move(*request), callerPort](Handlers& h) mutable {
            if (h.request) h.request(id, std::move(request), callerPort);
        });
    } else {
        post([id, reason = result.invalid()->reason](Handlers& h) {
            if (h.invalid) h.invalid(id, reason);
        });
    }
}

void EpollHTTPListener::flush(ConnectionID id) {
    Connection& c = connections_.at(id);
    while (c.written < c.output.size()) {
        const ssize_t n = ::send(c.fd.get(), c.output.data() + c.written, c.output.size() - c.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) break;
            close(id);
            return;
        }
        c.written += static_cast<size_t>(n);
    }
    if (c.written == c.output.size()) {
        c.output.clear();
        c.written = 0;
        afterFlush(id);
        if (!connections_.contains(id)) return;
    }
    updateInterest(id, connections_.at(id));
}

void EpollHTTPListener::afterFlush(ConnectionID id) {
    Connection& c = connections_.at(id);
    if (c.state != Connection::State::finishing) return;
    if (c.peerClosed) {
        close(id);  // nothing left to drain
        return;
    }
    ::shutdown(c.fd.get(), SHUT_WR);
    c.state = Connection::State::draining;
    setDeadline(id, c, Clock::now() + seconds(kDrainSeconds));
}

void EpollHTTPListener::updateInterest(ConnectionID id, Connection& c) {
    epoll_event event{};
    event.data.u64 = id;
    if (!c.peerClosed) event.events |= EPOLLIN | EPOLLRDHUP;
    if (c.written < c.output.size()) event.events |= EPOLLOUT;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.fd.get(), &event);
}

void EpollHTTPListener::setDeadline(ConnectionID id, Connection& c, std::optional<Clock::time_point> deadline) {
    if (c.deadline) deadlines_.erase({*c.deadline, id});
    c.deadline = deadline;
    if (deadline) deadlines_.emplace(*deadline, id);
}

void EpollHTTPListener::reportGone(ConnectionID id) {
    Connection& c = connections_.at(id);
    if (!c.reportGone) return;
    c.reportGone = false;
    post([id](Handlers& h) {
        if (h.gone) h.gone(id);
    });
}

void EpollHTTPListener::close(ConnectionID id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    reportGone(id);
    Connection& c = it->second;
    setDeadline(id, c, std::nullopt);
    if (c.isClosing()) --closing_;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, c.fd.get(), nullptr);
    connections_.erase(it);
}

int EpollHTTPListener::nextTimeoutMillis() const {
    if (deadlines_.empty()) return -1;
    const auto millis = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(millis, 0, INT_MAX));
}

void EpollHTTPListener::expireDeadlines() {
    const auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const ConnectionID id = deadlines_.begin()->second;
        if (connections_.contains(id))
            close(id);
        else
            deadlines_.erase(deadlines_.begin());
    }
}
