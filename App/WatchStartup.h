#pragma once

// The region watches of the running application: windows from the shared
// window list, pixels through the Composite extension, text through
// Tesseract (from the engine module, loaded at the first recognition), the
// watch service installed as WatchService::shared(). Made
// once by main() after the shared services it uses.
//
// Watches read English and Turkish (the words their rules know) and the
// language of the user's locale, where the trained data is installed.

#include "Platform/Linux/ModuleTextRecognizer.h"
#include "Platform/Linux/X11CompositeWindowCapture.h"
#include "Platform/SharedInstance.h"
#include "Services/Watch/PlatformWatchScreen.h"
#include "Services/Watch/WatchService.h"

#include <memory>

class LiveActivityCenter;
class MainQueue;
class SessionEvents;
class WindowList;
class Workspace;

class WatchStartup {
public:
    WatchStartup(MainQueue& queue, LiveActivityCenter& activities, WindowList& windows, Workspace& workspace,
                 SessionEvents& session);
    ~WatchStartup();
    WatchStartup(const WatchStartup&) = delete;
    WatchStartup& operator=(const WatchStartup&) = delete;

    WatchService& service() { return *service_; }
    WatchScreen& screen() { return screen_; }

private:
    X11CompositeWindowCapture capture_;
    ModuleTextRecognizer recognizer_;
    PlatformWatchScreen screen_;
    std::unique_ptr<WatchService> service_;
    std::unique_ptr<ScopedShared<WatchService>> installed_;
};
