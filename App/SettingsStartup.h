#pragma once

// The settings window as the application runs it: launch at login through
// the XDG autostart folder (installed as LoginItem::shared()), the window as
// SettingsWindowController's presenter, and the pages of other areas that
// need the application's services (the local API, the AI usage meters).
// Made once by main() after those services; the pages are unregistered and
// the presenter removed when it goes.

#include "Platform/Linux/AutostartLoginItem.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "Platform/Qt/QtPasteboard.h"
#include "Platform/SharedInstance.h"

#include <functional>

class APIServer;
class MainQueue;
class Screens;
class SettingsStore;

class SettingsStartup {
public:
    // `reduceMotion` is the desktop's setting, as the appearance page shows it.
    SettingsStartup(MainQueue& queue, SettingsStore& settings, APIServer& api, const Screens& screens,
                    std::function<bool()> reduceMotion);
    ~SettingsStartup();
    SettingsStartup(const SettingsStartup&) = delete;
    SettingsStartup& operator=(const SettingsStartup&) = delete;

private:
    void registerFeaturePages(SettingsStore& settings);

    AutostartLoginItem loginItem_;
    ScopedShared<LoginItem> loginItemShared_;
    QtPasteboard pasteboard_;
    // The clipboard page's application picker.
    QtOpenPanel openPanel_;
};
