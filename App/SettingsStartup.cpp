#include "App/SettingsStartup.h"

#include "App/APIStartup.h"
#include "Services/API/APIServer.h"
#include "Features/AIUsage/AIUsageSettingsView.h"
#include "Features/API/APISettingsView.h"
#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/SettingsWindow.h"
#include "Platform/Linux/DesktopMotion.h"
#include "Platform/MainQueue.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Settings/SettingsStore.h"

SettingsStartup::SettingsStartup(MainQueue& queue, SettingsStore& settings, APIServer& api, const Screens& screens)
    : loginItem_(AutostartLoginItem::defaultFolder(), AutostartLoginItem::currentProgram()), loginItemShared_(loginItem_) {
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
    context.reduceMotion = [] { return DesktopMotion::reduceMotion(); };
    SettingsPages::setContext(std::move(context));
    SettingsPages::registerPage(SettingsPage::api, [&queue, &settings, &api, this] {
        return new APISettingsView(api, settings, pasteboard_, APIStartup::helpersFolder(),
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
}

SettingsStartup::~SettingsStartup() {
    SettingsPages::registerPage(SettingsPage::api, nullptr);
    SettingsPages::registerPage(SettingsPage::aiUsage, nullptr);
    SettingsWindowController::shared().presenter = nullptr;
    SettingsPages::setContext({});
}
