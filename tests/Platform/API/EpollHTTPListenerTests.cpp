#include "IslandCore/API/APILimits.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Platform/Linux/EpollHTTPListener.h"
#include "Platform/Linux/UniqueFd.h"
#include "tests/TestComponents.h"
#include "tests/nowplaying/TestProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Listens on a port that was free a moment ago. The main queue hears of
// everything the listener posts to it, in `posted`.
struct ListenerBench {
    VirtualMainQueue queue;
    EpollHTTPListener listener;
    uint16_t port = 0;
    std::map<HTTPListener::ConnectionID, HTTPRequest> requests;
    std::map<HTTPListener::ConnectionID, std::string> invalid;
    std::vector<HTTPListener::ConnectionID> gone;

    explicit ListenerBench(double readTimeout = APILimits::readTimeout) : listener(queue, readTimeout) {
        HTTPListener::Handlers handlers;
        handlers.request = [this](auto id, HTTPRequest request, uint16_t) { requests[id] = std::move(request); };
        handlers.invalid = [this](auto id, std::string reason) { invalid[id] = std::move(reason); };
        handlers.gone = [this](auto id) { gone.push_back(id); };
        for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
            const uint16_t candidate = freePort();
            if (!listener.listen(candidate, handlers)) port = candidate;
        }
    }

    static uint16_t freePort() {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    UniqueFd connect() const {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    bool waitFor(const std::function<bool()>& condition) { return queue.runUntil(condition, 10); }
};

void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Everything the peer sends until it closes (or 10 s pass).
std::string readToEnd(int fd) {
    std::string out;
    char chunk[4096];
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

// Up to `size` bytes, as they arrive (or until 10 s pass without any).
std::string readAtMost(int fd, size_t size) {
    std::string out;
    char chunk[4096];
    while (out.size() < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, size - out.size()), 0);
        if (n <= 0) break;
        out.append(chunk, static_cast<size_t>(n));
    }
    return out;
}

