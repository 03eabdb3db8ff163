#include "Services/Music/MusicModule.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Island/WingMetrics.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"

MusicModule::MusicModule() : BasicFeatureModule({"music", "Music", "music.note", SectionSizeClass::regular, false}) {}

MusicModule::MusicModule(Services services) : MusicModule() { services_.emplace(services); }

double MusicModule::wingWidth(MusicRightWing right) {
    if (right != MusicRightWing::elapsed) return kWingWidth;
    return WingMetrics::wingWidth(kLongestElapsed, kWingWidth, kMaxWingWidth);
}

LiveActivity MusicModule::wing(MusicRightWing right) {
    LiveActivity activity;
    activity.id = kWingID;
    activity.sectionID = kWingID;
    activity.wingWidth = wingWidth(right);
    activity.leading = [] { return WingContent::custom(kLeftWingKind); };
    activity.trailing = [] { return WingContent::custom(kRightWingKind); };
    return activity;
}

void MusicModule::setActive(bool active) {
    if (!services_) return;
    NowPlayingService* service = &services_->nowPlaying;
    if (!active) {
        condition_.cancel();
        services_->activities.end(kWingID);
        service->stop();
        return;
    }
    service->start();  // does nothing while it runs
    auto& settings = SettingsStore::shared();
    AliveToken::Guard life = alive_.guard();
    condition_ = combineLatest(service->isActive().publisher(), settings.musicLiveActivity.publisher(),
                               settings.musicLeftWing.publisher(), settings.musicRightWing.publisher())
                     .map([](const auto& values) {
                         const auto& [isActive, wanted, left, right] = values;
                         const bool show =
                             isActive && wanted && (left != MusicLeftWing::none || right != MusicRightWing::none);
                         return show ? std::optional<double>(wingWidth(right)) : std::nullopt;
                     })
                     .removeDuplicates()
                     .sink([this, life](std::optional<double> width) {
                         if (life) updateActivity(width);
                     });
}

void MusicModule::updateActivity(std::optional<double> width) {
    if (!width) {
        services_->activities.end(kWingID);
        return;
    }
    LiveActivity activity = wing();
    activity.wingWidth = *width;
    services_->activities.post(std::move(activity), ActivityPriority::media);
}
