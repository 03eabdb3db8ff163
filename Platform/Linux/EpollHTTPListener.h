#pragma once

// The local API's sockets: one I/O thread of our own, waiting in epoll on
// the listening socket, every connection and a wake-up eventfd. It accepts,
// reads and parses on that thread and hands results to the main queue; the
// main thread's answers come back to it as commands. See HTTPListener for
// the contract.
//
// An answer is written whole, then the sending side is shut and the peer's
// input drained for up to kDrainSeconds (or until it closes), and only then
// is the socket closed: closing with unread input makes the kernel reset the
// connection, which can destroy the answer before the peer reads it.

#include "Platform/HTTPListener.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/MainQueue.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class EpollHTTPListener final : public HTTPListener {
public:
    static constexpr double kDrainSeconds = 1.0;
    // Longest wait for a slow reader to take a whole answer.
    static constexpr double kFinishSeconds = 5.0;
    // After the peer has closed its side, how long an answer may still come.
    static constexpr double kAnswerGraceSeconds = 1.0;
    static constexpr size_t kReadChunk = 65536;

    explicit EpollHTTPListener(MainQueue& queue);
    ~EpollHTTPListener() override;
    EpollHTTPListener(const EpollHTTPListener&) = delete;
    EpollHTTPListener& operator=(const EpollHTTPListener&) = delete;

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
        bool goneReported = false;
        bool watchingOutput = false;
        std::optional<Clock::time_point> deadline;
    };

    void send(Command command);
    void run();
    void runCommands();
    void acceptAll();
    void readable(ConnectionID id);
    void flush(ConnectionID id);
    void afterFlush(ConnectionID id);
    void close(ConnectionID id);
    void updateInterest(ConnectionID id, Connection& connection);
    int nextTimeoutMillis();
    void expireDeadlines();

    // Main-queue side.
    MainQueue& queue_;
    std::shared_ptr<Handlers> handlers_ = std::make_shared<Handlers>();
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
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
    ConnectionID nextID_ = 16;  // below: the listener's and the wake-up's tags
};
