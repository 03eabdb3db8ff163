#pragma once

// The settings window as the application runs it: launch at login through
// the XDG autostart folder, the window as SettingsWindowController's
// presenter, what the window's own pages read, and the pages of other areas
// that need the application's services (the local API, the AI usage meters,
// the clipboard, timers, calendar, utilities and permissions). The pages are
// unregistered and the presenter removed when it goes.

#include "App/Features/Feature.h"
#include "Platform/Linux/AutostartLoginItem.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Platform/Qt/QtPasteboard.h"

#include <functional>

class APIServer;
class BatteryService;
class CalendarService;
class DownloadsService;
class HotKeyCenter;
class MainQueue;
class Permissions;
class Screens;
class SettingsStore;
class WeatherService;
class Workspace;

class SettingsFeature final : public Feature {
public:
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
        // The desktop's setting, as the appearance page shows it.
        std::function<bool()> reduceMotion;
        // The general page's "Show Welcome" and "Check for Updates".
        std::function<void()> showWelcome;
        std::function<void()> checkForUpdates;
    };

    explicit SettingsFeature(Backends backends);
    ~SettingsFeature() override;
    SettingsFeature(const SettingsFeature&) = delete;
    SettingsFeature& operator=(const SettingsFeature&) = delete;

    void registerViews(FeatureRegistry& registry) override;

private:
    void registerFeaturePages();

    Backends b_;
    AutostartLoginItem loginItem_;
    QtPasteboard pasteboard_;
    // The clipboard page's application picker.
    QtOpenPanel openPanel_;
};
