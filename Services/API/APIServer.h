#pragma once

// The local API: HTTP/1.1 on 127.0.0.1, port 7419 or the next free one up
// to 7429, for programs the user allowed once. The one object that owns all
// of its state: the listener, the client registry (api-clients.json, mode
// 0600), the rate limiter, the event streams, the waiting access request and
// the access throttle. It writes the discovery file api.json (mode 0600)
// while it listens and removes it when it stops and when it is destroyed.
//
// Everything runs on the main queue: the listener hands complete requests
// and the hang-ups of held connections over by connection id (it times out
// incomplete requests itself); the caller lookup and the link-handler lookup
// run elsewhere and come back. App/ makes it and calls start()/stop() as the
// "APIEnabled" setting says.
//
// A client's last use is kept to within a minute; new stamps are written to
// api-clients.json together, kSaveDelay seconds after the first of them (and
// when the server is destroyed), while approvals, revocations and approved
// link schemes are written at once. A write of api-clients.json that failed
// is made again by itself (SaveRetry) and once more when the server is
// destroyed; one of api.json is made again while the server listens.
//
//   APIServer server(backends, configuration);
//   server.applyEnabledSetting();

#include "IslandCore/API/APIClient.h"
#include "IslandCore/API/APIError.h"
#include "IslandCore/API/APIRateLimiter.h"
#include "IslandCore/API/AuthThrottle.h"
#include "IslandCore/API/HTTPRequest.h"
#include "Platform/AliveToken.h"
#include "Platform/CallerLookup.h"
#include "Platform/Cancellable.h"
#include "Platform/HTTPListener.h"
#include "Platform/MainQueue.h"
#include "Platform/Published.h"
#include "Platform/WorkItem.h"
#include "Services/API/APIActivities.h"
#include "Services/API/APIConsent.h"
#include "Services/API/APIMusic.h"
#include "Services/API/APIShelf.h"
#include "Services/API/APITokens.h"
#include "Services/Shell/SaveRetry.h"
#include "Services/Shell/StoreFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

class APIServer : private APIActivities::Owner {
public:
    using ConnectionID = HTTPListener::ConnectionID;

    static constexpr uint16_t kFirstPort = 7419;
    static constexpr uint16_t kLastPort = 7429;
    static constexpr double kKeepAliveInterval = 25;
    static constexpr double kTouchInterval = 60;
    static constexpr double kSaveDelay = 5;
    static constexpr const char* kDiscoveryFile = "api.json";
    static constexpr const char* kClientsFile = "api-clients.json";
    static constexpr std::size_t kClientsSizeLimit = StoreFile::kSmall;

    struct Backends {
        MainQueue& queue;
        HTTPListener& listener;
        CallerLookup& callers;
        APIConsent& consent;
        APIActivities& activities;
        APIMusic& music;
        APIShelf& shelf;
        // Seconds on a clock that never jumps (rate limits and the access throttle).
        std::function<double()> monotonicNow;
        APITokens::RandomSource random;
    };

    struct Configuration {
        std::filesystem::path supportFolder;
        std::string version = "dev";
        int64_t pid = 0;
        // Our uid: callers whose socket another user owns are refused.
        uint32_t uid = 0;
        std::function<bool()> apiEnabled = [] { return false; };
        // The ports tried, in order: the first given to start() up to this one.
        uint16_t lastPort = kLastPort;
    };

    APIServer(Backends backends, Configuration configuration);
    ~APIServer() override;
    APIServer(const APIServer&) = delete;
    APIServer& operator=(const APIServer&) = delete;

    // start(kFirstPort) when apiEnabled() holds, else stop().
    void applyEnabledSetting();
    // Listens on `port` or the next free one up to the last port, writes api.json
    // and starts the keep-alive comments and the island and music observers.
    // Does nothing while started.
    void start(uint16_t port = kFirstPort);
    // Stops listening, ends every event stream and removes api.json.
    // Requests in flight and a waiting access request go on.
    void stop();
    bool isStarted() const { return started_; }

