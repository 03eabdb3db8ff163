#include "App/ProfilesStartup.h"

#include "Platform/MainQueue.h"
#include "Platform/SystemCalendar.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Utilities/BatteryService.h"

ProfilesStartup::ProfilesStartup(Backends b)
    : cameras_([poster = b.queue.poster()](std::function<void()> work) { poster.post(std::move(work)); }) {
    // The now-playing facts join once the now-playing service is installed
    // by the application; until then nothing counts as playing.
    context_ = std::make_unique<ContextService>(ContextService::Sources{
        b.queue, b.settings, b.desktop, b.workspace, b.audio, cameras_, b.screens,
        BatteryService::shared().reading.publisher(), CalendarService::shared().events.publisher(), std::nullopt,
        std::nullopt});
    profiles_ = std::make_unique<ProfileService>(ProfileService::Backends{
        b.queue, b.settings, b.activities, *context_, AppPaths::support() / "profiles.json", &files_,
        [] { return SystemCalendar::current(); }});
    profilesShared_ = std::make_unique<ScopedShared<ProfileService>>(*profiles_);
}

ProfilesStartup::~ProfilesStartup() = default;
