#pragma once

// A listener driven by the test: it "connects" clients, delivers their
// requests and hang-ups through the handlers, and records what the service
// sent, wrote and cancelled. Ports in `takenPorts` fail as in use.

#include "Platform/HTTPListener.h"

#include <map>
#include <set>
#include <string>

class FakeHTTPListener final : public HTTPListener {
public:
    struct Connection {
        std::string written;  // everything sent, in order
        bool finished = false;  // closed after an answer
        bool cancelled = false;  // closed without an answer
        bool gone = false;
    };

    std::error_code listen(uint16_t port, Handlers handlers) override {
        listenAttempts.push_back(port);
        if (takenPorts.contains(port)) return std::make_error_code(std::errc::address_in_use);
        listeningPort = port;
        handlers_ = std::move(handlers);
        return {};
    }
    void stopListening() override { listeningPort = 0; }

    void finish(ConnectionID id, std::string bytes) override {
        Connection& c = connections[id];
        if (c.gone) return;
        c.written += bytes;
        c.finished = true;
        c.gone = true;  // closed, without telling the service that ended it
    }
    void write(ConnectionID id, std::string bytes) override {
        if (!connections[id].gone) connections[id].written += bytes;
    }
    void cancel(ConnectionID id) override {
        Connection& c = connections[id];
        if (c.gone) return;
        c.cancelled = true;
        c.gone = true;
    }

    // ---- the test's side
    // A connection whose request is still on its way: the service hears of it with send().
    ConnectionID connect() {
        const ConnectionID id = ++lastID_;
        connections[id];
        return id;
    }
    void send(ConnectionID id, HTTPRequest request, uint16_t callerPort = 50000) {
        if (handlers_.request) handlers_.request(id, std::move(request), callerPort);
    }
    void sendInvalid(ConnectionID id, std::string reason) {
        if (handlers_.invalid) handlers_.invalid(id, std::move(reason));
    }
    // The peer closes (or the connection fails) while the service holds the connection.
    void hangUp(ConnectionID id) {
        Connection& c = connections[id];
        if (c.gone) return;
        c.gone = true;
        if (handlers_.gone) handlers_.gone(id);
    }

    std::map<ConnectionID, Connection> connections;
    std::set<uint16_t> takenPorts;
    std::vector<uint16_t> listenAttempts;
    uint16_t listeningPort = 0;

private:
    Handlers handlers_;
    ConnectionID lastID_ = 0;
};
