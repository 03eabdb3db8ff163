#pragma once

// The music section. While it is one of the island's sections it keeps the
// now-playing service running and keeps the media wing "music" (priority 40,
// kept until ended) posted exactly while media is active, the user wants the
// wing and at least one of its sides shows something. The wing's two sides
// are custom views ("music.left", "music.right") that follow the service and
// the settings themselves.
//
// The service, settings and live-activity centre are the installed shared
// ones, asked at each use; without an installed now-playing service nothing
// starts and no wing is posted.

#include "Platform/Cancellable.h"
#include "Services/Island/FeatureModule.h"
#include "Services/Island/LiveActivity.h"

#include <memory>

class MusicModule final : public BasicFeatureModule {
public:
    static constexpr const char* kWingID = "music";
    static constexpr const char* kLeftWingKind = "music.left";
    static constexpr const char* kRightWingKind = "music.right";
    static constexpr double kWingWidth = 40;

    MusicModule() : BasicFeatureModule({"music", "Music", "music.note", SectionSizeClass::regular, false}) {}

    void setActive(bool active) override;

    // The media wing as it is posted.
    static LiveActivity wing();

private:
    void updateActivity(bool show);

    Cancellable condition_;
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};
