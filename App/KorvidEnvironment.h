#pragma once

// The application's own AppEnvironment: the services main() made, the
// island controller over the desktop's window (and word of when that window
// is first up), the tray item and the hot keys' work.

#include "App/AppEnvironment.h"
#include "Services/Island/IslandHost.h"
#include "Services/Island/IslandSpace.h"
#include "Services/Notifications/NotificationMirrorService.h"

#include <functional>
#include <utility>

class ClipboardFeature;
class DesktopActivity;
class DragTracker;
class EventMonitorBackend;
class LiveActivityCenter;
class MainQueue;
class OnboardingWindowController;
class OwnWindows;
class PanelWindows;
class Pointer;
class ProfileService;
class Screens;
class SettingsWindowController;
class ShelfFeature;
class UpdateService;
class UserDefaults;
class WindowList;

class KorvidEnvironment final : public AppEnvironment {
public:
    // Korvid's own windows: the settings window, the first-run window and the updater's notice.
    struct Windows {
        SettingsWindowController& settings;
        OnboardingWindowController& onboarding;
        UpdateService& updates;
    };

    struct Parts {
        MainQueue& queue;
        UserDefaults& defaults;
        SettingsStore& settings;
        DragTracker& dragTracker;
        FeatureRegistry& registry;
        HotKeyCenter& hotKeys;
        LiveActivityCenter& activities;
        ProfileService& profiles;
        Windows korvidWindows;
        // The island takes drops for the shelf; the hot keys summon its panel,
        // add the clipboard to it and focus the clipboard history's search.
        ShelfFeature& shelf;
        ClipboardFeature& clipboard;
        Screens& screens;
        Pointer& pointer;
        WindowList& windows;
        DesktopActivity& desktop;
        EventMonitorBackend& monitors;
        PanelWindows& panels;
        // Korvid's windows as the keyboard sees them: the island lets Escape go to them.
        OwnWindows& ownWindows;
        // The desktop's wish for reduced motion, asked at each change of the island.
        std::function<bool()> reduceMotion;
        NotificationMirrorService& notificationMirror;
        // Called once, when the island's window is first on screen (mapped
        // and exposed); what the first frame does not need can start then.
        std::function<void()> islandIsUp;
    };

    explicit KorvidEnvironment(Parts parts) : parts_(std::move(parts)) {}

    SettingsStore& settings() override;
    void startDragTracking() override;
    void refreshNotificationMirror() override { parts_.notificationMirror.refresh(); }
    void refreshClipboardHUD() override;
    FeatureRegistry& featureRegistry() override;
    std::unique_ptr<Island> makeIsland(SettingsStore& settings, FeatureRegistry& registry) override;
    bool onboardingCompleted() override;
    void showOnboarding() override;
    void startUpdater() override;
    HotKeyCenter& hotKeys() override;
    std::unique_ptr<StatusItem> makeStatusItem(StatusMenuActions actions) override;

    void showSettings() override;
    void checkForUpdates() override;
    void terminate() override;

    bool isShelfPanelVisible() override;
    void hideShelfPanel() override;
    void showShelfPanelAtCursor() override;
    void addPasteboardToShelf(std::function<void(bool added)> done) override;
    void focusClipboardSearch() override;
    void beep() override;

private:
    // `hosts`, with word of the first exposure of the island's window.
    IslandHostFactory hostsTellingWhenUp(IslandHostFactory hosts);

    Parts parts_;
    // Where the island's panel goes above fullscreen windows.
    IslandSpace space_;
};
