#pragma once

// One condition of a profile rule: what it asks of a context snapshot, the
// one-line summary shown to the user, and its stored form.
//
// Stored form: an object with exactly one member named after the kind, whose
// value holds the payload ({"micInUse":{}}, {"onPower":{"_0":true}},
// {"timeRange":{"startMinute":540,"endMinute":1020,"weekdays":[2,3,4,5,6]}}).

#include "IslandCore/Foundation/Calendar.h"
#include "IslandCore/Profiles/AppCategory.h"
#include "IslandCore/Profiles/ContextSnapshot.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// A stored profile value that does not decode; what() says why.
class ProfileDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProfileCondition {
    struct AppFrontmost {
        std::vector<std::string> bundleIDs;
        friend bool operator==(const AppFrontmost&, const AppFrontmost&) = default;
    };
    struct CategoryFrontmost {
        AppCategory category = AppCategory::other;
        friend bool operator==(const CategoryFrontmost&, const CategoryFrontmost&) = default;
    };
    // Minutes after local midnight; the end is excluded and a range whose end
    // lies before its start crosses midnight. Weekdays 1 Sunday ... 7
    // Saturday; none means every day. Nothing is clamped.
    struct TimeRange {
        int64_t startMinute = 0;
        int64_t endMinute = 0;
        std::vector<int64_t> weekdays;
        friend bool operator==(const TimeRange&, const TimeRange&) = default;
    };
    struct CalendarEventInProgress {
        friend bool operator==(CalendarEventInProgress, CalendarEventInProgress) = default;
    };
    struct CalendarEventSoon {
        friend bool operator==(CalendarEventSoon, CalendarEventSoon) = default;
    };
    struct MicInUse {
        friend bool operator==(MicInUse, MicInUse) = default;
    };
    struct CameraInUse {
        friend bool operator==(CameraInUse, CameraInUse) = default;
    };
    struct VideoPlaying {
        friend bool operator==(VideoPlaying, VideoPlaying) = default;
    };
    struct MusicPlaying {
        friend bool operator==(MusicPlaying, MusicPlaying) = default;
    };
    // true: on external power; false: on battery.
    struct OnPower {
        bool value = true;
        friend bool operator==(OnPower, OnPower) = default;
    };
    // true: an external display is attached; false: none is.
    struct ExternalDisplay {
        bool value = true;
        friend bool operator==(ExternalDisplay, ExternalDisplay) = default;
    };

    using Value = std::variant<AppFrontmost, CategoryFrontmost, TimeRange, CalendarEventInProgress, CalendarEventSoon,
                               MicInUse, CameraInUse, VideoPlaying, MusicPlaying, OnPower, ExternalDisplay>;
    Value value;

    // Whether the snapshot meets the condition; times are read in `calendar`.
    bool matches(const ContextSnapshot& snapshot, const Calendar& calendar) const;
    // A short lower-case description ("microphone in use", "09:00–17:00 on 5 days").
    std::string summary() const;
    // Whether the condition reads the clock or the calendar (time range,
    // event in progress, event soon).
    bool dependsOnTime() const;

    nlohmann::json toJson() const;
    // Throws ProfileDecodingError.
    static ProfileCondition fromJson(const nlohmann::json& json);

    friend bool operator==(const ProfileCondition&, const ProfileCondition&) = default;
};
