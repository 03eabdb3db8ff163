// Event streams: GET /v1/events keeps its connection and receives
// server-sent events (island opened and closed, now playing changed, clicks
// on the client's own activities) and a keep-alive comment every 25 s.

#include "Services/API/APIServer.h"

#include "IslandCore/API/APIEventSupport.h"
#include "Services/Island/IslandCommands.h"

void APIServer::subscribe(ConnectionID id, const APIClient& client) {
    backends_.listener.write(id, std::string(APIEventSupport::streamHead));
    streams_[id] = Stream{client};
}

void APIServer::emitEvent(const std::string& name, const nlohmann::json& payload,
                          const std::optional<std::string>& targetClientID, const std::optional<APIScope> scope) {
    if (streams_.empty()) return;
    const auto text = APIEventSupport::event(name, payload);
    if (!text) return;
    for (const auto& [id, stream] : streams_) {
        if (targetClientID && stream.client.id != *targetClientID) continue;
        if (scope && !stream.client.has(*scope)) continue;
        backends_.listener.write(id, *text);
    }
}

void APIServer::broadcastComment() {
    for (const auto& [id, stream] : streams_) backends_.listener.write(id, std::string(APIEventSupport::keepAlive));
}

void APIServer::activityClicked(const std::string& clientID, const std::string& activityID) {
    emitEvent("activity.clicked", {{"id", activityID}}, clientID, std::nullopt);
}

void APIServer::observeIsland() {
    AliveToken::Guard life = alive_.guard();
    IslandCommands::shared().onStateChange = [this, life](bool open, const std::optional<std::string>& section) {
        if (!life) return;
        emitEvent(open ? "island.opened" : "island.closed",
                  {{"section", section ? nlohmann::json(*section) : nlohmann::json(nullptr)}}, std::nullopt,
                  std::nullopt);
    };
    if (nowPlayingObserver_.isActive()) return;
    // Announced: a session starting or ending, a new title or artist, play and pause.
    using Snapshot = std::optional<NowPlayingSnapshot>;
    const auto key = [](const Snapshot& s) -> std::optional<std::string> {
        if (!s) return std::nullopt;
        return s->title + "|" + s->artist + "|" + (s->isPlaying ? "true" : "false");
    };
    nowPlayingObserver_ =
        backends_.music.snapshot()
            .publisher()
            .removeDuplicates([key](const Snapshot& a, const Snapshot& b) { return key(a) == key(b); })
            .dropFirst()
            .sink([this, life](const Snapshot& snapshot) {
                if (life) emitEvent("nowplaying.changed", nowPlaying(snapshot), std::nullopt, APIScope::nowPlaying);
            });
}
