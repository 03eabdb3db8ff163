#pragma once

// What each permission is for, as the first-run window and the permissions
// page tell it: a symbol and three English texts, which are also the keys
// the views look their translations up with.

#include "IslandCore/Permissions/OnboardingPermission.h"

#include <string_view>

struct OnboardingInfo {
    std::string_view symbol;
    std::string_view title;
    std::string_view uses;  // what Korvid does with it
    std::string_view privacy;  // what it does not do

    static constexpr OnboardingInfo of(OnboardingPermission permission) {
        switch (permission) {
        case OnboardingPermission::accessibility:
            return {"accessibility", "Accessibility",
                    "Shows new notifications in the island and can paste a clipboard entry straight into the "
                    "app you're using.",
                    "Korvid reads notification banners as they appear and never stores them."};
        case OnboardingPermission::screenRecording:
            return {"rectangle.dashed.badge.record", "Screen Recording",
                    "Lets Watch follow a part of a window: a download, a build, a render, a number.",
                    "Only the region you choose is read, on this Mac. Frames are never saved or sent."};
        case OnboardingPermission::systemAudio:
            return {"speaker.wave.2.bubble", "System Audio Recording",
                    "Lets you turn one app down or mute it in the Sound section.",
                    "Only apps you turn down are re-played at your level; nothing is recorded."};
        case OnboardingPermission::calendars:
            return {"calendar", "Calendars", "Your agenda, meeting countdowns and Join buttons in the island.",
                    "Read-only. Events never leave your Mac."};
        case OnboardingPermission::camera:
            return {"camera", "Camera", "A quick mirror in the island to check how you look before a call.",
                    "Only while the mirror is open. Nothing is recorded."};
        }
        return {};
    }
};
