#pragma once

// The facts sampled at one moment that profile rules are matched against:
// the frontmost application, meetings, microphone, camera, media, power and
// displays. Applications are named by their desktop-file id.

#include "IslandCore/Foundation/Date.h"
#include "IslandCore/Profiles/AppCategory.h"

#include <optional>
#include <string>

struct ContextSnapshot {
    std::optional<std::string> frontmostBundleID;
    Date now;
    bool calendarEventInProgress = false;
    bool calendarEventSoon = false;
    bool micInUse = false;
    bool cameraInUse = false;
    bool videoPlaying = false;
    bool audioPlaying = false;
    bool onAC = true;
    bool externalDisplay = false;

    AppCategory frontmostCategory() const;

    friend bool operator==(const ContextSnapshot&, const ContextSnapshot&) = default;
};
