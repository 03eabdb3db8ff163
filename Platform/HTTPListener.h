#pragma once

// A TCP listener on 127.0.0.1 that reads HTTP requests, for the local API.
// The backend owns the sockets: it accepts (closing at once, unanswered, any
// connection beyond APILimits::maxConnections open ones), reads and parses
// each connection's bytes (HTTPSupport::parse) and closes, unanswered, a
// connection whose request is not complete APILimits::readTimeout seconds
// after it was accepted. The main queue hears of a connection only once its
// bytes are complete: by 64-bit connection id, that it sent a request or
// bytes that can never be a request. From then on the main thread holds the
// connection until it finishes or cancels it; if the connection ends before
// that (the peer closes its side or fails, a stream overflows), it is
// reported gone, once. After a request the connection is still read, and its
// input discarded, until the peer closes its side.
//
// Backends: EpollHTTPListener (Platform/Linux: one I/O thread of its own) in
// the application, FakeHTTPListener in tests. Main thread only.

#include "IslandCore/API/HTTPRequest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <system_error>

class HTTPListener {
public:
    using ConnectionID = uint64_t;

    struct Handlers {
        // A complete request and the caller's TCP port.
        std::function<void(ConnectionID, HTTPRequest, uint16_t callerPort)> request;
        // Bytes that can never form a request, with the parser's reason.
        std::function<void(ConnectionID, std::string reason)> invalid;
        std::function<void(ConnectionID)> gone;
    };

    virtual ~HTTPListener() = default;

    // Binds 127.0.0.1:`port` (address reuse allowed, never port sharing) and
    // starts accepting; the handlers run on the main queue. Fails with the
    // system's error (the port is taken, for one) and changes nothing then.
    // Listening again first stops the earlier listening socket.
    virtual std::error_code listen(uint16_t port, Handlers handlers) = 0;
    // Closes the listening socket; open connections go on.
    virtual void stopListening() = 0;
    // Sends `bytes` as the last thing on the connection: everything is
    // written, the sending side shut, the peer's input briefly drained, then
    // the connection closed (closing with unread input would reset it and
    // lose the answer). It is not reported gone after this.
    virtual void finish(ConnectionID id, std::string bytes) = 0;
    // Sends `bytes` and keeps the connection open (event streams). A
    // connection with more than APILimits::maxUnsentStreamBytes unsent is closed.
    virtual void write(ConnectionID id, std::string bytes) = 0;
    // Closes the connection at once, without an answer. It is not reported gone.
    virtual void cancel(ConnectionID id) = 0;
};
