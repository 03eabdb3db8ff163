#pragma once

// The local API server over fakes and a virtual clock, with helpers that
// send one request and read the answer the server wrote.

#include "tests/Services/API/APIFakes.h"

#include "Platform/Fake/FakeCallerLookup.h"
#include "Platform/Fake/FakeHTTPListener.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/API/APIServer.h"
#include "Services/Island/LiveActivityCenter.h"
#include "tests/Support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace APITesting {

namespace fs = std::filesystem;

struct Response {
    int status = 0;
    std::string body;
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    std::string code() const {
        const auto j = json();
        return j.is_object() && j.contains("error") ? j["error"]["code"].get<std::string>() : "";
    }
    std::string message() const {
        const auto j = json();
        return j.is_object() && j.contains("error") ? j["error"]["message"].get<std::string>() : "";
    }
};

inline Response parseResponse(const std::string& bytes) {
    Response response;
    if (bytes.size() < 12) return response;
    response.status = std::stoi(bytes.substr(9, 3));
    const size_t head = bytes.find("\r\n\r\n");
    if (head != std::string::npos) response.body = bytes.substr(head + 4);
    return response;
}

struct Bench {
    TempFolder folder;
    VirtualMainQueue queue;
    FakeHTTPListener listener;
    FakeCallerLookup callers{queue};
    RecordingPresenter presenter;
    APIConsent consent{queue, presenter};
    LiveActivityCenter centre{queue};
    FakeSoundPlayer sounds;
    FakeWorkspace workspace;
    APIActivities activities{{queue, centre, sounds, workspace, consent}};
    FakeMusic music;
    // What the server is made with: `music` unless a test gives another player.
    APIMusic* player = &music;
    FakeShelf shelf;
    FakeIsland island;
    bool randomWorks = true;
    bool enabled = true;
    double monotonic = 1000;
    const Date start = queue.now();
    std::unique_ptr<APIServer> server;

    Bench() { makeServer(); }

    void makeServer() {
        server.reset();
        APIServer::Backends backends{queue,
                                     listener,
                                     callers,
                                     consent,
                                     activities,
                                     *player,
                                     shelf,
                                     [this] { return monotonic + queue.now().secondsSince(start); },
                                     [this](std::span<uint8_t> bytes) {
                                         if (!randomWorks) return false;
                                         return APITokens::systemRandom()(bytes);
                                     }};
        APIServer::Configuration configuration;
        configuration.supportFolder = folder.path();
        configuration.version = "1.2.3";
        configuration.pid = 4242;
        configuration.uid = 1000;
        configuration.apiEnabled = [this] { return enabled; };
        callers.answer = CallerInfo{1000u, std::string("/usr/bin/curl")};
        server = std::make_unique<APIServer>(backends, configuration);
    }

    // Moves the virtual clock (the monotonic clock moves with it).
    void advance(double seconds) { queue.advance(seconds); }

    HTTPRequest request(const std::string& method, const std::string& path, const std::string& body = "",
                        const std::optional<std::string>& token = std::nullopt) {
        HTTPRequest r;
        r.method = method;
        r.path = path;
        r.body = body;
        r.headers["host"] = "127.0.0.1:7419";
        if (token) r.headers["authorization"] = "Bearer " + *token;
        return r;
    }

    // Sends the request on a new connection and runs what is due; the answer, if any.
    Response call(HTTPRequest r, HTTPListener::ConnectionID* connection = nullptr) {
        const auto id = listener.connect();
        if (connection) *connection = id;
        listener.send(id, std::move(r));
        queue.runDue();
        return parseResponse(listener.connections[id].written);
    }
    Response call(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::optional<std::string>& token = std::nullopt) {
        return call(request(method, path, body, token));
    }

    // Asks for access and lets the user allow it; the token.
    std::string allow(const std::string& scopes, const std::string& name = "Deploy") {
        const auto id = listener.connect();
        listener.send(id, request("POST", "/v1/auth", R"({"name":")" + name + R"(","scopes":)" + scopes + "}"));
        queue.runDue();
        advance(1);
        if (presenter.answer) presenter.answer(true);
        queue.runDue();
        const Response response = parseResponse(listener.connections[id].written);
        if (response.status != 201) throw std::runtime_error("not allowed: " + response.body);
        return response.json()["token"].get<std::string>();
    }
};

}  // namespace APITesting