    // The port listened on; none while not listening.
    const Published<std::optional<uint16_t>>& port() const { return port_; }
    // Where api.json is written while the server listens.
    std::filesystem::path discoveryFile() const { return configuration_.supportFolder / kDiscoveryFile; }
    // Why the server is not reachable although it was started (no free port,
    // api.json not written); none otherwise.
    const Published<std::optional<std::string>>& problem() const { return problem_; }
    // The allowed clients, in order of approval.
    const Published<std::vector<APIClient>>& clients() const { return clients_; }

    // Removes the client, ends its activities and closes its event streams.
    void revoke(const std::string& clientID);

    bool hasApproved(const std::string& scheme, const std::string& clientID) const override;
    void approve(const std::string& scheme, const std::string& clientID) override;

    // Writes an event to every stream that matches the target client and holds the scope.
    void emitEvent(const std::string& name, const nlohmann::json& payload,
                   const std::optional<std::string>& targetClientID, const std::optional<APIScope> scope);
    // Writes the keep-alive comment to every stream.
    void broadcastComment();

    // Connections handed over and not yet answered or closed: event streams
    // and a waiting access request.
    size_t openConnectionCount() const { return open_.size(); }
    size_t streamCount() const { return streams_.size(); }

private:
    struct Stream {
        APIClient client;
    };
    struct Answer {
        int status;
        nlohmann::json body;
    };

    // Connections.
    HTTPListener::Handlers handlers();
    void gone(ConnectionID id);
    void send(ConnectionID id, int status, const nlohmann::json& body);
    void reply(ConnectionID id, const APIError& error);
    void finish(ConnectionID id, std::string response);
    void cancel(ConnectionID id);
    void writeDiscovery();
    void removeDiscovery();

    // Registry.
    void loadClients();
    void save();
    void touch(const APIClient& client);
    const APIClient* clientWithID(const std::string& id) const;

    // Routes.
    void handle(const HTTPRequest& request, ConnectionID id, uint16_t callerPort);
    void route(const HTTPRequest& request, ConnectionID id, const std::vector<std::string>& rest,
               const APIClient& client);
    nlohmann::json info() const;
    nlohmann::json nowPlaying(const std::optional<NowPlayingSnapshot>& snapshot) const;
    void island(const IslandCommand& command);
    void media(const MediaCommand& command);
    void subscribe(ConnectionID id, const APIClient& client);

    // Access requests.
    void requestAccess(const HTTPRequest& request, ConnectionID id, uint16_t callerPort);
    void identified(ConnectionID id, const AuthRequest& request, const CallerInfo& caller);
    void answerAccess(ConnectionID id, const AuthRequest& request, const std::optional<std::string>& program,
                      bool allowed);

    // Events.
    void activityClicked(const std::string& clientID, const std::string& activityID) override;
    void observeIsland();

    Backends backends_;
    Configuration configuration_;
    StoreFile clientsFile_;
    Published<std::optional<uint16_t>> port_;
    Published<std::optional<std::string>> problem_;
    Published<std::vector<APIClient>> clients_;
    // Last uses not yet in clients_, by client id, and their pending write.
    std::map<std::string, Date> stamps_;
    WorkItem saveWork_;
    SaveRetry clientsRetry_;
    SaveRetry discoveryRetry_;
    APIRateLimiter limiter_{20, 40};
    AuthThrottle authThrottle_{5, 60};
    bool started_ = false;
    bool listening_ = false;
    Cancellable keepAlive_;
    Cancellable nowPlayingObserver_;
    std::set<ConnectionID> open_;
    std::map<ConnectionID, Stream> streams_;
    // The connection whose access request waits, and its consent question once shown.
    std::optional<ConnectionID> pending_;
    std::optional<APIConsent::QuestionID> pendingQuestion_;
    AliveToken alive_;
};
