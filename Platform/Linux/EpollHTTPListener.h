#pragma once

// The local API's sockets: one I/O thread of our own, waiting in epoll on
// the listening socket, every connection and a wake-up eventfd. It accepts,
// reads, parses and times out on that thread and hands only complete
// requests (and hang-ups of connections the main thread holds) to the main
// queue; the main thread's answers come back to it as commands. See
// HTTPListener for the contract.
//
// Each connection carries at most one deadline, kept in one ordered set: the
// read timeout while its request is incomplete, then the finish, drain or
// answer-grace limits below. A connection that misses its read timeout is
// closed here, unanswered, without the main thread hearing of it.
//
// An answer is written whole, then the sending side is shut and the peer's
// input drained for up to kDrainSeconds (or until it closes), and only then
// is the socket closed: closing with unread input makes the kernel reset the
// connection, which can destroy the answer before the peer reads it.
//
// A connection whose answer is queued or sent no longer holds one of the
// APILimits::maxConnections places (a client that reconnects at once would
// otherwise find them all taken by sockets about to close); those closing
// sockets have their own bound, kMaxClosing.

#include "IslandCore/API/APILimits.h"
#include "Platform/AliveToken.h"
#include "Platform/HTTPListener.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/MainQueue.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

class EpollHTTPListener final : public HTTPListener {
public:
    static constexpr double kDrainSeconds = 1.0;
    // Longest wait for a slow reader to take a whole answer.
    static constexpr double kFinishSeconds = 5.0;
    // After the peer has closed its side, how long an answer may still come.
    static constexpr double kAnswerGraceSeconds = 1.0;
    static constexpr size_t kReadChunk = 65536;
    // Most connections kept while their answer is written or drained; beyond
    // it a drained one is closed at once, and if none is, a new connection is refused.
    static constexpr size_t kMaxClosing = 256;

    // `readTimeout`: seconds from acceptance within which the whole request must arrive.
    explicit EpollHTTPListener(MainQueue& queue, double readTimeout = APILimits::readTimeout);
    ~EpollHTTPListener() override;
    EpollHTTPListener(const EpollHTTPListener&) = delete;
    EpollHTTPListener& operator=(const EpollHTTPListener&) = delete;

    // The listening socket's queue of connections not yet accepted: the
    // system's maximum (net.core.somaxconn), so that a burst waits in it
    // instead of in the kernel's handshake retries.
    static int listenBacklog();

    std::error_code listen(uint16_t port, Handlers handlers) override;
    void stopListening() override;
    void finish(ConnectionID id, std::string bytes) override;
    void write(ConnectionID id, std::string bytes) override;
    void cancel(ConnectionID id) override;

private:
    using Clock = std::chrono::steady_clock;

    struct Command {
        enum class Kind { adoptListener, stopListening, finish, write, cancel, quit };
        Kind kind;
        ConnectionID id = 0;
        std::string bytes;
        int fd = -1;
    };

    struct Connection {
        enum class State { reading, handedOver, finishing, draining };
        UniqueFd fd;
        State state = State::reading;
        std::string input;
        std::string output;
        size_t written = 0;
        uint16_t callerPort = 0;
        bool peerClosed = false;
        // Whether the main thread is to hear that it ended: only while it
        // holds the connection (handed over, not yet finished or cancelled).
        bool reportGone = false;
        std::optional<Clock::time_point> deadline;

        bool isClosing() const { return state == State::finishing || state == State::draining; }
    };

    void send(Command command);
    void run();
    // Runs the commands sent so far; true when one of them is the quit.
    bool runCommands();
    void acceptAll();
    void readable(ConnectionID id);
    void flush(ConnectionID id);
    void afterFlush(ConnectionID id);
    void close(ConnectionID id);
    void updateInterest(ConnectionID id, Connection& connection);
    void setDeadline(ConnectionID id, Connection& connection, std::optional<Clock::time_point> deadline);
    void reportGone(ConnectionID id);
    int nextTimeoutMillis() const;
    void expireDeadlines();

    // Main-queue side.
    MainQueue& queue_;
    const Clock::duration readTimeout_;
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    AliveToken alive_;
    void post(std::function<void(Handlers&)> delivery);

    // Shared.
    UniqueFd epoll_;
    UniqueFd wake_;
    std::mutex mutex_;
    std::vector<Command> commands_;
    std::thread thread_;

    // I/O thread only.
    UniqueFd listener_;
    std::unordered_map<ConnectionID, Connection> connections_;
    std::set<std::pair<Clock::time_point, ConnectionID>> deadlines_;
    size_t closing_ = 0;  // connections_ that are finishing or draining
    ConnectionID nextID_ = 16;  // below: the listener's and the wake-up's tags
};
