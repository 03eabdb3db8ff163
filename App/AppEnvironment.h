#pragma once

// What the application's start-up, its tray menu and its global hot keys
// reach across the features: drag tracking, the services that are told to
// read their settings again, the island, the first-run window, the updater,
// the tray item and the shelf and clipboard actions of the hot keys (each
// feature starts itself: Feature::start). The application gives the real ones
// (KorvidEnvironment); tests give a recording one, so the order of start-up
// is checked without a display.

#include <functional>
#include <memory>
#include <string>

class FeatureRegistry;
class HotKeyCenter;
class SettingsStore;

class AppEnvironment {
public:
    // The island as start-up and the hot keys use it.
    class Island {
    public:
        virtual ~Island() = default;
        virtual void start() = 0;
        virtual void stop() = 0;
        virtual void present(const std::string& section) = 0;
    };

    // The tray item: shown while it exists.
    class StatusItem {
    public:
        virtual ~StatusItem() = default;
    };

    // What the tray menu's entries do.
    struct StatusMenuActions {
        std::function<void()> openSettings;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    virtual ~AppEnvironment() = default;

    // Start-up, in order.
    virtual SettingsStore& settings() = 0;
    virtual void startDragTracking() = 0;
    virtual void refreshNotificationMirror() = 0;
    virtual void refreshClipboardHUD() = 0;
    virtual FeatureRegistry& featureRegistry() = 0;
    virtual std::unique_ptr<Island> makeIsland(SettingsStore& settings, FeatureRegistry& registry) = 0;
    // The "OnboardingCompleted" flag of the user defaults (absent: false).
    virtual bool onboardingCompleted() = 0;
    virtual void showOnboarding() = 0;
    virtual void startUpdater() = 0;
    virtual HotKeyCenter& hotKeys() = 0;
    virtual std::unique_ptr<StatusItem> makeStatusItem(StatusMenuActions actions) = 0;

    // The tray menu.
    virtual void showSettings() = 0;
    virtual void checkForUpdates() = 0;
    virtual void terminate() = 0;

    // The hot keys' work.
    virtual bool isShelfPanelVisible() = 0;
    virtual void hideShelfPanel() = 0;
    virtual void showShelfPanelAtCursor() = 0;
    // Adds what the general pasteboard holds to the shelf, then tells `done`
    // whether it did: false (nothing added) when no shelf item can be made
    // from it. The pasteboard is read without the caller waiting for it.
    virtual void addPasteboardToShelf(std::function<void(bool added)> done) = 0;
    virtual void focusClipboardSearch() = 0;
    virtual void beep() = 0;
};
