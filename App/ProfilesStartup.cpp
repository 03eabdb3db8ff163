#include "App/ProfilesStartup.h"

#include "Features/Profiles/ProfilesSettingsView.h"
#include "Features/Settings/ApplicationPicker.h"
#include "Features/Settings/SettingsPages.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/MainQueue.h"
#include "Platform/SystemCalendar.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Utilities/BatteryService.h"

ProfilesStartup::ProfilesStartup(Backends b)
    : cameras_([poster = b.queue.poster()](std::function<void()> work) { poster.post(std::move(work)); }) {
    // The now-playing facts join once the now-playing service is installed
    // by the application; until then nothing counts as playing.
    context_ = std::make_unique<ContextService>(
        ContextService::Sources{b.queue, b.settings, b.desktop, b.workspace, b.audio, cameras_, b.screens,
                                BatteryService::shared().reading.publisher(),
                                CalendarService::shared().events.publisher(), std::nullopt, std::nullopt});
    profiles_ = std::make_unique<ProfileService>(
        ProfileService::Backends{b.queue, b.settings, b.activities, *context_, AppPaths::support() / "profiles.json",
                                 &files_, [] { return SystemCalendar::current(); }});
    profilesShared_ = std::make_unique<ScopedShared<ProfileService>>(*profiles_);
    // The settings window's "Profiles" page, built afresh each time it is shown.
    SettingsPages::registerPage(SettingsPage::profiles, [this, &queue = b.queue, &settings = b.settings] {
        ApplicationPicker apps(&openPanel_,
                               ApplicationPicker::applicationFolders(XdgWorkspace::dataFoldersFromEnvironment()));
        return new ProfilesSettingsView({settings, *profiles_, FeatureRegistry::shared(), queue, apps});
    });
}

ProfilesStartup::~ProfilesStartup() { SettingsPages::registerPage(SettingsPage::profiles, nullptr); }
