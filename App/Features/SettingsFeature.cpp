#include "App/Features/SettingsFeature.h"

#include "App/Features/APIFeature.h"
#include "Features/AIUsage/AIUsageSettingsView.h"
#include "Features/API/APISettingsView.h"
#include "Features/Settings/ApplicationPicker.h"
#include "Features/Settings/CalendarSettingsView.h"
#include "Features/Settings/ClipboardSettingsView.h"
#include "Features/Settings/PermissionsSettingsView.h"
#include "Features/Settings/SettingsPages.h"
#include "Features/Settings/SettingsWindowPresenter.h"
#include "Features/Settings/TimerSettingsView.h"
#include "Features/Settings/UtilitiesSettingsView.h"
#include "Platform/Linux/XdgWorkspace.h"
#include "Platform/MainQueue.h"
#include "Platform/Workspace.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/AIUsage/ClaudeActivityService.h"
#include "Services/API/APIServer.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Services/Utilities/WeatherService.h"
#include "Settings/SettingsStore.h"

#include <QMessageBox>

SettingsFeature::SettingsFeature(Backends backends)
    : b_(std::move(backends)),
      presenter_(std::make_unique<SettingsWindowPresenter>(windowController_)),
      loginItem_(AutostartLoginItem::defaultFolder(), AutostartLoginItem::currentProgram()) {
    updates_.presenter = [](const std::string& title, const std::string& text) {
        QMessageBox::information(nullptr, QString::fromStdString(title), QString::fromStdString(text));
    };
}

void SettingsFeature::registerViews(FeatureRegistry& registry) {
    SettingsPages::Context context;
    context.screens = &b_.screens;
    context.loginItem = &loginItem_;
    context.registry = &registry;
    context.hotKeys = &b_.hotKeys;
    context.workspace = &b_.workspace;
    context.nowPlaying = &b_.features.nowPlaying;
    context.lyrics = &b_.features.lyrics;
    context.shelf = &b_.features.shelf;
    context.showWelcome = b_.showWelcome;
    context.checkForUpdates = [this] { updates_.checkForUpdates(); };
    // After a reset, the owners that read their settings only when told.
    context.applyAfterReset = [&api = b_.api, &features = b_.features] {
        api.applyEnabledSetting();  // "APIEnabled" is false again: the server stops
        features.notifications.refresh();
        features.claude.refresh();
        features.clipboardToast.refresh();
    };
    context.reduceMotion = b_.reduceMotion;
    SettingsPages::setContext(std::move(context));
    SettingsPages::registerPage(SettingsPage::api, [this] {
        return new APISettingsView(b_.api, b_.settings, pasteboard_,
                                   [&queue = b_.queue] { return queue.now().secondsSince1970; });
    });
    SettingsPages::registerPage(SettingsPage::aiUsage, [this]() -> QWidget* {
        return new AIUsageSettingsView(
            b_.settings, b_.features.aiUsage, [&claude = b_.features.claude] { claude.refresh(); }, b_.queue);
    });
    registerFeaturePages();
}

// The clipboard, timer, calendar, utilities and permissions pages.
void SettingsFeature::registerFeaturePages() {
    SettingsPages::registerPage(SettingsPage::clipboard, [this]() -> QWidget* {
        ClipboardSettingsView::Backends backends{
            b_.settings, b_.permissions, b_.workspace, &openPanel_,
            ApplicationPicker::applicationFolders(XdgWorkspace::dataFoldersFromEnvironment())};
        ClipboardSettingsView::Actions actions;
        actions.clearHistory = [&history = b_.features.clipboard] { history.clearHistory(); };
        actions.refreshToast = [&toast = b_.features.clipboardToast] { toast.refresh(); };
        return new ClipboardSettingsView(std::move(backends), std::move(actions));
    });
    SettingsPages::registerPage(SettingsPage::timer, [this] { return new TimerSettingsView(b_.settings); });
    SettingsPages::registerPage(SettingsPage::calendar,
                                [this] { return new CalendarSettingsView(b_.settings, b_.calendar); });
    SettingsPages::registerPage(SettingsPage::utilities, [this]() -> QWidget* {
        return new UtilitiesSettingsView({b_.settings, b_.downloads, b_.battery, b_.weather, b_.permissions,
                                          [&mirror = b_.features.notifications] { mirror.refresh(); }});
    });
    SettingsPages::registerPage(SettingsPage::permissions, [this]() -> QWidget* {
        return new PermissionsSettingsView(b_.settings, b_.permissions, b_.calendar);
    });
}

SettingsFeature::~SettingsFeature() {
    SettingsPages::registerPage(SettingsPage::api, nullptr);
    SettingsPages::registerPage(SettingsPage::aiUsage, nullptr);
    for (SettingsPage page : {SettingsPage::clipboard, SettingsPage::timer, SettingsPage::calendar,
                              SettingsPage::utilities, SettingsPage::permissions})
        SettingsPages::registerPage(page, nullptr);
    presenter_.reset();
    SettingsPages::setContext({});
}
