#pragma once

// The music section. While it is one of the island's sections it keeps the
// now-playing service running and keeps the media wing "music" (priority 40,
// kept until ended) posted exactly while media is active, the user wants the
// wing and at least one of its sides shows something. The wing's two sides
// are custom views ("music.left", "music.right") that follow the service and
// the settings themselves. The wing is 40 points wide, or, while its right
// side shows the elapsed time, as wide as the longest elapsed time it shows
// whole ("9:59:59" in the wing font), so that the island keeps one width
// past the hour; a change between the two posts the wing again.
//
// The now-playing service and the live-activity centre are the application's,
// given at construction; the settings are the shared ones. The standard
// module (made without them) starts nothing and posts no wing.

#include "IslandCore/Music/MusicRightWing.h"
#include "Platform/AliveToken.h"
#include "Platform/Cancellable.h"
#include "Services/Island/FeatureModule.h"
#include "Services/Island/LiveActivity.h"

#include <optional>

class LiveActivityCenter;
class NowPlayingService;

class MusicModule final : public BasicFeatureModule {
public:
    static constexpr const char* kWingID = "music";
    static constexpr const char* kLeftWingKind = "music.left";
    static constexpr const char* kRightWingKind = "music.right";
    static constexpr double kWingWidth = 40;
    // The longest elapsed time the right wing shows whole.
    static constexpr const char* kLongestElapsed = "9:59:59";
    static constexpr double kMaxWingWidth = 90;

    struct Services {
        NowPlayingService& nowPlaying;
        LiveActivityCenter& activities;
    };

    MusicModule();
    explicit MusicModule(Services services);

    void setActive(bool active) override;

    // The media wing as it is posted while its right side shows `right`.
    static LiveActivity wing(MusicRightWing right = MusicRightWing::equalizer);
    static double wingWidth(MusicRightWing right);

private:
    // Posts the wing that wide, or ends it (none).
    void updateActivity(std::optional<double> width);

    std::optional<Services> services_;
    Cancellable condition_;
    AliveToken alive_;
};
