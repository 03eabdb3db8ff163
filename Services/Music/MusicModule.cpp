#include "Services/Music/MusicModule.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"

MusicModule::MusicModule() : BasicFeatureModule({"music", "Music", "music.note", SectionSizeClass::regular, false}) {}

MusicModule::MusicModule(Services services) : MusicModule() { services_.emplace(services); }

LiveActivity MusicModule::wing() {
    LiveActivity activity;
    activity.id = kWingID;
    activity.sectionID = kWingID;
    activity.wingWidth = kWingWidth;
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
                         return isActive && wanted && (left != MusicLeftWing::none || right != MusicRightWing::none);
                     })
                     .removeDuplicates()
                     .sink([this, life](bool show) {
                         if (life) updateActivity(show);
                     });
}

void MusicModule::updateActivity(bool show) {
    if (show)
        services_->activities.post(wing(), ActivityPriority::media);
    else
        services_->activities.end(kWingID);
}
