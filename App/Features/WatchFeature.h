#pragma once

// The region watches: windows from the shared window list, pixels through
// the Composite extension, text through Tesseract (from the engine module,
// loaded at the first recognition), the watch service and the one watch
// editor window.
//
// Watches read English and Turkish (the words their rules know) and the
// language of the user's locale, where the trained data is installed.
//
//   WatchFeature watches({queue, activities, windows, workspace, session, sounds, privacy, &timers});

#include "App/Features/Feature.h"
#include "Features/Watch/WatchEditorWindowController.h"
#include "Platform/Linux/ModuleTextRecognizer.h"
#include "Platform/Linux/X11CompositeWindowCapture.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"

#include <memory>

class LiveActivityCenter;
class MainQueue;
class PrivacyAccess;
class SessionEvents;
class SoundPlayer;
class TimerService;
class WindowList;
class Workspace;

class WatchFeature final : public Feature {
public:
    struct Backends {
        MainQueue& queue;
        LiveActivityCenter& activities;
        WindowList& windows;
        Workspace& workspace;
        SessionEvents& session;
        SoundPlayer& sounds;
        // Whether the desktop lets Korvid read the screen.
        PrivacyAccess& privacy;
        // The countdown of the timer follow-up; none: the follow-up is skipped.
        TimerService* timers;
    };

    explicit WatchFeature(Backends backends);
    ~WatchFeature() override;
    WatchFeature(const WatchFeature&) = delete;
    WatchFeature& operator=(const WatchFeature&) = delete;

    FeatureRegistry::ModuleRef module() override;
    void registerViews(FeatureRegistry& registry) override;

    WatchService& service() { return *service_; }
    WatchScreen& screen() { return screen_; }
    WatchEditorWindowController& editor() { return *editor_; }

private:
    X11CompositeWindowCapture capture_;
    ModuleTextRecognizer recognizer_;
    PlatformWatchScreen screen_;
    std::unique_ptr<WatchService> service_;
    std::unique_ptr<WatchEditorWindowController> editor_;
};
