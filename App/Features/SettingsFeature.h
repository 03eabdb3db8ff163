#pragma once

// The settings window as the application runs it: its controller (what the
// island and the tray menu open it through) with the window as presenter,
// launch at login through the XDG autostart folder, the updater (its notice in
// a message box), what the window's own pages read (the music and shelf pages
// included), and the pages of other areas that need the application's services
// (the local API, the AI usage meters, the clipboard, timers, calendar,
// utilities and permissions). The pages are unregistered and the window goes
// when it goes.

#include "App/Features/Feature.h"
#include "Platform/Linux/AutostartLoginItem.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Shell/UpdateService.h"

#include <functional>
#include <memory>

class AIUsageService;
class APIServer;
class BatteryService;
class CalendarService;
class ClaudeActivityService;
class ClipboardHUD;
class ClipboardService;
class DownloadsService;
class HotKeyCenter;
class LyricsService;
class MainQueue;
class NotificationMirrorService;
class NowPlayingService;
class Permissions;
class Screens;
class SettingsStore;
class SettingsWindowPresenter;
class ShelfService;
class WeatherService;
class Workspace;

class SettingsFeature final : public Feature {
public:
    // The other features' services that the pages show and that "Reset all
    // settings" tells to read their settings again.
    struct Features {
        NowPlayingService& nowPlaying;
        const LyricsService& lyrics;
        ShelfService& shelf;
        AIUsageService& aiUsage;
        ClaudeActivityService& claude;
        ClipboardService& clipboard;
        ClipboardHUD& clipboardToast;
        NotificationMirrorService& notifications;
    };

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        APIServer& api;
        const Screens& screens;
        Workspace& workspace;
        Permissions& permissions;
        HotKeyCenter& hotKeys;
        CalendarService& calendar;
        DownloadsService& downloads;
        BatteryService& battery;
        WeatherService& weather;
        Features features;
        // The desktop's setting, as the appearance page shows it.
        std::function<bool()> reduceMotion;
        // The general page's "Show Welcome & Permissions…".
        std::function<void()> showWelcome;
    };

    explicit SettingsFeature(Backends backends);
    ~SettingsFeature() override;
    SettingsFeature(const SettingsFeature&) = delete;
    SettingsFeature& operator=(const SettingsFeature&) = delete;

    void registerViews(FeatureRegistry& registry) override;

    SettingsWindowController& windowController() { return windowController_; }
    UpdateService& updates() { return updates_; }

private:
    void registerFeaturePages();

    Backends b_;
    SettingsWindowController windowController_;
    std::unique_ptr<SettingsWindowPresenter> presenter_;
    UpdateService updates_;
    AutostartLoginItem loginItem_;
    QtPasteboard pasteboard_;
    // The clipboard page's application picker.
    QtOpenPanel openPanel_;
};
