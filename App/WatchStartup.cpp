#include "App/WatchStartup.h"

#include "Platform/PrivacyAccess.h"
#include "Platform/SessionEvents.h"
#include "Platform/SoundPlayer.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Timers/TimerService.h"

namespace {

bool granted(SessionAccess access) { return access == SessionAccess::granted; }

}  // namespace

WatchStartup::WatchStartup(MainQueue& queue, LiveActivityCenter& activities, WindowList& windows, Workspace& workspace,
                           SessionEvents& session)
    : recognizer_(std::nullopt, {"tur"}), screen_(windows, capture_, recognizer_, workspace) {
    WatchService::Backends backends{.queue = queue,
                                    .activities = activities,
                                    .screen = screen_,
                                    .sounds = SoundPlayer::shared(),
                                    .workspace = workspace};
    backends.timer = [] { return TimerService::installed(); };
    // X11 lets every client read the screen; elsewhere (Wayland) the watches report no permission.
    backends.screenCaptureAllowed = [] { return granted(PrivacyAccess::shared().screenCapture()); };
    backends.requestScreenCapture = [] { return granted(PrivacyAccess::shared().requestScreenCapture()); };
    backends.sleepChanges = session.sleepChanges();
    backends.lockChanges = session.lockChanges();
    backends.supportFolder = AppPaths::support();
    backends.shortcutsFolder = AppPaths::support() / "Shortcuts";
    service_ = std::make_unique<WatchService>(std::move(backends));
    installed_ = std::make_unique<ScopedShared<WatchService>>(*service_);
}

WatchStartup::~WatchStartup() {
    installed_.reset();
    service_.reset();
}
