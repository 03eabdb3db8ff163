#pragma once

// A small HTTP server on 127.0.0.1 for tests of HTTP clients: every request
// is recorded (request line and headers) and answered by the test's handler,
// which may also drop the connection without answering.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool drop = false;  // close the connection without a word
    };
    struct Request {
        std::string line;  // "GET /path?query HTTP/1.1"
        std::string head;  // the request line and headers, as received
        std::string target() const;  // "/path?query"
        // The value of a header (name compared without case); empty when absent.
        std::string header(const std::string& name) const;
    };
    using Handler = std::function<Answer(const Request&)>;

    explicit LoopbackHttpServer(Handler handler);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string base() const;
    std::vector<Request> requests();
    // Replaces the handler for the requests that follow.
    void setHandler(Handler handler);

private:
    void run();

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};