TEST(EpollHTTPListener, ARequestInSeveralSegmentsIsHandedOverWhole) {
    ListenerBench bench;
    ASSERT_NE(bench.port, 0);
    UniqueFd client = bench.connect();
    sendAll(client.get(), "PUT /v1/activities/x HTTP/1.1\r\nContent-Length: 12\r\n\r\n{\"text\"");
    sendAll(client.get(), ":\"a\"}");
    ASSERT_TRUE(bench.waitFor([&] { return bench.requests.size() == 1; }));
    const auto id = bench.requests.begin()->first;
    EXPECT_EQ(bench.requests[id].body, "{\"text\":\"a\"}");

    bench.listener.finish(id, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(readToEnd(client.get()), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    // The main thread ended it: nothing more is told.
    bench.queue.runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(bench.gone.empty());
}

// Incomplete requests are the listener's alone: the main queue is never
// woken for them, and the read timeout (counted from acceptance, not from
// the last byte) closes them unanswered on the listener's own thread.
TEST(EpollHTTPListener, IncompleteRequestsTimeOutWithoutTheMainQueue) {
    ListenerBench bench(0.5);
    UniqueFd silent = bench.connect();
    UniqueFd trickling = bench.connect();
    sendAll(trickling.get(), "GET /v1 HTTP/1.1\r\n");
    const auto connected = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sendAll(trickling.get(), "X-Slow: 1\r\n");
    }
    EXPECT_EQ(readToEnd(silent.get()), "");
    EXPECT_EQ(readToEnd(trickling.get()), "");
    EXPECT_GE(std::chrono::steady_clock::now() - connected, std::chrono::milliseconds(450));
    EXPECT_EQ(bench.queue.pendingCount(), 0u) << "the main queue was woken for connections it never held";

    // A request that is complete in time is handed over and held past the limit.
    UniqueFd prompt = bench.connect();
    sendAll(prompt.get(), "GET /v1 HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(bench.waitFor([&] { return bench.requests.size() == 1; }));
    bench.queue.runUntil([] { return false; }, 0.8);
    EXPECT_TRUE(bench.gone.empty());
    bench.listener.finish(bench.requests.begin()->first, "HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_EQ(readToEnd(prompt.get()), "HTTP/1.1 204 No Content\r\n\r\n");
}

// The listening socket's queue is the system's maximum, not a fixed 128.
TEST(EpollHTTPListener, TheListenQueueIsTheSystemsMaximum) {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int maximum = 0;
    REQUIRE_COMPONENT(static_cast<bool>(in >> maximum), "no /proc/sys/net/core/somaxconn");
    EXPECT_EQ(EpollHTTPListener::listenBacklog(), maximum);
    REQUIRE_COMPONENT(TestComponents::findProgram("ss"), "needs ss (iproute2)");
    ListenerBench bench;
    // For a listening socket, ss shows the queue's size as Send-Q.
    const auto listed =
        runProgram({"ss", "-Hltn", "sport = :" + std::to_string(bench.port)}, {}, std::chrono::seconds(30));
    ASSERT_TRUE(listed && listed->status == 0);
    std::istringstream columns(listed->output);
    std::string state;
    int received = -1, queue = -1;
    columns >> state >> received >> queue;
    EXPECT_EQ(queue, maximum) << listed->output;
}

TEST(EpollHTTPListener, HalfARequestThenEndOfInputIsDroppedUnanswered) {
    ListenerBench bench;
    UniqueFd client = bench.connect();
    sendAll(client.get(), "GET /v1 HTTP/1.1\r\nHost: 127");
    ::shutdown(client.get(), SHUT_WR);
    EXPECT_EQ(readToEnd(client.get()), "");
    EXPECT_EQ(bench.queue.pendingCount(), 0u) << "the main queue never held it";
}

TEST(EpollHTTPListener, AnAnswerSurvivesUnreadInput) {
    // The peer sends far more than the request and never reads until the end;
    // closing on unread input would reset the connection and lose the answer.
    ListenerBench bench;
    UniqueFd client = bench.connect();
    const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 2\r\n\r\n{}";
    sendAll(client.get(), "GET /v1 HTTP/2.0\r\n\r\n" + std::string(200000, 'x'));
    ASSERT_TRUE(bench.waitFor([&] { return bench.invalid.size() == 1; }));
    EXPECT_EQ(bench.invalid.begin()->second, "bad request line");
    bench.listener.finish(bench.invalid.begin()->first, answer);
    EXPECT_EQ(readToEnd(client.get()), answer);
}

TEST(EpollHTTPListener, AnsweredConnectionsGiveUpTheirPlaceButTheCapHolds) {
    ListenerBench bench;
    const auto requestAll = [&](std::vector<UniqueFd>& clients, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            clients.push_back(bench.connect());
            sendAll(clients.back().get(), "GET /v1 HTTP/1.1\r\n\r\n");
        }
    };
    // 64 requests answered; their clients keep the sockets open, so the
    // answers wait to be drained.
    std::vector<UniqueFd> answered;
    requestAll(answered, 64);
    ASSERT_TRUE(bench.waitFor([&] { return bench.requests.size() == 64; }));
    const std::string answer = "HTTP/1.1 200 OK\r\n\r\n";
    for (const auto& [id, request] : bench.requests) bench.listener.finish(id, answer);
    // Each client has its answer before the next ones connect, as a client
    // that reconnects after being answered would.
    std::vector<std::string> received;
    for (const UniqueFd& client : answered) received.push_back(readAtMost(client.get(), answer.size()));

    // A client that reconnects at once is served, up to 64 unanswered at a time.
    std::vector<UniqueFd> waiting;
    requestAll(waiting, 64);
    ASSERT_TRUE(bench.waitFor([&] { return bench.requests.size() == 128; }));
    UniqueFd refused = bench.connect();
    EXPECT_EQ(readToEnd(refused.get()), "");
    EXPECT_EQ(bench.requests.size(), 128u);
    for (size_t i = 0; i < answered.size(); ++i) EXPECT_EQ(received[i] + readToEnd(answered[i].get()), answer);
}

TEST(EpollHTTPListener, AStreamThatStopsReadingIsClosed) {
    ListenerBench bench;
    UniqueFd client = bench.connect();
    sendAll(client.get(), "GET /v1/events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(bench.waitFor([&] { return bench.requests.size() == 1; }));
    const auto id = bench.requests.begin()->first;
    // The client reads nothing; the kernel's buffers fill, then our 256 KiB.
    for (int i = 0; i < 400 && bench.gone.empty(); ++i) {
        bench.listener.write(id, std::string(64 * 1024, 'e'));
        bench.queue.runUntil([&] { return !bench.gone.empty(); }, 0.01);
    }
    EXPECT_TRUE(bench.waitFor([&] { return bench.gone.size() == 1; }));
}

}  // namespace

namespace {

TEST(EpollHTTPListenerQuit, GoingAwayWhileTheThreadRunsCommandsNeverHangs) {
    // The I/O thread may be between its look for "quit" and taking the
    // commands when the quit arrives; it must still end. Many listeners go
    // away while the main thread keeps the I/O thread busy with commands;
    // a hang fails the test instead of waiting for the test's time limit. A
    // hang is a round that never ends: a slow machine only takes longer.
    std::atomic<bool> done{false};
    std::atomic<int> rounds{0};
    std::thread churn([&done, &rounds] {
        VirtualMainQueue queue;
        for (int round = 0; round < 20000; ++round) {
            {
                EpollHTTPListener listener(queue, 1.0);
                for (int i = 0; i < round % 40; ++i) listener.cancel(HTTPListener::ConnectionID(i + 1));
            }
            rounds = round + 1;
        }
        done = true;
    });
    int seen = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        if (const int n = rounds; n != seen) {
            seen = n;
            lastProgress = now;
        } else if (now - lastProgress > std::chrono::seconds(60)) {
            ADD_FAILURE() << "a listener's destructor never returned (round " << seen + 1 << ")";
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    churn.join();
}

}  // namespace
