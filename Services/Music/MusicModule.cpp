#include "Services/Music/MusicModule.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"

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
    auto* service = NowPlayingService::installed();
    if (!active) {
        condition_.cancel();
        LiveActivityCenter::shared().end(kWingID);
        if (service) service->stop();
        return;
    }
    if (!service) return;
    service->start();  // does nothing while it runs
    auto& settings = SettingsStore::shared();
    std::weak_ptr<bool> life = life_;
    condition_ = combineLatest(service->isActive().publisher(), settings.musicLiveActivity.publisher(),
                               settings.musicLeftWing.publisher(), settings.musicRightWing.publisher())
                     .map([](const auto& values) {
                         const auto& [isActive, wanted, left, right] = values;
                         return isActive && wanted && (left != MusicLeftWing::none || right != MusicRightWing::none);
                     })
                     .removeDuplicates()
                     .sink([this, life](bool show) {
                         if (!life.expired()) updateActivity(show);
                     });
}

void MusicModule::updateActivity(bool show) {
    if (show)
        LiveActivityCenter::shared().post(wing(), ActivityPriority::media);
    else
        LiveActivityCenter::shared().end(kWingID);
}
