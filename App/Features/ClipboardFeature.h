#pragma once

// The clipboard: the history (recording while its section is enabled),
// direct paste through XTest and the copy toast, all over the shelf's
// clipboard so that every change is counted once.
//
//   ClipboardFeature clipboard({queue, settings, shelf.pasteboard(), shelf.service(), activities, session,
//                               permissions, {workspace, desktop, monitors, globalMonitors, cleanMode}});

#include "App/Features/Feature.h"
#include "Platform/Linux/X11PasteKeystrokes.h"
#include "Services/Clipboard/ClipboardHUD.h"
#include "Services/Clipboard/ClipboardService.h"
#include "Services/Clipboard/PasteController.h"

class CleanModeController;
class DesktopActivity;
class EventMonitorBackend;
class LiveActivityCenter;
class MainQueue;
class Pasteboard;
class Permissions;
class SessionEvents;
class SettingsStore;
class ShelfService;
class Workspace;
class X11GlobalEventMonitors;

class ClipboardFeature final : public Feature {
public:
    // What the history and the toast read of the desktop: the application in
    // front (the source of a copy), the key monitors and clean mode.
    struct Desktop {
        Workspace& workspace;
        DesktopActivity& activity;
        EventMonitorBackend& monitors;
        X11GlobalEventMonitors& globalMonitors;
        CleanModeController& cleanMode;
    };

    struct Backends {
        MainQueue& queue;
        SettingsStore& settings;
        // The desktop's clipboard, the shelf's.
        Pasteboard& pasteboard;
        // Where "Add to Shelf" puts entries.
        ShelfService& shelf;
        LiveActivityCenter& activities;
        SessionEvents& session;
        Permissions& permissions;
        Desktop desktop;
    };

    explicit ClipboardFeature(Backends backends);
    ~ClipboardFeature() override;
    ClipboardFeature(const ClipboardFeature&) = delete;
    ClipboardFeature& operator=(const ClipboardFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    ClipboardService& history() { return history_; }
    ClipboardHUD& hud() { return hud_; }

private:
    Workspace& workspace_;
    X11PasteKeystrokes keystrokes_;
    PasteController paste_;
    ClipboardService history_;
    ClipboardHUD hud_;
};
