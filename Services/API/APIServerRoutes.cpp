// The request pipeline: the guards in their fixed order (web pages and
// foreign hosts, the /v1 prefix, the token, the rate limit), then the route
// table, each route checking its scope before it reads its body.

#include "Services/API/APIServer.h"

#include "IslandCore/API/APIJSON.h"
#include "IslandCore/API/APILimits.h"
#include "IslandCore/API/APIValidation.h"
#include "IslandCore/API/HTTPSupport.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "Services/Island/IslandCommands.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<std::string> pieces(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

void need(APIScope scope, const APIClient& client) {
    if (!client.has(scope))
        throw APIError(403, "missing_scope",
                       "This app wasn't allowed '" + std::string(kAPIScopeNames.toString(scope)) +
                           "'; ask for it with POST /v1/auth");
}

const nlohmann::json kOK{{"ok", true}};

}  // namespace

void APIServer::handle(const HTTPRequest& request, ConnectionID id, uint16_t callerPort) {
    if (HTTPSupport::isFromBrowser(request) || !HTTPSupport::isLocalHost(request)) {
        reply(id, APIError(403, "browser_refused", "The Korvid API only accepts apps and tools, not web pages"));
        return;
    }
    std::vector<std::string> path = pieces(request.path);
    if (path.empty() || path.front() != "v1") {
        reply(id, APIError(404, "not_found", "Use /v1"));
        return;
    }
    path.erase(path.begin());
    if (path.empty() && request.method == "GET") {
        send(id, 200, info());
        return;
    }
    if (path.size() == 1 && path[0] == "auth" && request.method == "POST") {
        requestAccess(request, id, callerPort);
        return;
    }
    const APIClient* found = APITokens::client(request.bearerToken(), clients_.value());
    if (!found) {
        reply(id, APIError(401, "unauthorized", "Send the token from POST /v1/auth as 'Authorization: Bearer \u2026'"));
        return;
    }
    const APIClient client = *found;
    if (!limiter_.allow(client.id, backends_.monotonicNow())) {
        reply(id, APIError(429, "rate_limited", "Slow down: 20 requests a second"));
        return;
    }
    try {
        route(request, id, path, client);
    } catch (const APIError& error) {
        reply(id, error);
    } catch (const std::exception& error) {
        reply(id, APIError(500, "internal", error.what()));
    }
}

void APIServer::route(const HTTPRequest& request, ConnectionID id, const std::vector<std::string>& rest,
                      const APIClient& client) {
    const std::string& method = request.method;
    const auto is = [&](const char* m, const char* first, size_t count) {
        return method == m && rest.size() == count && rest[0] == first;
    };
    std::optional<Answer> answer;

    if (is("GET", "me", 1)) {
        answer = Answer{200, {{"name", client.name}, {"scopes", client.scopeNames()}}};
    } else if (is("GET", "state", 1)) {
        need(APIScope::island, client);
        const auto section = IslandCommands::shared().currentSection();
        answer = Answer{200,
                        {{"open", IslandCommands::shared().isOpen()},
                         {"section", section ? nlohmann::json(*section) : nlohmann::json(nullptr)},
                         {"sections", IslandCommands::shared().sections()}}};
    } else if (is("POST", "alerts", 1)) {
        need(APIScope::alerts, client);
        const AlertRequest alert = APIValidation::decodeAlert(request.body);
        APIValidation::check(alert);
        backends_.activities.alert(alert, client);
        answer = Answer{202, kOK};
    } else if (is("GET", "activities", 1)) {
        need(APIScope::activities, client);
        answer = Answer{200, {{"activities", backends_.activities.ids(client)}}};
    } else if (is("PUT", "activities", 2)) {
        need(APIScope::activities, client);
        const ActivityRequest activity = APIValidation::decodeActivity(request.body);
        APIValidation::check(activity);
        if (!APIValidation::validID(rest[1]))
            throw APIError(400, "bad_id", "ids are 1\u202664 of letters, digits, - _ .");
        const bool isNew = backends_.activities.set(rest[1], activity, client);
        answer = Answer{isNew ? 201 : 200, {{"id", rest[1]}}};
    } else if (is("DELETE", "activities", 2)) {
        need(APIScope::activities, client);
        if (!backends_.activities.end(rest[1], client)) throw APIError(404, "not_found", "No such activity");
        answer = Answer{200, kOK};
    } else if (is("POST", "island", 1)) {
        need(APIScope::island, client);
        island(APIValidation::decodeIsland(request.body));
        answer = Answer{200, kOK};
    } else if (is("POST", "media", 1)) {
        need(APIScope::media, client);
        media(APIValidation::decodeMedia(request.body));
        answer = Answer{200, kOK};
    } else if (is("GET", "nowplaying", 1)) {
        need(APIScope::nowPlaying, client);
        answer = Answer{200, nowPlaying(backends_.music.snapshot().value())};
    } else if (is("POST", "shelf", 1)) {
        need(APIScope::shelf, client);
        const ShelfRequest shelf = APIValidation::decodeShelf(request.body);
        APIValidation::check(shelf);
        const std::optional<std::vector<std::string>> files =
            shelf.files && !shelf.files->empty() ? shelf.files : std::nullopt;
        const int64_t added = backends_.shelf.add(shelf.text, shelf.url, files);
        if (added < 1) throw APIError(400, "nothing_added", "None of the files exist");
        answer = Answer{201, {{"added", added}}};
    } else if (is("GET", "events", 1)) {
        need(APIScope::events, client);
        const auto held =
            std::ranges::count_if(streams_, [&](const auto& entry) { return entry.second.client.id == client.id; });
        if (static_cast<size_t>(held) >= APILimits::streamsPerClient)
            throw APIError(429, "too_many_streams",
                           "An app can hold " + std::to_string(APILimits::streamsPerClient) + " event streams");
        subscribe(id, client);
        touch(client);
        return;
    } else {
        throw APIError(404, "not_found", "No route " + method + " " + request.path);
    }
    send(id, answer->status, answer->body);
    touch(client);
}

