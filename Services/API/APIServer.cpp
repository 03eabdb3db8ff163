#include "Services/API/APIServer.h"

#include "IslandCore/API/APIJSON.h"
#include "IslandCore/API/HTTPSupport.h"
#include "Platform/Log.h"
#include "Services/Island/IslandCommands.h"
#include "Services/Shell/AppPaths.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr mode_t kPrivateFile = 0600;

}  // namespace

APIServer::APIServer(Backends backends, Configuration configuration)
    : backends_(std::move(backends)),
      configuration_(std::move(configuration)),
      clientsFile_(configuration_.supportFolder / kClientsFile, kClientsSizeLimit, kPrivateFile) {
    loadClients();
    backends_.activities.setOwner(this);
}

APIServer::~APIServer() {
    // Stamps not yet written, or a write that failed: one more try.
    if (!stamps_.empty() || clientsRetry_.owed()) save();
    if (started_) stop();
    // A discovery file must not outlive the process it names.
    removeDiscovery();
    backends_.activities.setOwner(nullptr);
    IslandCommands::shared().onStateChange = nullptr;
}

// ---- starting and stopping

void APIServer::applyEnabledSetting() {
    if (configuration_.apiEnabled && configuration_.apiEnabled())
        start(kFirstPort);
    else
        stop();
}

void APIServer::start(uint16_t first) {
    if (started_) return;
    started_ = true;
    problem_.set(std::nullopt);
    for (uint32_t port = first; port <= configuration_.lastPort; ++port) {
        const std::error_code error = backends_.listener.listen(static_cast<uint16_t>(port), handlers());
        if (error) {
            Log::app().error("api: port %d failed: %{public}s", port, error.message());
            continue;
        }
        listening_ = true;
        port_.set(static_cast<uint16_t>(port));
        Log::app().info("api: listening on 127.0.0.1:%d", port);
        writeDiscovery();
        break;
    }
    if (!listening_)
        problem_.set("No free port from " + std::to_string(first) + " to " + std::to_string(configuration_.lastPort));
    observeIsland();
    AliveToken::Guard life = alive_.guard();
    keepAlive_ = backends_.queue.scheduleRepeating(kKeepAliveInterval, 1.0, [this, life] {
        if (life) broadcastComment();
    });
}

void APIServer::stop() {
    if (listening_) backends_.listener.stopListening();
    listening_ = false;
    started_ = false;
    if (port_.value()) port_.set(std::nullopt);
    if (problem_.value()) problem_.set(std::nullopt);
    keepAlive_.cancel();
    discoveryRetry_.cancel();
    std::vector<ConnectionID> streams;
    for (const auto& [id, stream] : streams_) streams.push_back(id);
    for (ConnectionID id : streams) cancel(id);
    removeDiscovery();
}

void APIServer::writeDiscovery() {
    const nlohmann::json discovery{{"api", 1},
                                   {"host", "127.0.0.1"},
                                   {"pid", configuration_.pid},
                                   {"port", port_.value().value_or(0)},
                                   {"version", configuration_.version}};
    const auto text = APIJSON::compact(discovery);
    if (!text) return;
    // Pretty-printed, one member per line, keys sorted.
    const bool written =
        AppPaths::writeData(discovery.dump(2) + "\n", configuration_.supportFolder / kDiscoveryFile, kPrivateFile);
    const std::string problem = std::string("Couldn't write ") + kDiscoveryFile;
    if (!written)
        problem_.set(problem);
    else if (problem_.value() == problem)
        problem_.set(std::nullopt);
    // Tried again while the server listens; the retry dies with the server, and stop() cancels it.
    discoveryRetry_.saved(written, backends_.queue, [this] {
        if (listening_) writeDiscovery();
    });
}

void APIServer::removeDiscovery() {
    std::error_code ignored;
    std::filesystem::remove(configuration_.supportFolder / kDiscoveryFile, ignored);
}

// ---- connections

HTTPListener::Handlers APIServer::handlers() {
    AliveToken::Guard life = alive_.guard();
    HTTPListener::Handlers handlers;
    handlers.request = [this, life](ConnectionID id, HTTPRequest request, uint16_t callerPort) {
        if (!life) return;
        open_.insert(id);
        handle(request, id, callerPort);
    };
    handlers.invalid = [this, life](ConnectionID id, std::string reason) {
        if (!life) return;
        open_.insert(id);
        reply(id, APIError(400, "bad_request", reason));
    };
    handlers.gone = [this, life](ConnectionID id) {
        if (life) gone(id);
    };
    return handlers;
}

