#include "App/Features/ProfilesFeature.h"

#include "Features/Profiles/ProfilesSettingsView.h"
#include "Features/Settings/ApplicationPicker.h"
#include "Features/Settings/SettingsPages.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/MainQueue.h"
#include "Platform/SystemCalendar.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Utilities/BatteryService.h"

ProfilesFeature::ProfilesFeature(Backends b)
    : queue_(b.queue),
      settings_(b.settings),
      workspace_(b.workspace),
      cameras_([poster = b.queue.poster()](std::function<void()> work) { poster.post(std::move(work)); }) {
    // The now-playing facts join once the now-playing service is installed
    // by the application; until then nothing counts as playing.
    context_ = std::make_unique<ContextService>(ContextService::Sources{
        b.queue, b.settings, b.desktop, b.workspace, b.audio, cameras_, b.screens, b.battery.reading.publisher(),
        b.calendar.events.publisher(), std::nullopt, std::nullopt});
    profiles_ = std::make_unique<ProfileService>(
        ProfileService::Backends{b.queue, b.settings, b.activities, *context_, AppPaths::support() / "profiles.json",
                                 &files_, [] { return SystemCalendar::current(); }});
}

ProfilesFeature::~ProfilesFeature() { SettingsPages::registerPage(SettingsPage::profiles, nullptr); }

void ProfilesFeature::registerViews(FeatureRegistry& registry) {
    // The settings window's "Profiles" page, built afresh each time it is shown.
    SettingsPages::registerPage(SettingsPage::profiles, [this, &registry] {
        ApplicationPicker apps(&openPanel_,
                               ApplicationPicker::applicationFolders(XdgWorkspace::dataFoldersFromEnvironment()));
        return new ProfilesSettingsView({settings_, *profiles_, registry, queue_, apps, workspace_});
    });
}