nlohmann::json APIServer::info() const {
    std::vector<std::string> scopes;
    for (APIScope scope : kAPIScopeNames.allCases()) scopes.emplace_back(kAPIScopeNames.toString(scope));
    return {{"api", 1},
            {"docs", "docs/API.md"},
            {"name", "Korvid"},
            {"scopes", scopes},
            {"version", configuration_.version}};
}

void APIServer::island(const IslandCommand& command) {
    IslandCommands& commands = IslandCommands::shared();
    if (command.section) {
        const std::vector<std::string> sections = commands.sections();
        if (std::ranges::find(sections, *command.section) == sections.end()) {
            std::string list;
            for (const std::string& section : sections) list += (list.empty() ? "" : ", ") + section;
            throw APIError(404, "no_section", "Sections: " + list);
        }
        if (command.action == IslandCommand::Action::close)
            commands.dismiss();
        else
            commands.present(*command.section);
        return;
    }
    switch (command.action) {
    case IslandCommand::Action::open: commands.open(); break;
    case IslandCommand::Action::close: commands.dismiss(); break;
    case IslandCommand::Action::toggle:
        if (commands.isOpen())
            commands.dismiss();
        else
            commands.open();
        break;
    }
}

void APIServer::media(const MediaCommand& command) {
    const auto& snapshot = backends_.music.snapshot().value();
    if (!snapshot) throw APIError(409, "nothing_playing", "Nothing is playing");
    const bool playing = snapshot->isPlaying;
    using Command = NowPlayingService::Command;
    APIMusic& music = backends_.music;
    switch (command.action) {
    case MediaCommand::Action::toggle: music.send(Command::of(Command::Kind::togglePlayPause)); break;
    case MediaCommand::Action::play:
        if (!playing) music.send(Command::of(Command::Kind::togglePlayPause));
        break;
    case MediaCommand::Action::pause:
        if (playing) music.send(Command::of(Command::Kind::togglePlayPause));
        break;
    case MediaCommand::Action::next: music.send(Command::of(Command::Kind::next)); break;
    case MediaCommand::Action::previous: music.send(Command::of(Command::Kind::previous)); break;
    case MediaCommand::Action::seek:
        if (!command.seconds || !(*command.seconds >= 0) || !std::isfinite(*command.seconds))
            throw APIError(400, "bad_seconds", "seek needs seconds \u2265 0");
        music.send(Command::seek(*command.seconds));
        break;
    case MediaCommand::Action::skip:
        if (!command.seconds || !(std::fabs(*command.seconds) <= 3600))
            throw APIError(400, "bad_seconds", "skip needs seconds (\u00b13600)");
        music.skip(*command.seconds);
        break;
    }
}

nlohmann::json APIServer::nowPlaying(const std::optional<NowPlayingSnapshot>& snapshot) const {
    if (!snapshot) return {{"playing", false}};
    nlohmann::json out{{"playing", snapshot->isPlaying},
                       {"title", snapshot->title},
                       {"artist", snapshot->artist},
                       {"album", snapshot->album}};
    if (snapshot->duration) out["duration"] = *snapshot->duration;
    if (const auto position = NowPlayingSupport::position(*snapshot, backends_.queue.now()))
        out["position"] = *position;
    if (const auto& app = snapshot->sourceBundleID()) out["app"] = *app;
    return out;
}