void APIServer::gone(ConnectionID id) {
    open_.erase(id);
    streams_.erase(id);
    if (pending_ == id) {
        // The caller hung up while its access request waited: withdraw it,
        // answering only its own consent question.
        pending_.reset();
        if (pendingQuestion_) backends_.consent.withdraw(*pendingQuestion_);
        pendingQuestion_.reset();
    }
}

void APIServer::send(ConnectionID id, int status, const nlohmann::json& body) {
    finish(id, HTTPSupport::response(status, APIJSON::body(body)));
}

void APIServer::reply(ConnectionID id, const APIError& error) {
    finish(id, HTTPSupport::response(error.status, error.json()));
}

void APIServer::finish(ConnectionID id, std::string response) {
    open_.erase(id);
    backends_.listener.finish(id, std::move(response));
}

void APIServer::cancel(ConnectionID id) {
    open_.erase(id);
    streams_.erase(id);
    backends_.listener.cancel(id);
}

// ---- the client registry

void APIServer::loadClients() {
    // An unusable registry is set aside at once; until it could be, nothing replaces it.
    constexpr std::string_view instead = "no client is allowed";
    if (auto json = clientsFile_.read(instead)) {
        if (auto clients = APIClient::listFromJson(*json)) {
            clients_.set(std::move(*clients));
            return;
        }
        clientsFile_.reject("not a list of clients", instead);
    }
    clientsFile_.moveKeptFileAside(backends_.queue.now());
}

void APIServer::save() {
    saveWork_.cancel();
    if (!stamps_.empty()) {
        auto clients = clients_.value();
        for (APIClient& client : clients)
            if (const auto stamp = stamps_.find(client.id); stamp != stamps_.end()) client.lastUsed = stamp->second;
        stamps_.clear();
        clients_.set(std::move(clients));
    }
    nlohmann::json list = nlohmann::json::array();
    for (const APIClient& client : clients_.value()) list.push_back(client.toJson());
    // The retry dies with the server.
    clientsRetry_.saved(clientsFile_.write(list, backends_.queue.now()), backends_.queue, [this] { save(); });
}

const APIClient* APIServer::clientWithID(const std::string& id) const {
    for (const APIClient& client : clients_.value())
        if (client.id == id) return &client;
    return nullptr;
}

void APIServer::touch(const APIClient& client) {
    const APIClient* entry = clientWithID(client.id);
    if (!entry) return;  // revoked meanwhile
    const Date now = backends_.queue.now();
    const auto stamp = stamps_.find(client.id);
    const std::optional<Date> lastUsed = stamp != stamps_.end() ? std::optional(stamp->second) : entry->lastUsed;
    if (lastUsed && now.secondsSince(*lastUsed) <= kTouchInterval) return;
    const bool writeDue = !stamps_.empty();
    stamps_[client.id] = now;
    if (writeDue) return;
    AliveToken::Guard life = alive_.guard();
    saveWork_ = backends_.queue.postAfter(kSaveDelay, [this, life] {
        if (life) save();
    });
}

void APIServer::revoke(const std::string& clientID) {
    auto clients = clients_.value();
    std::erase_if(clients, [&](const APIClient& c) { return c.id == clientID; });
    clients_.set(std::move(clients));
    save();
    backends_.activities.endAll(clientID);
    std::vector<ConnectionID> closing;
    for (const auto& [id, stream] : streams_)
        if (stream.client.id == clientID) closing.push_back(id);
    for (ConnectionID id : closing) cancel(id);
}

bool APIServer::hasApproved(const std::string& scheme, const std::string& clientID) const {
    const APIClient* client = clientWithID(clientID);
    if (!client || !client->approvedSchemes) return false;
    return std::ranges::find(*client->approvedSchemes, scheme) != client->approvedSchemes->end();
}

void APIServer::approve(const std::string& scheme, const std::string& clientID) {
    auto clients = clients_.value();
    const auto it = std::ranges::find_if(clients, [&](const APIClient& c) { return c.id == clientID; });
    if (it == clients.end()) return;
    if (!it->approvedSchemes) it->approvedSchemes.emplace();
    it->approvedSchemes->push_back(scheme);
    clients_.set(std::move(clients));
    save();
}
