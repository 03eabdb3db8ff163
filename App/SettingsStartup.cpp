#include "App/SettingsStartup.h"

#include "App/Features/APIFeature.h"
#include "Services/API/APIServer.h"
#include "Features/AIUsage/AIUsageSettingsView.h"
#include "Features/API/APISettingsView.h"
#include "Features/Settings/ApplicationPicker.h"
#include "Features/Settings/CalendarSettingsView.h"
#include "Features/Settings/ClipboardSettingsView.h"
#include "Features/Settings/PermissionsSettingsView.h"
#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/TimerSettingsView.h"
#include "Features/Settings/UtilitiesSettingsView.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/Workspace.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Features/Settings/SettingsWindow.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Settings/SettingsStore.h"

SettingsStartup::SettingsStartup(MainQueue& queue, SettingsStore& settings, APIServer& api, const Screens& screens,
                                 std::function<bool()> reduceMotion)
    : loginItem_(AutostartLoginItem::defaultFolder(), AutostartLoginItem::currentProgram()),
      loginItemShared_(loginItem_) {
    SettingsWindow::installPresenter();
    SettingsPages::Context context;
    context.screens = &screens;
    // After a reset, the owners that read their settings only when told.
    context.applyAfterReset = [&api] {
        api.applyEnabledSetting();  // "APIEnabled" is false again: the server stops
        NotificationMirrorService::shared().refresh();
        if (ClaudeActivityService* claude = ClaudeActivityService::installed()) claude->refresh();
        if (ClipboardHUD* hud = ClipboardHUD::installed()) hud->refresh();
    };
    context.reduceMotion = std::move(reduceMotion);
    SettingsPages::setContext(std::move(context));
    SettingsPages::registerPage(SettingsPage::api, [&queue, &settings, &api, this] {
        return new APISettingsView(api, settings, pasteboard_, APIFeature::helpersFolder(),
                                   [&queue] { return queue.now().secondsSince1970; });
    });
    SettingsPages::registerPage(SettingsPage::aiUsage, [&queue, &settings]() -> QWidget* {
        if (!AIUsageService::installed()) return nullptr;
        return new AIUsageSettingsView(
            settings, AIUsageService::shared(),
            [] {
                if (ClaudeActivityService* claude = ClaudeActivityService::installed()) claude->refresh();
            },
            queue);
    });
    registerFeaturePages(settings);
}

// The clipboard, timer, calendar, utilities and permissions pages.
void SettingsStartup::registerFeaturePages(SettingsStore& settings) {
    SettingsPages::registerPage(SettingsPage::clipboard, [&settings, this]() -> QWidget* {
        Permissions* permissions = Permissions::installed();
        if (!permissions) return nullptr;
        ClipboardSettingsView::Backends backends{
            settings, *permissions, Workspace::shared(), &openPanel_,
            ApplicationPicker::applicationFolders(XdgWorkspace::dataFoldersFromEnvironment())};
        ClipboardSettingsView::Actions actions;
        actions.clearHistory = [] {
            if (ClipboardService* history = ClipboardService::installed()) history->clearHistory();
        };
        actions.refreshToast = [] {
            if (ClipboardHUD* hud = ClipboardHUD::installed()) hud->refresh();
        };
        return new ClipboardSettingsView(std::move(backends), std::move(actions));
    });
    SettingsPages::registerPage(SettingsPage::timer, [&settings] { return new TimerSettingsView(settings); });
    SettingsPages::registerPage(SettingsPage::calendar,
                                [&settings] { return new CalendarSettingsView(settings, CalendarService::shared()); });
    SettingsPages::registerPage(SettingsPage::utilities, [&settings]() -> QWidget* {
        Permissions* permissions = Permissions::installed();
        if (!permissions) return nullptr;
        return new UtilitiesSettingsView({settings, DownloadsService::shared(), BatteryService::shared(), *permissions,
                                          [] { NotificationMirrorService::shared().refresh(); }});
    });
    SettingsPages::registerPage(SettingsPage::permissions, [&settings]() -> QWidget* {
        Permissions* permissions = Permissions::installed();
        if (!permissions) return nullptr;
        return new PermissionsSettingsView(settings, *permissions, CalendarService::shared());
    });
}

SettingsStartup::~SettingsStartup() {
    SettingsPages::registerPage(SettingsPage::api, nullptr);
    SettingsPages::registerPage(SettingsPage::aiUsage, nullptr);
    for (SettingsPage page : {SettingsPage::clipboard, SettingsPage::timer, SettingsPage::calendar,
                              SettingsPage::utilities, SettingsPage::permissions})
        SettingsPages::registerPage(page, nullptr);
    SettingsWindowController::shared().presenter = nullptr;
    SettingsPages::setContext({});
}
