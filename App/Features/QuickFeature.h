#pragma once

// The quick section and clean mode: the pinned items of quick.json (opened
// through the desktop), and clean mode, which holds the keyboard and pointer
// through its own X connection and covers every screen; the section's full
// view starts it.
//
//   QuickFeature quick({mainQueue, workspace, filePanels, permissions});
//   quick.cleanMode().active.value();

#include "App/Features/Feature.h"
#include "Features/Quick/CleanModeOverlay.h"
#include "Platform/Linux/InodeBookmarks.h"
#include "Platform/Linux/X11InputGrab.h"
#include "Services/Quick/CleanModeController.h"
#include "Services/Quick/QuickService.h"

class FilePanels;
class MainQueue;
class Permissions;
class Workspace;

class QuickFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        Workspace& workspace;
        FilePanels& panels;
        Permissions& permissions;
    };

    explicit QuickFeature(Backends backends);
    QuickFeature(const QuickFeature&) = delete;
    QuickFeature& operator=(const QuickFeature&) = delete;

    void registerViews(FeatureRegistry& registry) override;

    QuickService& quick() { return quick_; }
    CleanModeController& cleanMode() { return cleanMode_; }

private:
    InodeBookmarks bookmarks_;
    QuickService quick_;
    X11InputGrab inputGrab_;
    CleanModeController cleanMode_;
    // Destroyed first, while the controller that shows them is still there.
    QtCleanModeOverlays overlays_;
};
