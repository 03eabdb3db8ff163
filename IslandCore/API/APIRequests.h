#pragma once

// The JSON bodies of the local API's write requests. Each is read from one
// JSON object: keys spelled like the fields (case-sensitive), unknown keys
// ignored, optional fields absent or null, numbers any JSON number. A missing
// required field, a wrong JSON type, an unknown enumeration text, a
// top-level value that is not an object or bytes that are not JSON fail
// with 400 "bad_json" (APIValidation::decode).

#include "IslandCore/API/APIScope.h"

#include <optional>
#include <string>
#include <vector>

enum class APIPriority { low, normal, high };

// POST /v1/auth
struct AuthRequest {
    std::string name;
    std::vector<APIScope> scopes;  // as sent, repeats included
    std::optional<std::string> reason;
};

// PUT /v1/activities/{id}
struct ActivityRequest {
    std::optional<std::string> icon;
    std::string text;
    std::optional<std::string> tint;
    std::optional<double> progress;
    std::optional<APIPriority> priority;
    std::optional<double> expiresIn;
    std::optional<std::string> url;

    friend bool operator==(const ActivityRequest&, const ActivityRequest&) = default;
};

// POST /v1/alerts
struct AlertRequest {
    std::optional<std::string> icon;
    std::string text;
    std::optional<std::string> tint;
    std::optional<double> duration;
    std::optional<std::string> sound;
};

// POST /v1/island
struct IslandCommand {
    enum class Action { open, close, toggle };
    Action action = Action::open;
    std::optional<std::string> section;
};

// POST /v1/media
struct MediaCommand {
    enum class Action { toggle, play, pause, next, previous, seek, skip };
    Action action = Action::toggle;
    std::optional<double> seconds;
};

// POST /v1/shelf
struct ShelfRequest {
    std::optional<std::string> text;
    std::optional<std::string> url;
    std::optional<std::vector<std::string>> files;
};
