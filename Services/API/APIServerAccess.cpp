// Access requests: POST /v1/auth, the one route without a token. One request
// may wait at a time, five are accepted a minute; the caller's program is
// looked up and the user asked in the consent window; "Allow" registers a
// client and answers its token, once.

#include "Services/API/APIServer.h"

#include "IslandCore/API/APIJSON.h"
#include "IslandCore/API/APIValidation.h"
#include "IslandCore/Foundation/UnicodeText.h"
#include "Platform/Log.h"
#include "Platform/RandomUUID.h"

#include <algorithm>

void APIServer::requestAccess(const HTTPRequest& request, ConnectionID id, uint16_t callerPort) {
    AuthRequest auth;
    try {
        auth = APIValidation::decodeAuth(request.body);
        APIValidation::check(auth);
    } catch (const APIError& error) {
        reply(id, error);
        return;
    }
    if (pending_) {
        reply(id, APIError(409, "consent_pending", "Another app is waiting for an answer"));
        return;
    }
    if (!authThrottle_.allow(backends_.monotonicNow())) {
        reply(id, APIError(429, "rate_limited", "Too many access requests; try again in a minute"));
        return;
    }
    // From here a hang-up of the caller withdraws the request (see gone()).
    pending_ = id;
    pendingQuestion_.reset();
    AliveToken::Guard life = alive_.guard();
    const uint16_t serverPort = port_.value().value_or(0);
    backends_.callers.lookup(callerPort, serverPort, [this, life, id, auth](CallerInfo caller) {
        if (life) identified(id, auth, caller);
    });
}

void APIServer::identified(ConnectionID id, const AuthRequest& request, const CallerInfo& caller) {
    if (pending_ != id) return;  // withdrawn meanwhile
    if (caller.uid && *caller.uid != configuration_.uid) {
        // Another user's program: never shown to this user as if it were theirs.
        pending_.reset();
        reply(id, APIError(403, "denied", "The user didn't allow access"));
        return;
    }
    AliveToken::Guard life = alive_.guard();
    const std::optional<std::string> program = caller.program;
    pendingQuestion_ = backends_.consent.ask(request.name, program, request.scopes, request.reason,
                                             [this, life, id, request, program](bool allowed) {
                                                 if (life) answerAccess(id, request, program, allowed);
                                             });
}

void APIServer::answerAccess(ConnectionID id, const AuthRequest& request, const std::optional<std::string>& program,
                             bool allowed) {
    if (pending_ != id) return;  // withdrawn: nothing is sent
    pending_.reset();
    pendingQuestion_.reset();
    if (!allowed) {
        reply(id, APIError(403, "denied", "The user didn't allow access"));
        return;
    }
    const auto token = APITokens::make(backends_.random);
    if (!token) {
        reply(id, APIError(500, "internal", "The system's random source failed; no token was made"));
        return;
    }
    APIClient client;
    client.id = randomUUID().toString();
    client.name = std::string(UnicodeText::trimmingWhitespace(request.name));
    client.tokenHash = APITokens::hash(*token);
    client.scopes = request.scopes;
    std::ranges::sort(client.scopes,
                      [](APIScope a, APIScope b) { return kAPIScopeNames.toString(a) < kAPIScopeNames.toString(b); });
    client.scopes.erase(std::unique(client.scopes.begin(), client.scopes.end()), client.scopes.end());
    client.created = backends_.queue.now();
    client.program = program;

    auto clients = clients_.value();
    clients.push_back(client);
    clients_.set(std::move(clients));
    save();
    std::string scopes;
    for (const std::string& name : client.scopeNames()) scopes += (scopes.empty() ? "" : ",") + name;
    Log::app().info("api: allowed %{public}s %{public}s", client.name, scopes);
    send(id, 201, {{"scopes", client.scopeNames()}, {"token", *token}});
}
