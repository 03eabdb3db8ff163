#include "App/Features/WatchFeature.h"

#include "Features/Watch/WatchListView.h"
#include "Platform/PrivacyAccess.h"
#include "Platform/SessionEvents.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Watch/WatchModule.h"

namespace {

bool granted(SessionAccess access) { return access == SessionAccess::granted; }

}  // namespace

WatchFeature::WatchFeature(Backends backends)
    : recognizer_(std::nullopt, {"tur"}), screen_(backends.windows, capture_, recognizer_, backends.workspace) {
    WatchService::Backends watch{.queue = backends.queue,
                                 .activities = backends.activities,
                                 .screen = screen_,
                                 .sounds = backends.sounds,
                                 .workspace = backends.workspace};
    watch.timer = [timers = backends.timers] { return timers; };
    // X11 lets every client read the screen; elsewhere (Wayland) the watches report no permission.
    PrivacyAccess& privacy = backends.privacy;
    watch.screenCaptureAllowed = [&privacy] { return granted(privacy.screenCapture()); };
    watch.requestScreenCapture = [&privacy] { return granted(privacy.requestScreenCapture()); };
    watch.sleepChanges = backends.session.sleepChanges();
    watch.lockChanges = backends.session.lockChanges();
    watch.supportFolder = AppPaths::support();
    watch.shortcutsFolder = AppPaths::support() / "Shortcuts";
    service_ = std::make_unique<WatchService>(std::move(watch));
    editor_ = std::make_unique<WatchEditorWindowController>(*service_, backends.workspace);
}

WatchFeature::~WatchFeature() {
    // The editor's window works on the service.
    editor_.reset();
    service_.reset();
}

FeatureRegistry::ModuleRef WatchFeature::module() { return std::make_shared<WatchModule>(service_.get()); }

void WatchFeature::registerViews(FeatureRegistry& registry) {
    WatchSectionViews::registerViews(registry, *service_, *editor_);
}
